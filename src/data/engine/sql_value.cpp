#include "sql_value.h"

namespace qvr::data {

QString dateTimeToText(const QDateTime& value)
{
    return value.toString(QString::fromLatin1(kDateTimeFormat));
}

namespace {

// Digits at a place of the text, as a number; false when any is not a digit.
bool readDigits(const QString& text, int at, int count, int& number)
{
    number = 0;
    for (int i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
    }
    return true;
}

// The stored form "yyyy-MM-dd HH:mm:ss" read by hand: Qt's general parser costs tens of
// microseconds a value, and a list of thousands of candidates holds four a row. Anything else,
// an impossible date or a time the clocks skip, is left to the general parser (invalid).
QDateTime storedDateTime(const QString& text)
{
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':'
        || text[16] != u':' || !readDigits(text, 0, 4, year) || !readDigits(text, 5, 2, month)
        || !readDigits(text, 8, 2, day) || !readDigits(text, 11, 2, hour) || !readDigits(text, 14, 2, minute)
        || !readDigits(text, 17, 2, second))
        return {};
    const QDate date(year, month, day);
    const QTime time(hour, minute, second);
    if (!date.isValid() || !time.isValid())
        return {};
    QDateTime moment(date, time);
    if (moment.time() != time)
        return {};
    return moment;
}

} // namespace

QDateTime dateTimeFromText(const QString& text)
{
    QDateTime parsed = storedDateTime(text);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, QString::fromLatin1(kDateTimeFormat));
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
