/*
 * Converts submissions and identities between the structs and the server's JSON. Dates travel as
 * ISO text in UTC, with empty text standing for an invalid date in both directions. Fields missing
 * from an object read as zero, empty strings or an empty object.
 */
#include "submission.h"

namespace qvr::net {

namespace {

QDateTime dateFromJson(const QJsonValue& value)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    // setTimeSpec keeps the parsed clock reading and marks it as UTC, so a text without an offset
    // is read as UTC.
    QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    date.setTimeSpec(Qt::UTC);
    return date;
}

QString dateToJson(const QDateTime& date)
{
    // Converting to UTC first sends a local date as the same instant, written in ISO form.
    return date.isValid() ? date.toUTC().toString(Qt::ISODate) : QString();
}

} // namespace

Submission submissionFromJson(const QJsonObject& object)
{
    Submission s;
    // A missing or non-numeric id or size reads as 0.
    s.id = object.value(QStringLiteral("id")).toInteger();
    s.receipt = object.value(QStringLiteral("receipt")).toString();
    s.unit = object.value(QStringLiteral("unit")).toString();
    s.fileName = object.value(QStringLiteral("file_name")).toString();
    s.size = object.value(QStringLiteral("size")).toInteger();
    s.sha256 = object.value(QStringLiteral("sha256")).toString();
    s.received = dateFromJson(object.value(QStringLiteral("received")));
    s.status = object.value(QStringLiteral("status")).toString();
    s.message = object.value(QStringLiteral("message")).toString();
    s.statusChanged = dateFromJson(object.value(QStringLiteral("status_changed")));
    // A missing counts value becomes an empty object.
    s.counts = object.value(QStringLiteral("counts")).toObject();
    // findings is kept as the raw value, undefined when the key is absent.
    s.findings = object.value(QStringLiteral("findings"));
    return s;
}

QJsonObject submissionToJson(const Submission& s)
{
    // An undefined findings is written as an empty array; any other value, including null, goes
    // out unchanged.
    return QJsonObject{
        {QStringLiteral("id"), s.id},
        {QStringLiteral("receipt"), s.receipt},
        {QStringLiteral("unit"), s.unit},
        {QStringLiteral("file_name"), s.fileName},
        {QStringLiteral("size"), s.size},
        {QStringLiteral("sha256"), s.sha256},
        {QStringLiteral("received"), dateToJson(s.received)},
        {QStringLiteral("status"), s.status},
        {QStringLiteral("message"), s.message},
        {QStringLiteral("status_changed"), dateToJson(s.statusChanged)},
        {QStringLiteral("counts"), s.counts},
        {QStringLiteral("findings"), s.findings.isUndefined() ? QJsonValue(QJsonArray()) : s.findings},
    };
}

Identity identityFromJson(const QJsonObject& object)
{
    // Missing role, name or department become empty strings.
    return Identity{object.value(QStringLiteral("role")).toString(), object.value(QStringLiteral("name")).toString(),
                    object.value(QStringLiteral("department")).toString()};
}

} // namespace qvr::net
