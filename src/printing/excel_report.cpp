/*
 * Wraps one office workbook for a report. The constructor reserves a temporary .xls name, starts
 * the shared office process and creates the workbook from the template. The sheet methods copy or
 * add sheets, put a title in row 1 and data from row 3, and pass every text cell through
 * spreadsheetSafeText. m_createdSheetCount counts the sheets this report made, which
 * deleteOtherSheets uses to keep exactly those. show() hands the workbook to the user, after which
 * the destructor no longer closes it.
 */
#include "excel_report.h"

#include "core/files.h"
#include "core/spreadsheet_text.h"

#include <QFile>

namespace qvr::printing {

namespace {

// The report's temporary file goes when the workbook cannot be made: no destructor will.
office::Workbook startWorkbook(const QString& templatePath, const QString& temporaryFile)
{
    try {
        office::OfficeProcess::shared().start();
        // The office process has to be running before a workbook can be created.
        return office::Workbook::create(templatePath);
    } catch (...) {
        QFile::remove(temporaryFile);
        throw;
    }
}

// Rows from user data as cells: text that a spreadsheet would take for a formula stays text.
QList<QList<QVariant>> safeCells(const QList<QList<QVariant>>& rows)
{
    // Works on a copy, so the caller's rows stay unchanged; only values held as QString are
    // rewritten, and numbers or dates pass as they are.
    QList<QList<QVariant>> cells = rows;
    for (QList<QVariant>& row : cells)
        for (QVariant& value : row)
            if (value.typeId() == QMetaType::QString)
                value = spreadsheetSafeText(value.toString());
    return cells;
}

} // namespace

ExcelReport::ExcelReport(const QString& templatePath)
    : m_tempFile(files::createTemporaryFile(QStringLiteral(".xls"))), m_fileName(m_tempFile),
      m_workbook(startWorkbook(templatePath, m_tempFile))
{
}

ExcelReport::~ExcelReport()
{
    if (m_closesWorkbook)
        m_workbook.close();
    QFile::remove(m_tempFile);
}

int ExcelReport::sheetNumber(const SheetRef& sheet) const
{
    // A position is used as given, without a range check.
    if (const int* index = std::get_if<int>(&sheet))
        return *index;
    const QString& name = std::get<QString>(sheet);
    const int index = m_workbook.sheetIndex(name);
    // A 0 from sheetIndex is taken to mean there is no sheet of that name.
    if (index == 0)
        throw office::OfficeError(QStringLiteral("工作簿中没有工作表“%1”").arg(name));
    return index;
}

int ExcelReport::addSheetFromTemplate(const SheetRef& templateSheet, const QString& sheetName, const QString& title,
                                      const QueryRows& rows)
{
    // Made sheets gather at the front in the order they were made.
    const int sheet = m_workbook.copySheet(sheetNumber(templateSheet), m_createdSheetCount + 1, sheetName);
    ++m_createdSheetCount;
    m_workbook.setCell(sheet, 1, 1, title);
    if (!rows.isEmpty())
        m_workbook.fill(sheet, 3, 1, safeCells(rows.rows));
    return sheet;
}

int ExcelReport::addSheet(const QString& sheetName, const QString& title, const QueryRows& rows, int titleColumnSpan)
{
    // Position 1 is passed for the new sheet, and it counts as one of the sheets this report made.
    const int sheet = m_workbook.addSheet(sheetName, 1);
    ++m_createdSheetCount;
    m_workbook.setCell(sheet, 1, 1, title);
    m_workbook.mergeAndCentre(sheet, office::CellRange{1, 1, 1, titleColumnSpan});
    // The field names go in row 2, one column each from A.
    for (int i = 0; i < rows.fields.size(); ++i)
        m_workbook.setCell(sheet, 2, i + 1, rows.fields[i]);
    if (!rows.isEmpty())
        m_workbook.fill(sheet, 3, 1, safeCells(rows.rows));
    return sheet;
}

int ExcelReport::fillSheet(const SheetRef& sheet, const QueryRows& rows, const QList<int>& topLeft)
{
    const int number = sheetNumber(sheet);
    if (!rows.isEmpty())
        m_workbook.fill(number, topLeft.value(0, 1), topLeft.value(1, 1), safeCells(rows.rows));
    return number;
}

void ExcelReport::saveAs(const QString& fileName)
{
    // An older file of the name goes only once the new one is written whole.
    m_workbook.saveAs(fileName);
    // Set only after saveAs returns; a failed save throws first and keeps the old name.
    m_fileName = fileName;
    files::followUmask(fileName);
}

void ExcelReport::show()
{
    m_workbook.show();
    // Clearing the flag stops the destructor from closing a workbook the user now has.
    m_workbook.release();
    m_closesWorkbook = false;
}

void ExcelReport::deleteOtherSheets()
{
    // With no sheets made, the loop would delete every sheet, so it returns first.
    if (m_createdSheetCount <= 0)
        return;
    // Deleting from the last sheet down keeps the lower positions fixed: with 5 sheets and 2 made,
    // it deletes 5, 4 and 3.
    for (int i = m_workbook.sheetCount(); i > m_createdSheetCount; --i)
        m_workbook.deleteSheet(i);
}

} // namespace qvr::printing
