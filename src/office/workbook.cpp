/*
 * Wraps one Calc spreadsheet document held by Impl and exposes sheets, cells, formats and row and
 * column sizes through Qt types. Sheet, row and column numbers in the interface are 1-based, and
 * Impl converts them to the 0-based positions the office expects. Impl::sheets() is the gate: it
 * throws OfficeError once the document is closed or released. Every office call runs inside
 * guarded(), so failures reach callers as OfficeError. saveAs(), location(), show() and close()
 * hand the component to the shared helpers in uno_support.h.
 */
#include "workbook.h"
#include "uno_support.h"

#include <QDate>

#include <com/sun/star/awt/FontWeight.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNamed.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/sheet/XCellRangeFormula.hpp>
#include <com/sun/star/sheet/XCellRangeMovement.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/table/BorderLine2.hpp>
#include <com/sun/star/table/CellContentType.hpp>
#include <com/sun/star/table/CellHoriJustify.hpp>
#include <com/sun/star/table/CellVertJustify2.hpp>
#include <com/sun/star/table/TableBorder2.hpp>
#include <com/sun/star/table/XCell.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XColumnRowRange.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/util/XMergeable.hpp>
#include <com/sun/star/util/XNumberFormats.hpp>
#include <com/sun/star/util/XNumberFormatsSupplier.hpp>

#include <algorithm>

namespace qvr::office {

using namespace css;

namespace {

// Border widths in the office's units, used for Line::Thin and Line::Thick in setBorderLines().
constexpr sal_Int32 kThin = 26; // 0.75 pt
constexpr sal_Int32 kThick = 79; // 2.25 pt

// Colour 0 is black. LineWidth and OuterLineWidth are both set to the same width.
table::BorderLine2 blackLine(sal_Int32 width)
{
    table::BorderLine2 l;
    l.Color = 0;
    l.LineWidth = static_cast<sal_Int16>(width);
    l.OuterLineWidth = static_cast<sal_Int16>(width);
    return l;
}

// Any numeric type becomes a double. A QDate becomes yyyy-MM-dd text, not a number. A null
// QVariant of another type becomes an empty string, and everything else goes through toString(),
// so a bool becomes "true" or "false".
uno::Any toAny(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return uno::Any(v.toDouble());
    case QMetaType::QDate:
        return uno::Any(toUno(v.toDate().toString(QStringLiteral("yyyy-MM-dd"))));
    default:
        return uno::Any(v.isNull() ? rtl::OUString() : toUno(v.toString()));
    }
}

} // namespace

// doc is empty after close() or release(). Every accessor below goes through sheets(), which
// checks for that.
struct Workbook::Impl {
    uno::Reference<lang::XComponent> doc;

    uno::Reference<sheet::XSpreadsheets> sheets() const
    {
        if (!doc.is())
            throw OfficeError(QStringLiteral("工作簿已关闭"));
        // A component that is not a spreadsheet document makes UNO_QUERY_THROW throw. guarded() in
        // the callers turns that into OfficeError.
        return uno::Reference<sheet::XSpreadsheetDocument>(doc, uno::UNO_QUERY_THROW)->getSheets();
    }

    uno::Reference<container::XIndexAccess> indexed() const
    {
        return uno::Reference<container::XIndexAccess>(sheets(), uno::UNO_QUERY_THROW);
    }

    uno::Reference<sheet::XSpreadsheet> sheet(int number) const
    {
        const auto all = indexed();
        // number is 1-based and checked against the live count. Asking for sheet 3 of 2 is an
        // error, and sheet 3 is index 2.
        if (number < 1 || number > all->getCount())
            throw OfficeError(QStringLiteral("没有第 %1 个工作表").arg(number));
        return uno::Reference<sheet::XSpreadsheet>(all->getByIndex(number - 1), uno::UNO_QUERY_THROW);
    }

    uno::Reference<table::XCellRange> range(int number, const CellRange& r) const
    {
        // CellRange is given as top, left, bottom, right, but the office takes columns first. {2,
        // 3, 4, 5} becomes columns 2..4 and rows 1..3 counted from 0, which is C2:E4.
        return sheet(number)->getCellRangeByPosition(r.left - 1, r.top - 1, r.right - 1, r.bottom - 1);
    }

    uno::Reference<table::XCell> cell(int number, int row, int column) const
    {
        // Column comes first here as well: row 1, column 2 is B1.
        return sheet(number)->getCellByPosition(column - 1, row - 1);
    }
};

Workbook::Workbook() : m_impl(std::make_unique<Impl>())
{
}

Workbook::Workbook(Workbook&&) noexcept = default;
Workbook& Workbook::operator=(Workbook&&) noexcept = default;

Workbook::~Workbook()
{
    if (m_impl)
        close();
}

Workbook Workbook::create(const QString& templatePath)
{
    Workbook result;
    // An empty path opens a blank sheet, not a template. Any other path opens as a new document
    // from that template.
    result.m_impl->doc = loadDocument(templatePath, !templatePath.isEmpty(), "scalc");
    // Anything but a spreadsheet (a text document saved as .xlt, say) is refused here.
    guarded(QStringLiteral("%1 不是电子表格模板").arg(templatePath), [&] { result.m_impl->sheets(); });
    return result;
}

Workbook Workbook::open(const QString& path)
{
    Workbook result;
    // Always opened as the file itself, never as a template.
    result.m_impl->doc = loadDocument(path, false, "scalc");
    guarded(QStringLiteral("%1 不是电子表格").arg(path), [&] { result.m_impl->sheets(); });
    return result;
}

int Workbook::sheetCount() const
{
    return guarded(QStringLiteral("读取工作表失败"), [&] { return static_cast<int>(m_impl->indexed()->getCount()); });
}

QString Workbook::sheetName(int sheet) const
{
    return guarded(QStringLiteral("读取工作表名称失败"), [&] {
        return fromUno(uno::Reference<container::XNamed>(m_impl->sheet(sheet), uno::UNO_QUERY_THROW)->getName());
    });
}

int Workbook::sheetIndex(const QString& name) const
{
    // A linear scan costing one call per sheet. It returns the first sheet with that name, or 0
    // when none matches.
    const int count = sheetCount();
    for (int i = 1; i <= count; ++i)
        if (sheetName(i) == name)
            return i;
    return 0;
}

void Workbook::renameSheet(int sheet, const QString& name)
{
    guarded(QStringLiteral("重命名工作表失败"), [&] {
        uno::Reference<container::XNamed>(m_impl->sheet(sheet), uno::UNO_QUERY_THROW)->setName(toUno(name));
    });
}

int Workbook::addSheet(const QString& name, int before)
{
    return guarded(QStringLiteral("添加工作表失败"), [&] {
        // A before below 1 appends at the end. Otherwise before=2 gives position 1, so the new
        // sheet is second and 2 is returned.
        const int position = before >= 1 ? before - 1 : sheetCount();
        m_impl->sheets()->insertNewByName(toUno(name), static_cast<sal_Int16>(position));
        return position + 1;
    });
}

void Workbook::deleteSheet(int sheet)
{
    // The sheet is removed by name, so its number is resolved to a name first.
    guarded(QStringLiteral("删除工作表失败"), [&] { m_impl->sheets()->removeByName(toUno(sheetName(sheet))); });
}

int Workbook::copySheet(int sheet, int before, const QString& newName)
{
    return guarded(QStringLiteral("复制工作表失败"), [&] {
        m_impl->sheets()->copyByName(toUno(sheetName(sheet)), toUno(newName), static_cast<sal_Int16>(before - 1));
        // The new sheet's number is found by name afterwards; 0 if the name is not found.
        return sheetIndex(newName);
    });
}

QVariant Workbook::cell(int sheet, int row, int column) const
{
    return guarded(QStringLiteral("读取单元格失败"), [&]() -> QVariant {
        const uno::Reference<table::XCell> c = m_impl->cell(sheet, row, column);
        // Empty cells give an invalid QVariant and numbers give a double. Text and formula cells
        // give the text the cell shows.
        switch (c->getType()) {
        case table::CellContentType_EMPTY:
            return QVariant();
        case table::CellContentType_VALUE:
            return QVariant(c->getValue());
        default:
            return fromUno(uno::Reference<text::XTextRange>(c, uno::UNO_QUERY_THROW)->getString());
        }
    });
}

QString Workbook::cellText(int sheet, int row, int column) const
{
    // Gives the text as shown for any content, so numbers come back formatted.
    return guarded(QStringLiteral("读取单元格失败"), [&] {
        return fromUno(
            uno::Reference<text::XTextRange>(m_impl->cell(sheet, row, column), uno::UNO_QUERY_THROW)->getString());
    });
}

void Workbook::setCell(int sheet, int row, int column, const QVariant& value)
{
    fill(sheet, row, column, {{value}});
}

void Workbook::fill(int sheet, int row, int column, const QList<QList<QVariant>>& rows)
{
    // An empty list writes nothing. Width starts at 1, so a single empty row still writes one
    // cell.
    if (rows.isEmpty())
        return;
    qsizetype width = 1;
    for (const auto& r : rows)
        width = std::max(width, r.size());
    guarded(QStringLiteral("写入单元格失败"), [&] {
        uno::Sequence<uno::Sequence<uno::Any>> data(static_cast<sal_Int32>(rows.size()));
        auto* out = data.getArray();
        for (qsizetype i = 0; i < rows.size(); ++i) {
            uno::Sequence<uno::Any> line(static_cast<sal_Int32>(width));
            auto* cells = line.getArray();
            for (qsizetype j = 0; j < width; ++j)
                cells[j] = j < rows[i].size() ? toAny(rows[i][j]) : uno::Any(rtl::OUString());
            out[i] = line;
        }
        const CellRange target{row, column, row + static_cast<int>(rows.size()) - 1,
                               column + static_cast<int>(width) - 1};
        // The whole block is written with one setDataArray call.
        uno::Reference<sheet::XCellRangeData>(m_impl->range(sheet, target), uno::UNO_QUERY_THROW)->setDataArray(data);
    });
}

void Workbook::copyFormats(int sheet, const CellRange& from, const CellRange& to, bool keepValues)
{
    guarded(QStringLiteral("复制格式失败"), [&] {
        const int h = from.bottom - from.top + 1;
        const int w = from.right - from.left + 1;
        // Copy whole tiles of the source, then put the target's contents back.
        const int rows = ((to.bottom - to.top + 1 + h - 1) / h) * h;
        const int cols = ((to.right - to.left + 1 + w - 1) / w) * w;
        const CellRange area{to.top, to.left, to.top + rows - 1, to.left + cols - 1};
        const uno::Reference<sheet::XCellRangeFormula> formulas(m_impl->range(sheet, area), uno::UNO_QUERY_THROW);
        // copyRange copies contents along with formats. The area's formulas are saved first and
        // restored at the end. With keepValues false, the source's contents are repeated as well.
        const auto saved = keepValues ? formulas->getFormulaArray() : uno::Sequence<uno::Sequence<rtl::OUString>>();

        const uno::Reference<sheet::XCellRangeMovement> mover(m_impl->sheet(sheet), uno::UNO_QUERY_THROW);
        const auto address = [&](const CellRange& r) {
            return uno::Reference<sheet::XCellRangeAddressable>(m_impl->range(sheet, r), uno::UNO_QUERY_THROW)
                ->getRangeAddress();
        };
        const auto cellAt = [&](int r, int c) {
            return uno::Reference<sheet::XCellRangeAddressable>(m_impl->range(sheet, {r, c, r, c}),
                                                                uno::UNO_QUERY_THROW)
                ->getRangeAddress();
        };
        // copyRange takes a single destination cell, the top-left corner of a range address.
        const auto toCell = [](const table::CellRangeAddress& a) {
            table::CellAddress c;
            c.Sheet = a.Sheet;
            c.Column = a.StartColumn;
            c.Row = a.StartRow;
            return c;
        };
        mover->copyRange(toCell(cellAt(to.top, to.left)), address(from));
        // Doubling the formatted block keeps the number of calls small for long lists.
        for (int done = w; done < cols; done *= 2) {
            const int n = std::min(done, cols - done);
            mover->copyRange(toCell(cellAt(to.top, to.left + done)),
                             address({to.top, to.left, to.top + h - 1, to.left + n - 1}));
        }
        // The same doubling over rows, now copying full-width strips. With h=2 and rows=6: copy 2
        // to reach 4, then 2 to reach 6.
        for (int done = h; done < rows; done *= 2) {
            const int n = std::min(done, rows - done);
            mover->copyRange(toCell(cellAt(to.top + done, to.left)),
                             address({to.top, to.left, to.top + n - 1, to.left + cols - 1}));
        }
        if (keepValues)
            formulas->setFormulaArray(saved);
    });
}

void Workbook::fitRowHeights(int sheet, int firstRow, int lastRow)
{
    guarded(QStringLiteral("调整行高失败"), [&] {
        // Only column 1 is named, but getRows() gives whole rows, so the setting covers every cell
        // in firstRow..lastRow.
        const uno::Reference<table::XColumnRowRange> range(m_impl->range(sheet, CellRange{firstRow, 1, lastRow, 1}),
                                                           uno::UNO_QUERY_THROW);
        const uno::Reference<beans::XPropertySet> rows(range->getRows(), uno::UNO_QUERY_THROW);
        rows->setPropertyValue(ascii("OptimalHeight"), uno::Any(true));
    });
}

void Workbook::fitRowHeightsAtLeast(int sheet, const QList<LeastHeight>& rows)
{
    // The minmax search below needs at least one entry.
    if (rows.isEmpty())
        return;
    guarded(QStringLiteral("调整行高失败"), [&] {
        const auto [lowest, highest] = std::minmax_element(
            rows.begin(), rows.end(), [](const LeastHeight& a, const LeastHeight& b) { return a.row < b.row; });
        const uno::Reference<table::XColumnRowRange> block(
            m_impl->range(sheet, CellRange{lowest->row, 1, highest->row, 1}), uno::UNO_QUERY_THROW);
        const uno::Reference<container::XIndexAccess> blockRows(block->getRows(), uno::UNO_QUERY_THROW);
        const rtl::OUString optimal = ascii("OptimalHeight");
        const rtl::OUString height = ascii("Height");
        for (const LeastHeight& wanted : rows) {
            const uno::Reference<beans::XPropertySet> row(blockRows->getByIndex(wanted.row - lowest->row),
                                                          uno::UNO_QUERY_THROW);
            row->setPropertyValue(optimal, uno::Any(true));
            // Optimal height first, then raised to the minimum if it comes out smaller: optimal
            // 450 with a wanted 600 becomes 600, while optimal 700 stays 700.
            if (row->getPropertyValue(height).get<sal_Int32>() < wanted.height)
                row->setPropertyValue(height, uno::Any(static_cast<sal_Int32>(wanted.height)));
        }
    });
}

void Workbook::fitColumnWidths(int sheet, int firstColumn, int lastColumn, int room)
{
    guarded(QStringLiteral("调整列宽失败"), [&] {
        const uno::Reference<table::XColumnRowRange> range(
            m_impl->range(sheet, CellRange{1, firstColumn, 1, lastColumn}), uno::UNO_QUERY_THROW);
        const uno::Reference<container::XIndexAccess> columns(range->getColumns(), uno::UNO_QUERY_THROW);
        for (sal_Int32 i = 0; i < columns->getCount(); ++i) {
            const uno::Reference<beans::XPropertySet> column(columns->getByIndex(i), uno::UNO_QUERY_THROW);
            // Optimal width is set first, so room is added to a fresh optimum each time: 2000 plus
            // room 300 gives 2300, and a second call does not add room twice.
            column->setPropertyValue(ascii("OptimalWidth"), uno::Any(true));
            const sal_Int32 width = column->getPropertyValue(ascii("Width")).get<sal_Int32>();
            column->setPropertyValue(ascii("Width"), uno::Any(width + room));
        }
    });
}

void Workbook::setPercentFormat(int sheet, const CellRange& range)
{
    guarded(QStringLiteral("设置数字格式失败"), [&] {
        const uno::Reference<util::XNumberFormats> formats
            = uno::Reference<util::XNumberFormatsSupplier>(m_impl->doc, uno::UNO_QUERY_THROW)->getNumberFormats();
        const rtl::OUString code = ascii("0.0%");
        const lang::Locale locale;
        // The key is looked up for the default Locale and the format is added only when it is
        // missing (negative key). With "0.0%", 0.256 shows as 25.6%.
        sal_Int32 key = formats->queryKey(code, locale, false);
        if (key < 0)
            key = formats->addNew(code, locale);
        const uno::Reference<beans::XPropertySet> cells(m_impl->range(sheet, range), uno::UNO_QUERY_THROW);
        cells->setPropertyValue(ascii("NumberFormat"), uno::Any(key));
    });
}

int Workbook::rowHeight(int sheet, int row) const
{
    return guarded(QStringLiteral("读取行高失败"), [&] {
        const uno::Reference<table::XColumnRowRange> range(m_impl->range(sheet, CellRange{row, 1, row, 1}),
                                                           uno::UNO_QUERY_THROW);
        const uno::Reference<beans::XPropertySet> rows(range->getRows(), uno::UNO_QUERY_THROW);
        // Row height in the office's units, hundredths of a millimetre.
        return static_cast<int>(rows->getPropertyValue(ascii("Height")).get<sal_Int32>());
    });
}

void Workbook::setRowHeight(int sheet, int row, int height)
{
    guarded(QStringLiteral("设置行高失败"), [&] {
        const uno::Reference<table::XColumnRowRange> range(m_impl->range(sheet, CellRange{row, 1, row, 1}),
                                                           uno::UNO_QUERY_THROW);
        const uno::Reference<beans::XPropertySet> rows(range->getRows(), uno::UNO_QUERY_THROW);
        rows->setPropertyValue(ascii("Height"), uno::Any(static_cast<sal_Int32>(height)));
    });
}

void Workbook::mergeAndCentre(int sheet, const CellRange& range)
{
    guarded(QStringLiteral("合并单元格失败"), [&] {
        const auto r = m_impl->range(sheet, range);
        // merge(true) joins the whole range into one cell. Both justifications are then centred on
        // the same range.
        uno::Reference<util::XMergeable>(r, uno::UNO_QUERY_THROW)->merge(true);
        const uno::Reference<beans::XPropertySet> props(r, uno::UNO_QUERY_THROW);
        props->setPropertyValue(ascii("HoriJustify"), uno::Any(table::CellHoriJustify_CENTER));
        props->setPropertyValue(ascii("VertJustify"), uno::Any(table::CellVertJustify2::CENTER));
    });
}

bool Workbook::isMerged(int sheet, const CellRange& range) const
{
    return guarded(QStringLiteral("读取合并状态失败"), [&] {
        // Reports the merge state of exactly this range.
        return static_cast<bool>(
            uno::Reference<util::XMergeable>(m_impl->range(sheet, range), uno::UNO_QUERY_THROW)->getIsMerged());
    });
}

void Workbook::setBorders(int sheet, const CellRange& range, bool inner)
{
    // The outer edges are always thick. Inner lines are thin, or left as the cells have them.
    const Line between = inner ? Line::Thin : Line::Leave;
    setBorderLines(sheet, range, {Line::Thick, Line::Thick, Line::Thick, Line::Thick, between, between});
}

void Workbook::setBorderLines(int sheet, const CellRange& range, const BorderLines& lines)
{
    guarded(QStringLiteral("设置边框失败"), [&] {
        // A line left "invalid" keeps what the cells have.
        const auto set = [](Line want, table::BorderLine2& line, sal_Bool& valid) {
            valid = want != Line::Leave;
            if (want == Line::Thin)
                line = blackLine(kThin);
            else if (want == Line::Thick)
                line = blackLine(kThick);
        };
        // Default-constructed, so every line starts invalid until set() marks it.
        table::TableBorder2 b;
        set(lines.top, b.TopLine, b.IsTopLineValid);
        set(lines.bottom, b.BottomLine, b.IsBottomLineValid);
        set(lines.left, b.LeftLine, b.IsLeftLineValid);
        set(lines.right, b.RightLine, b.IsRightLineValid);
        set(lines.horizontal, b.HorizontalLine, b.IsHorizontalLineValid);
        set(lines.vertical, b.VerticalLine, b.IsVerticalLineValid);
        const uno::Reference<beans::XPropertySet> props(m_impl->range(sheet, range), uno::UNO_QUERY_THROW);
        props->setPropertyValue(ascii("TableBorder2"), uno::Any(b));
        // Both diagonals are set to an empty line, which removes any diagonal border.
        props->setPropertyValue(ascii("DiagonalTLBR2"), uno::Any(table::BorderLine2()));
        props->setPropertyValue(ascii("DiagonalBLTR2"), uno::Any(table::BorderLine2()));
    });
}

CellBorders Workbook::borders(int sheet, int row, int column) const
{
    return guarded(QStringLiteral("读取边框失败"), [&] {
        const uno::Reference<beans::XPropertySet> props(m_impl->cell(sheet, row, column), uno::UNO_QUERY_THROW);
        const auto get
            = [&](const char* name) { return props->getPropertyValue(ascii(name)).get<table::BorderLine2>(); };
        CellBorders out;
        // Widths come from each side, but the colour is read from the top line only.
        out.top = get("TopBorder2").LineWidth;
        out.bottom = get("BottomBorder2").LineWidth;
        out.left = get("LeftBorder2").LineWidth;
        out.right = get("RightBorder2").LineWidth;
        out.color = get("TopBorder2").Color;
        return out;
    });
}

bool Workbook::isBold(int sheet, int row, int column) const
{
    return guarded(QStringLiteral("读取字体失败"), [&] {
        const uno::Reference<beans::XPropertySet> props(m_impl->cell(sheet, row, column), uno::UNO_QUERY_THROW);
        // CharWeight is a float compared with the BOLD weight, so heavier weights count as bold
        // too.
        return props->getPropertyValue(ascii("CharWeight")).get<float>() >= awt::FontWeight::BOLD;
    });
}

int Workbook::columnWidth(int sheet, int column) const
{
    return guarded(QStringLiteral("读取列宽失败"), [&] {
        const uno::Reference<table::XColumnRowRange> range(m_impl->range(sheet, CellRange{1, column, 1, column}),
                                                           uno::UNO_QUERY_THROW);
        const uno::Reference<beans::XPropertySet> columns(range->getColumns(), uno::UNO_QUERY_THROW);
        return static_cast<int>(columns->getPropertyValue(ascii("Width")).get<sal_Int32>());
    });
}

double Workbook::fontSize(int sheet, int row, int column) const
{
    return guarded(QStringLiteral("读取字号失败"), [&] {
        const uno::Reference<beans::XPropertySet> props(m_impl->cell(sheet, row, column), uno::UNO_QUERY_THROW);
        // CharHeight is the font size in points.
        return static_cast<double>(props->getPropertyValue(ascii("CharHeight")).get<float>());
    });
}

void Workbook::saveAs(const QString& path)
{
    // This check makes a closed workbook fail with this message before storeDocumentAs runs.
    // storeDocumentAs maps its own failures.
    guarded(QStringLiteral("无法保存 %1").arg(path), [&] { m_impl->sheets(); });
    // The workbook becomes that file's own: what the user shows and saves is the file.
    storeDocumentAs(m_impl->doc, path, "MS Excel 97");
}

QString Workbook::location() const
{
    // The path is kept by the document itself rather than by this object, unlike
    // WordDocument::save().
    return documentLocation(m_impl->doc);
}

void Workbook::show()
{
    // The check ensures a closed workbook throws OfficeError before showDocument is reached.
    guarded(QStringLiteral("无法显示工作簿"), [&] { m_impl->sheets(); });
    showDocument(m_impl->doc);
}

void Workbook::close()
{
    // Also called by the destructor whenever m_impl exists.
    closeDocument(m_impl->doc);
}

void Workbook::release()
{
    if (OfficeProcess::headless())
        closeDocument(m_impl->doc);
    // Cleared on both paths, so isOpen() is false afterwards.
    m_impl->doc.clear();
}

bool Workbook::isOpen() const
{
    // False for a moved-from object and after release().
    return m_impl && m_impl->doc.is();
}

} // namespace qvr::office
