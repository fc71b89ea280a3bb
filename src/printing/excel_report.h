#pragma once

#include "printing/office/workbook.h"
#include "printing/query_rows.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <variant>

namespace qvr::printing {

// One spreadsheet workbook made from a template (or blank), filled with query rows, saved
// as Excel 97 and shown. Until Show the workbook is closed when the report goes away; after
// it the workbook belongs to the user. Office errors (OfficeError) reach the caller.
class ExcelReport {
public:
    // A worksheet by 1-based position or by name.
    using SheetRef = std::variant<int, QString>;

    // Template is a file path, or empty for a blank workbook.
    explicit ExcelReport(const QString& Template = QString());
    ~ExcelReport();
    ExcelReport(const ExcelReport&) = delete;
    ExcelReport& operator=(const ExcelReport&) = delete;

    // Copies the template sheet in front of the sheets this report made so far, names it,
    // puts Title in A1 and the rows from A3; returns the new sheet's position.
    int CreateSheet(const SheetRef& Template, const QString& SheetName, const QString& Title,
                    const QueryRows& Recordset);
    // A new sheet with Title merged and centred over TitleColSpan columns (1 to 26), the
    // field names in row 2 and the rows from A3; returns its position.
    int CreateSheet(const QString& SheetName, const QString& Title, const QueryRows& Recordset,
                    int TitleColSpan);
    // The rows, without headings, from (Position row, Position column) of the sheet.
    int FillSheet(const SheetRef& Sheet, const QueryRows& Recordset, const QList<int>& Position);

    void SaveAs(const QString& FileName);
    void Show();
    // Deletes every sheet but those this report created.
    void CleanUp();

    QString FileName() const { return FFileName; }
    office::Workbook& workbook() { return FWorkbook; }

private:
    int sheetNumber(const SheetRef& sheet) const;

    QString FTempFile;
    QString FFileName;
    office::Workbook FWorkbook;
    bool FAutoQuit = true;
    int FNewSheetCount = 0;
};

} // namespace qvr::printing
