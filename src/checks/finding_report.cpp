/*
 * Writes findings for export in three forms, all as UTF-8 bytes in the order given: tab-separated
 * text with the Chinese severity word, CSV with a header row, and an indented JSON array. CSV and
 * JSON both write "error" or "warning".
 */
#include "finding_report.h"

#include "core/spreadsheet_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace qvr::checks {

namespace {

QString severityKey(Severity severity)
{
    // Hints are written as "warning".
    return severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning");
}

// Messages stay on their line of the text form.
QString oneLine(QString text)
{
    // Line breaks and tabs would split a finding's line or shift its tab-separated fields, so both
    // become spaces.
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    return text;
}

} // namespace

QByteArray findingsAsText(const Findings& findings)
{
    QString out;
    for (const Finding& f : findings) {
        QString place = f.table;
        // Example: table 候选人工作单位, row 2, column 邮编 gives "候选人工作单位 第2条 邮编".
        if (!f.row.isNull())
            place += QStringLiteral(" 第%1条").arg(f.row.toString());
        if (!f.column.isEmpty())
            place += QLatin1Char(' ') + f.column;
        out += QStringList{severityText(f.severity),
                           QStringLiteral("ID %1").arg(f.candidateId),
                           oneLine(f.name),
                           oneLine(f.idNumber),
                           place,
                           oneLine(f.message)}
                   .join(QLatin1Char('\t'))
            + QLatin1Char('\n');
    }
    return out.toUtf8();
}

QByteArray findingsAsCsv(const Findings& findings)
{
    // Lines end in CRLF; the ID, the row and the severity key are written without csvField.
    QString out = QStringLiteral("candidate_id,name,id_number,table,row,column,severity,message\r\n");
    for (const Finding& f : findings)
        out += QStringList{QString::number(f.candidateId),
                           csvField(f.name),
                           csvField(f.idNumber),
                           csvField(f.table),
                           f.row.isNull() ? QString() : f.row.toString(),
                           csvField(f.column),
                           severityKey(f.severity),
                           csvField(f.message)}
                   .join(QLatin1Char(','))
            + QStringLiteral("\r\n");
    return out.toUtf8();
}

QByteArray findingsAsJson(const Findings& findings)
{
    QJsonArray array;
    for (const Finding& f : findings)
        array.append(
            QJsonObject{{QStringLiteral("candidate_id"), f.candidateId},
                        {QStringLiteral("name"), f.name},
                        {QStringLiteral("id_number"), f.idNumber},
                        {QStringLiteral("table"), f.table},
                        {QStringLiteral("row"), f.row.isNull() ? QJsonValue() : QJsonValue(f.row.toLongLong())},
                        {QStringLiteral("column"), f.column},
                        {QStringLiteral("severity"), severityKey(f.severity)},
                        {QStringLiteral("message"), f.message}});
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

} // namespace qvr::checks
