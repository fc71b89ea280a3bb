#pragma once

#include "dossier_finding.h"
#include "printing/query_rows.h"

#include <QString>

namespace qvr::checks {

// "检查发现 2 处错误、1 处提示：" and the first findings a line each, for a message box; the
// rest are counted, not listed. Empty when there are no findings.
QString findingsSummary(const Findings& findings, int listed = 8);

// The findings as rows of a table, for the report builder: 严重程度, 候选人ID, 姓名, 证件号码,
// 表, 行, 列, 说明.
printing::QueryRows findingsAsRows(const Findings& findings);

// Writes the findings into an Excel 97 workbook of one sheet; throws office::OfficeError.
void saveFindingsWorkbook(const Findings& findings, const QString& path);

} // namespace qvr::checks
