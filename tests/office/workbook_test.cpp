/*
 * Checks the Workbook wrapper against a running LibreOffice: building a list from a spreadsheet
 * template, filling, copying formats, merging, bordering and saving as .xls; saving over a list
 * still open; saving past a stale lock; managing sheets; and refusing a template that is no
 * spreadsheet. Sheets, rows and columns count from 1, and a CellRange is first row, first column,
 * last row, last column, as the model row A4:F4 written {4, 1, 4, 6} shows.
 */
#include "office/office_process.h"
#include "office/workbook.h"
#include "office_test_support.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

using qvr::office::CellRange;
using qvr::office::OfficeError;
using qvr::office::Workbook;

namespace {

class OfficeWorkbook : public qvr::office::test::OfficeTest {
protected:
    // A list template: a bold title in A1 and a bold, bordered model row A4:F4.
    QString writeTemplate()
    {
        // Row 1 holds the bold title, the repeated empty row stands for rows 2 and 3, and the last
        // row repeats one bold cell six times to make A4:F4.
        return writeFile(
            QStringLiteral("名单.fods"),
            QStringLiteral(
                "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
                " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
                " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
                " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
                " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
                " office:version=\"1.2\" office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
                "<office:automatic-styles><style:style style:name=\"ce1\" style:family=\"table-cell\">"
                "<style:text-properties fo:font-weight=\"bold\"/></style:style></office:automatic-styles>"
                "<office:body><office:spreadsheet><table:table table:name=\"名单\">"
                "<table:table-column table:number-columns-repeated=\"6\"/>"
                "<table:table-row><table:table-cell table:style-name=\"ce1\" "
                "office:value-type=\"string\"><text:p>候选人名单</text:p></table:table-cell></table:table-row>"
                "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell/></table:table-row>"
                "<table:table-row><table:table-cell table:style-name=\"ce1\" "
                "table:number-columns-repeated=\"6\"/></table:table-row>"
                "</table:table></office:spreadsheet></office:body></office:document>\n"));
    }
};

TEST_F(OfficeWorkbook, ListFromTemplateFillsFormatsMergesBordersAndSavesXls)
{
    Workbook book = Workbook::create(writeTemplate());
    ASSERT_EQ(book.sheetCount(), 1);
    EXPECT_EQ(book.sheetName(1), QStringLiteral("名单"));
    EXPECT_TRUE(book.isBold(1, 1, 1));
    // Column 3 of row 4 checks that the repeated bold cell covers the middle of the model row, not
    // only its first cell.
    EXPECT_TRUE(book.isBold(1, 4, 3));

    QList<QList<QVariant>> rows;
    for (int i = 0; i < 1000; ++i)
        rows.append({i + 1, QStringLiteral("候选人%1").arg(i), QStringLiteral("单位"), 2011, QVariant(), 3.5});
    // Writes 1000 rows from row 5, column 1, so the data ends at row 1004; the QVariant() in
    // column 5 leaves that cell empty, as the reload shows.
    book.fill(1, 5, 1, rows);
    // Copies the model row's formats over every filled row, 5 to 1004; row 1005, just past the
    // range, must stay plain.
    book.copyFormats(1, {4, 1, 4, 6}, {5, 1, 1004, 6});
    for (int row : {5, 500, 1004})
        EXPECT_TRUE(book.isBold(1, row, 3)) << row;
    EXPECT_FALSE(book.isBold(1, 1005, 3));
    book.mergeAndCentre(1, {1, 1, 1, 6});
    book.setBorders(1, {5, 1, 1004, 6});
    const QString saved = path(QStringLiteral("名单.xls"));
    book.saveAs(saved);
    // What the user is shown is the saved file itself, not an untitled copy.
    EXPECT_EQ(book.location(), saved);
    book.close();

    Workbook back = Workbook::open(saved);
    // Numbers come back as doubles, so the integers written read as 1.0, 1000.0 and 2011.0; the
    // empty template row 4 and row 1005 read as an invalid QVariant.
    struct Cell {
        int row, column;
        QVariant value;
    } cells[] = {
        {1, 1, QStringLiteral("候选人名单")},
        {5, 1, 1.0},
        {5, 2, QStringLiteral("候选人0")},
        {1004, 1, 1000.0},
        {1004, 2, QStringLiteral("候选人999")},
        {700, 4, 2011.0},
        {700, 5, QVariant()},
        {700, 6, 3.5},
        {4, 1, QVariant()},
        {1005, 1, QVariant()},
    };
    for (const Cell& c : cells)
        EXPECT_EQ(back.cell(1, c.row, c.column), c.value) << c.row << "," << c.column;
    EXPECT_TRUE(back.isMerged(1, {1, 1, 1, 6}));
    EXPECT_TRUE(back.isBold(1, 4, 3));

    // The top-left corner, a cell well inside, and the bottom-right corner of the bordered block;
    // the outer edges must be heavier than the lines within.
    const auto corner = back.borders(1, 5, 1);
    const auto inner = back.borders(1, 500, 3);
    const auto last = back.borders(1, 1004, 6);
    EXPECT_GT(corner.top, inner.top);
    EXPECT_GT(corner.left, inner.left);
    EXPECT_GT(last.bottom, inner.bottom);
    EXPECT_GT(last.right, inner.right);
    EXPECT_GT(inner.top, 0);
    EXPECT_GT(inner.right, 0);
    EXPECT_EQ(corner.color, 0);
}

TEST_F(OfficeWorkbook, SavingOverAListStillShownReplacesItUnlessItHoldsUnsavedChanges)
{
    const QString target = path(QStringLiteral("提名名单单位.xls"));
    Workbook shown = Workbook::create();
    shown.setCell(1, 1, 1, QStringLiteral("第一次"));
    shown.saveAs(target);

    // Printed again while the first list is still open for the user: it gives way.
    Workbook again = Workbook::create();
    again.setCell(1, 1, 1, QStringLiteral("第二次"));
    // Saving to the path of a list that is still open but unchanged closes that list first, so
    // this save takes its place.
    again.saveAs(target);
    EXPECT_EQ(again.location(), target);
    // One open document in the shared office process means the first list was closed.
    EXPECT_EQ(qvr::office::OfficeProcess::shared().openDocumentCount(), 1) << "the earlier list gave way";

    // A list the user changed in the office and did not save is not thrown away.
    again.setCell(1, 2, 1, QStringLiteral("用户的修改"));
    Workbook third = Workbook::create();
    third.setCell(1, 1, 1, QStringLiteral("第三次"));
    try {
        // Must throw, since the list open at the target holds an unsaved edit; reaching the next
        // line is a failure.
        third.saveAs(target);
        ADD_FAILURE() << "saved over a list with unsaved changes";
    } catch (const OfficeError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("无法保存“提名名单单位.xls”"))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("还没有保存的修改"))) << e.message().toStdString();
    }
    EXPECT_TRUE(again.isOpen());
    EXPECT_EQ(again.cell(1, 2, 1), QVariant(QStringLiteral("用户的修改")));
    third.close();
    again.close();
    Workbook back = Workbook::open(target);
    // The target still holds the second save: neither the unsaved edit nor the refused third list
    // reached it.
    EXPECT_EQ(back.cell(1, 1, 1), QVariant(QStringLiteral("第二次")));
    back.close();
}

TEST_F(OfficeWorkbook, ALockLeftByAnOfficeThatWasKilledDoesNotStopTheSave)
{
    const QString target = path(QStringLiteral("提名名单单位.xls"));
    // A folder under the system temporary folder that the test never creates, named as the home of
    // the office that left the lock.
    const QString gone = QDir::temp().filePath(QStringLiteral("qvr-office-0-000000000000"));
    const QString lock = path(QStringLiteral(".~lock.提名名单单位.xls#"));
    // Written under LibreOffice's lock-file name for the target, in the same folder, with
    // comma-separated owner fields ending in that folder's URL.
    writeFile(QStringLiteral(".~lock.提名名单单位.xls#"),
              QStringLiteral(",root,host,18.12.2026 00:51,%1;").arg(QUrl::fromLocalFile(gone).toString()));
    Workbook book = Workbook::create();
    book.setCell(1, 1, 1, QStringLiteral("新的名单"));
    book.saveAs(target);
    EXPECT_EQ(book.location(), target);
    book.close();
    // After save and close, the stale lock no longer exists.
    EXPECT_FALSE(QFileInfo::exists(lock));
}

TEST_F(OfficeWorkbook, SheetsAddCopyRenameAndDelete)
{
    Workbook book = Workbook::create();
    const int start = book.sheetCount();
    book.renameSheet(1, QStringLiteral("模板"));
    book.setCell(1, 2, 3, QStringLiteral("格式"));
    EXPECT_EQ(book.addSheet(QStringLiteral("新表")), start + 1);
    // The copy goes in at position 1, which moves the original to 2 and the sheet added at start +
    // 1 to start + 2.
    const int copy = book.copySheet(1, 1, QStringLiteral("副本"));
    EXPECT_EQ(copy, 1);
    EXPECT_EQ(book.sheetName(2), QStringLiteral("模板"));
    EXPECT_EQ(book.cell(copy, 2, 3), QVariant(QStringLiteral("格式")));
    EXPECT_EQ(book.sheetIndex(QStringLiteral("新表")), start + 2);
    book.deleteSheet(book.sheetIndex(QStringLiteral("新表")));
    // sheetIndex gives 0 for a name no sheet has; the deletion leaves start + 1 sheets.
    EXPECT_EQ(book.sheetIndex(QStringLiteral("新表")), 0);
    EXPECT_EQ(book.sheetCount(), start + 1);
    // A sheet number past the end throws instead of returning an empty value.
    EXPECT_THROW(book.cell(start + 5, 1, 1), OfficeError);
}

} // namespace

TEST_F(OfficeWorkbook, ATemplateThatIsNoSpreadsheetIsRefusedWithAnError)
{
    const QString text = writeFodt(QStringLiteral("不是表格.fodt"), QStringLiteral("<text:p>正文</text:p>"));
    try {
        Workbook::create(text);
        FAIL() << "a text document passed for a spreadsheet template";
    } catch (const OfficeError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("不是电子表格模板"))) << e.message().toStdString();
    }
}
