// Workbooks written from user data, read back from the saved file.
#include "printing_fixture.h"

#include "checks/findings_summary.h"
#include "office/workbook.h"
#include "printing/excel_report.h"

using namespace qvr;
using namespace qvr::testing;

namespace {

using ExcelReportCells = PrintingTest;

TEST_F(ExcelReportCells, TextThatLooksLikeAFormulaStaysText)
{
    // Every text field except the table name starts with a character a spreadsheet treats as the
    // start of a formula: =, +, @ or -.
    checks::Finding finding;
    finding.severity = checks::Severity::Error;
    finding.candidateId = 7;
    finding.name = QStringLiteral("=HYPERLINK(\"http://x\",\"点我\")");
    finding.idNumber = QStringLiteral("+110");
    finding.table = QStringLiteral("候选人");
    finding.column = QStringLiteral("@姓名");
    finding.message = QStringLiteral("-说明");
    const QString saved = folder.path(QStringLiteral("检查结果.xls"));
    checks::saveFindingsWorkbook({finding}, saved);

    office::Workbook book = office::Workbook::open(saved);
    struct Case {
        int column;
        QVariant value;
    };
    // Column 2 holds the ID as a number. Each formula-like text comes back with a leading
    // apostrophe, which keeps it literal text. Column 6 is not checked.
    const Case cases[] = {{2, 7.0},
                          {3, QStringLiteral("'=HYPERLINK(\"http://x\",\"点我\")")},
                          {4, QStringLiteral("'+110")},
                          {5, QStringLiteral("候选人")},
                          {7, QStringLiteral("'@姓名")},
                          {8, QStringLiteral("'-说明")}};
    for (const Case& c : cases)
        EXPECT_EQ(book.cell(1, 3, c.column), c.value) << book.cell(1, 3, c.column).toString().toStdString();
}

} // namespace
