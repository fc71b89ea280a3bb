#include "sql_value.h"

namespace qvr::data {

QString dateTimeToText(const QDateTime& value)
{
    return value.toString(QString::fromLatin1(kDateTimeFormat));
}

QDateTime dateTimeFromText(const QString& text)
{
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
