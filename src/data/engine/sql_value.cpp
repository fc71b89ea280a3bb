#include "sql_value.h"

#include <optional>

namespace qvr::data {

QString dateTimeToText(const QDateTime& value)
{
    return value.toString(QString::fromLatin1(kDateTimeFormat));
}

namespace {

// The digits of text[from, from + count) as a number; -1 when one is not a digit.
int digitsAt(const QString& text, int from, int count)
{
    int number = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        number = number * 10 + (c - u'0');
    }
    return number;
}

// The stored form read without Qt's general parser, which costs more than the rest of a row's
// load. Anything else, an impossible date and a local time that does not exist go to that parser.
std::optional<QDateTime> storedDateTime(const QString& text)
{
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':'
        || text[16] != u':')
        return std::nullopt;
    const int year = digitsAt(text, 0, 4);
    const QDate date(year, digitsAt(text, 5, 2), digitsAt(text, 8, 2));
    const int hour = digitsAt(text, 11, 2);
    const int minute = digitsAt(text, 14, 2);
    const int second = digitsAt(text, 17, 2);
    if (year < 0 || !date.isValid() || hour < 0 || minute < 0 || second < 0 || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    const QTime time(hour, minute, second);
    const QDateTime moment(date, time);
    if (!moment.isValid() || moment.date() != date || moment.time() != time)
        return std::nullopt;
    return moment;
}

} // namespace

QDateTime dateTimeFromText(const QString& text)
{
    if (const std::optional<QDateTime> stored = storedDateTime(text))
        return *stored;
    QDateTime parsed = QDateTime::fromString(text, QString::fromLatin1(kDateTimeFormat));
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, Qt::ISODate);
    if (!parsed.isValid()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            parsed = QDateTime(date, QTime(0, 0));
    }
    return parsed;
}

} // namespace qvr::data
