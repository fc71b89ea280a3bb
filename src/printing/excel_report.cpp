#include "excel_report.h"

#include "shell/system_helpers.h"

#include <QFile>

namespace qvr::printing {

namespace {

office::Workbook startWorkbook(const QString& templatePath)
{
    office::OfficeProcess::shared().start();
    return office::Workbook::create(templatePath);
}

} // namespace

ExcelReport::ExcelReport(const QString& Template)
    : FTempFile(makeTempFileName(QStringLiteral(".xls")))
    , FFileName(FTempFile)
    , FWorkbook(startWorkbook(Template))
{
}

ExcelReport::~ExcelReport()
{
    if (FAutoQuit)
        FWorkbook.close();
    QFile::remove(FTempFile);
}

int ExcelReport::sheetNumber(const SheetRef& sheet) const
{
    if (const int* index = std::get_if<int>(&sheet))
        return *index;
    const QString& name = std::get<QString>(sheet);
    const int index = FWorkbook.sheetIndex(name);
    if (index == 0)
        throw office::OfficeError(QStringLiteral("工作簿中没有工作表“%1”").arg(name));
    return index;
}

int ExcelReport::CreateSheet(const SheetRef& Template, const QString& SheetName, const QString& Title,
                              const QueryRows& Recordset)
{
    // Made sheets gather at the front in the order they were made.
    const int sheet = FWorkbook.copySheet(sheetNumber(Template), FNewSheetCount + 1, SheetName);
    ++FNewSheetCount;
    FWorkbook.setCell(sheet, 1, 1, Title);
    if (!Recordset.isEmpty())
        FWorkbook.fill(sheet, 3, 1, Recordset.rows);
    return sheet;
}

int ExcelReport::CreateSheet(const QString& SheetName, const QString& Title, const QueryRows& Recordset,
                              int TitleColSpan)
{
    const int sheet = FWorkbook.addSheet(SheetName, 1);
    ++FNewSheetCount;
    FWorkbook.setCell(sheet, 1, 1, Title);
    FWorkbook.mergeAndCentre(sheet, office::CellRange{1, 1, 1, TitleColSpan});
    for (int i = 0; i < Recordset.fields.size(); ++i)
        FWorkbook.setCell(sheet, 2, i + 1, Recordset.fields[i]);
    if (!Recordset.isEmpty())
        FWorkbook.fill(sheet, 3, 1, Recordset.rows);
    return sheet;
}

int ExcelReport::FillSheet(const SheetRef& Sheet, const QueryRows& Recordset, const QList<int>& Position)
{
    const int sheet = sheetNumber(Sheet);
    if (!Recordset.isEmpty())
        FWorkbook.fill(sheet, Position.value(0, 1), Position.value(1, 1), Recordset.rows);
    return sheet;
}

void ExcelReport::SaveAs(const QString& FileName)
{
    if (QFile::exists(FileName) && !QFile::remove(FileName))
        throw office::OfficeError(QStringLiteral("无法替换文件 %1，它可能正被其他程序打开").arg(FileName));
    FWorkbook.saveAs(FileName);
    FFileName = FileName;
}

void ExcelReport::Show()
{
    FWorkbook.show();
    FWorkbook.release();
    FAutoQuit = false;
}

void ExcelReport::CleanUp()
{
    if (FNewSheetCount <= 0)
        return;
    for (int i = FWorkbook.sheetCount(); i > FNewSheetCount; --i)
        FWorkbook.deleteSheet(i);
}

} // namespace qvr::printing
