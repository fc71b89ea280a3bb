/*
 * Turns a list of findings into three outputs: a message-box text, a table of rows and a one-sheet
 * Excel workbook. findingsSummary counts errors and hints, lists errors before hints up to
 * `listed` of them, and only counts the rest. findingsAsRows builds one row per finding under
 * eight headers. saveFindingsWorkbook passes those rows to the report builder.
 */
#include "findings_summary.h"

#include "printing/excel_report.h"

namespace qvr::checks {

namespace {

// Builds the table name, then the row when it is set, then the column in quotes. Table "简历", row 3
// and column "单位" give "简历第3行“单位”"; a null row or an empty column is left out.
QString place(const Finding& finding)
{
    QString text = finding.table;
    if (!finding.row.isNull())
        text += QStringLiteral("第%1行").arg(finding.row.toString());
    if (!finding.column.isEmpty())
        text += QStringLiteral("“%1”").arg(finding.column);
    return text;
}

} // namespace

QString findingsSummary(const Findings& findings, int listed)
{
    if (findings.empty())
        return QString();
    QStringList lines;
    lines << QStringLiteral("检查发现 %1 处错误、%2 处提示：").arg(errorCount(findings)).arg(hintCount(findings));
    // Errors first: they are what the question is about.
    Findings ordered;
    // Two passes keep the findings' own order within each severity. Only Error and Hint findings
    // are put in the listing.
    for (const Severity severity : {Severity::Error, Severity::Hint})
        for (const Finding& finding : findings)
            if (finding.severity == severity)
                ordered.push_back(finding);
    // With listed = 8 and 11 findings, indices 0 to 7 are listed and the next line reads "……另有 3
    // 条未列出。".
    for (size_t i = 0; i < ordered.size() && int(i) < listed; ++i) {
        const Finding& f = ordered[i];
        lines << QStringLiteral("【%1】%2 %3：%4").arg(severityText(f.severity), f.name, place(f), f.message);
    }
    if (int(ordered.size()) > listed)
        lines << QStringLiteral("……另有 %1 条未列出。").arg(int(ordered.size()) - listed);
    return lines.join(QLatin1Char('\n'));
}

printing::QueryRows findingsAsRows(const Findings& findings)
{
    printing::QueryRows rows;
    rows.fields
        = {QStringLiteral("严重程度"), QStringLiteral("候选人ID"), QStringLiteral("姓名"), QStringLiteral("证件号码"),
           QStringLiteral("表"),       QStringLiteral("行"),       QStringLiteral("列"),   QStringLiteral("说明")};
    for (const Finding& f : findings)
        rows.rows.append(
            {severityText(f.severity), f.candidateId, f.name, f.idNumber, f.table, f.row, f.column, f.message});
    return rows;
}

void saveFindingsWorkbook(const Findings& findings, const QString& path)
{
    printing::ExcelReport report;
    report.addSheet(QStringLiteral("检查结果"), QStringLiteral("候选人资料检查结果"), findingsAsRows(findings), 8);
    report.deleteOtherSheets();
    report.saveAs(path);
}

} // namespace qvr::checks
