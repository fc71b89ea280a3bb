#pragma once

#include "office/workbook.h"
#include "query_rows.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <variant>

namespace qvr::printing {

// One spreadsheet workbook made from a template (or blank), filled with query rows, saved
// as Excel 97 and shown. Until show() the workbook is closed when the report goes away; after
// it the workbook belongs to the user. Office errors (OfficeError) reach the caller.
class ExcelReport {
public:
    // A worksheet by 1-based position or by name.
    using SheetRef = std::variant<int, QString>;

    // templatePath is a file path, or empty for a blank workbook.
    explicit ExcelReport(const QString& templatePath = QString());
    ~ExcelReport();
    ExcelReport(const ExcelReport&) = delete;
    ExcelReport& operator=(const ExcelReport&) = delete;

    // Copies the template sheet in front of the sheets this report made so far, names it,
    // puts the title in A1 and the rows from A3; returns the new sheet's position.
    int addSheetFromTemplate(const SheetRef& templateSheet, const QString& sheetName, const QString& title,
                             const QueryRows& rows);
    // A new sheet with the title merged and centred over titleColumnSpan columns (1 to 26),
    // the field names in row 2 and the rows from A3; returns its position.
    int addSheet(const QString& sheetName, const QString& title, const QueryRows& rows, int titleColumnSpan);
    // The rows, without headings, from (topLeft row, topLeft column) of the sheet.
    int fillSheet(const SheetRef& sheet, const QueryRows& rows, const QList<int>& topLeft);

    // Replaces an older file of the name only once the new one is written whole: the office
    // writes beside it and renames. A failed save leaves the older file as it was. The file
    // is the user's: it gets the permissions of the umask (files::followUmask()).
    void saveAs(const QString& fileName);
    void show();
    // Deletes every sheet but those this report created.
    void deleteOtherSheets();

    QString fileName() const { return m_fileName; }
    office::Workbook& workbook() { return m_workbook; }

private:
    int sheetNumber(const SheetRef& sheet) const;

    QString m_tempFile;
    QString m_fileName;
    office::Workbook m_workbook;
    // The report closes the workbook until the user has it.
    bool m_closesWorkbook = true;
    int m_createdSheetCount = 0;
};

} // namespace qvr::printing
