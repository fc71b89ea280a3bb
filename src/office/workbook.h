#pragma once

#include "office_process.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>

namespace qvr::office {

// A block of cells, 1-based and inclusive.
struct CellRange {
    int top = 1;
    int left = 1;
    int bottom = 1;
    int right = 1;
};

// Widths of a cell's borders in 1/100 mm, 0 when there is none.
struct CellBorders {
    int top = 0;
    int bottom = 0;
    int left = 0;
    int right = 0;
    int color = 0;
};

// The black lines of a block: each edge and the lines between its cells.
enum class Line { Leave, None, Thin, Thick };
struct BorderLines {
    Line top = Line::Leave;
    Line bottom = Line::Leave;
    Line left = Line::Leave;
    Line right = Line::Leave;
    Line horizontal = Line::Leave;
    Line vertical = Line::Leave;
};

// A spreadsheet in the shared LibreOffice process. Sheets are numbered from 1.
// Every call throws OfficeError on failure; the workbook is closed unsaved when
// the object goes away.
class Workbook {
public:
    // From a template (loaded as a new workbook), or blank for an empty path.
    static Workbook create(const QString& templatePath = QString());
    static Workbook open(const QString& path);

    Workbook(Workbook&&) noexcept;
    Workbook& operator=(Workbook&&) noexcept;
    ~Workbook();

    int sheetCount() const;
    QString sheetName(int sheet) const;
    // 0 when there is no sheet of that name.
    int sheetIndex(const QString& name) const;
    void renameSheet(int sheet, const QString& name);
    // Adds an empty sheet before the given one (at the end for 0); returns its number.
    int addSheet(const QString& name, int before = 0);
    void deleteSheet(int sheet);
    // Copies a sheet with its contents and formats before another; returns the copy's number.
    int copySheet(int sheet, int before, const QString& newName);

    QVariant cell(int sheet, int row, int column) const;
    // The cell as it is shown, in its number format.
    QString cellText(int sheet, int row, int column) const;
    void setCell(int sheet, int row, int column, const QVariant& value);
    // Writes the rows right and down from (row, column) in one call; short rows are padded.
    void fill(int sheet, int row, int column, const QList<QList<QVariant>>& rows);
    // Copies the formats (not the values) of one block onto another, repeating it to fill.
    // A caller that writes every cell of the target next may leave its values to be copied
    // over too (keepValues false): they are not read and put back.
    void copyFormats(int sheet, const CellRange& from, const CellRange& to, bool keepValues = true);
    // Rows grow to show wrapped text whole, as a spreadsheet does when values are typed in.
    void fitRowHeights(int sheet, int firstRow, int lastRow);
    // Each of these rows grows to show its wrapped text whole and is at least as tall as asked
    // (1/100 mm); the rows between them keep their heights. One pass over the rows for any
    // number of them: a call to the office per row and step costs more than the fitting.
    struct LeastHeight {
        int row;
        int height;
    };
    void fitRowHeightsAtLeast(int sheet, const QList<LeastHeight>& rows);
    // Columns as wide as their widest value and some room (1/100 mm): an Excel 97 file keeps
    // widths in coarser units, and a reader's fonts may set text a little wider.
    void fitColumnWidths(int sheet, int firstColumn, int lastColumn, int room = 300);
    // Numbers shown as percentages with one decimal ("66.7%").
    void setPercentFormat(int sheet, const CellRange& range);
    // The height of a row in 1/100 mm; setting one fixes it.
    int rowHeight(int sheet, int row) const;
    void setRowHeight(int sheet, int row, int height);
    void mergeAndCentre(int sheet, const CellRange& range);
    bool isMerged(int sheet, const CellRange& range) const;
    // Black borders: thick around the block, thin inside (unless inner is false), no diagonals.
    void setBorders(int sheet, const CellRange& range, bool inner = true);
    // The given lines only, and no diagonals.
    void setBorderLines(int sheet, const CellRange& range, const BorderLines& lines);
    CellBorders borders(int sheet, int row, int column) const;
    bool isBold(int sheet, int row, int column) const;
    // The width of a column in 1/100 mm and the font size of a cell in points.
    int columnWidth(int sheet, int column) const;
    double fontSize(int sheet, int row, int column) const;

    // Stores as Excel 97 (.xls) and makes that file the workbook's own: shown, its title is
    // the file's name and saving writes the file.
    void saveAs(const QString& path);
    // Where the workbook was last stored as its own file; empty when never.
    QString location() const;
    void show();
    void close();
    // Leaves the document open in the office for the user: this object lets go of it
    // without closing it. Without a display it is closed, as nobody could see it.
    void release();
    bool isOpen() const;

private:
    Workbook();
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace qvr::office
