#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <vector>

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"

namespace qvr::data {
class Field;
} // namespace qvr::data

namespace qvr::widgets {

class RecordSelectionModel;

// One column of a grid: a field, its title and width in pixels (0: fitted to its title and contents).
struct GridColumn {
    QString fieldName;
    QString title;
    int width = 0; // pixels; 0 with no characters: fitted to the title and contents
    bool readOnly = false;
    int characters = 0; // when set, at least this many characters of the grid's own font, and the widest value
    bool fill = false; // takes the width the other columns leave
};

// A width in characters for columnsInCharacters: the column takes the width the others leave.
constexpr int kRemainingWidth = -1;
// A column grows to show its title and values whole, up to this many characters' width.
constexpr int kWidestFittedCharacters = 40;

// Width in pixels of n characters of the widget's font, as grids size their columns; 0 for none.
int characterWidth(const QWidget& widget, int characters);
// Columns titled with their field names, widths given in characters (0: fitted;
// kRemainingWidth: what the others leave).
std::vector<GridColumn> columnsInCharacters(std::initializer_list<std::pair<const char*, int>> shown,
                                            bool readOnly = false);

// The rows of a dataset as a table model; the row being inserted shows as an extra row.
// The model resets only when its shape changes (rows added or removed, columns, opening),
// so that an editor open in a cell survives the dataset entering and leaving edit.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The key behind a lookup cell (the value of its source key field).
    static constexpr int LookupKeyRole = Qt::UserRole + 1;

    explicit DataSetModel(QObject* parent = nullptr);
    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const { return m_source; }
    // Empty: the visible fields in their order, titled with their labels.
    void setColumns(std::vector<GridColumn> columns);
    const std::vector<GridColumn>& columns() const { return m_effective; }
    data::Field* fieldAt(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Writing the value a cell already holds changes nothing: the row stays as it is.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    bool editable = false;

private:
    void reset();
    void update();
    std::vector<GridColumn> effectiveColumns() const;
    bool writeCell(const QModelIndex& index, data::Field& field, const QVariant& value, int heldRole);
    data::DataSet* dataSet() const;

    QPointer<data::DataSource> m_source;
    std::vector<GridColumn> m_columns;
    std::vector<GridColumn> m_effective;
    int m_shownRows = 0;
    bool m_shownActive = false;
};

// A grid over a data source: the dataset's current record and the grid's current row are
// one, whatever moves either (keys, clicks, type-ahead, code); whole-row selection, optional
// multiple selection with Ctrl, optional editing with drop-down lists in lookup columns and
// text cells limited to their field's size, and cell-click and double-click events.
// Columns without a width fit their title and contents, a width in characters grows to the
// widest value; widths the user drags are kept for the life of the grid. A sortable grid
// orders its rows by the column whose title is clicked (again: the other way), and a row
// test hides rows: both in the dataset's own view, so rows, the current record and the
// selection stay one with what the user sees.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const { return m_model->dataSource(); }
    void setColumns(std::vector<GridColumn> columns);
    void setMultiSelect(bool multiSelect);
    void setGridEditable(bool editable);
    // Clicks on a column's title order the rows by it. Off until asked: some lists keep an
    // order of their own (numbered rows moved up and down).
    void setSortable(bool sortable);
    bool sortable() const { return m_sortable; }
    // Orders the rows by a column, as clicks on its title do; the selected rows stay selected.
    void orderByColumn(int column, Qt::SortOrder order);
    // Shows only the rows that pass the test (empty: all); the selected rows still shown stay
    // selected.
    void setRowTest(std::function<bool(const data::DataSet::RowValues&)> test);
    DataSetModel* dataModel() const { return m_model; }
    // The grid asks its layout for room to show every column whole (a short list beside a
    // wider one), not the few columns a bare table asks for.
    void setWidthForAllColumns(bool all);
    QSize minimumSizeHint() const override;

    // The selected rows (0-based, ascending) in a multiple selection.
    std::vector<int> selectedRowNumbers() const;
    void selectAllRows();
    void clearRowSelection();
    int selectedRowCount() const { return int(selectedRowNumbers().size()); }

    // Writes what an open cell editor holds into its row (which stays in edit), so that a
    // page asked whether it holds unsaved changes sees them.
    void commitCellEditor();

    // Asked before the record follows the user (keys, click, type-ahead) to another row;
    // false keeps the current row. Empty: always allowed.
    std::function<bool()> canLeaveRow;

signals:
    // Emitted once for each move of the current row to another row, whatever moved it (keys,
    // click, type-ahead), and for each further click on a cell of it: pages show what depends
    // on the row here. Errors of the receivers are shown in the error box.
    void currentRowEntered(int row, int column);
    // A double click on a cell of the current row (after it became current).
    void currentRowDoubleClicked(int row, int column);
    // The record followed the grid's current row to another row (by key, click or
    // type-ahead); not emitted when the dataset moved by itself.
    void currentRowChanged(int row);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The page's font reaches the grid when the page is placed in the main window: widths
    // in characters and fitted widths are measured again then.
    void changeEvent(QEvent* event) override;

private:
    bool enterRow(int row);
    int recordRow() const;
    void followDataSet();
    void sizeColumns();
    int fittedWidth(int column);
    int allColumnsWidth() const;
    void keepUserWidth(int column, int width);
    void changeViewKeepingSelection(const std::function<void(data::DataSet&)>& change);
    void showOrderInHeader();

    DataSetModel* m_model;
    RecordSelectionModel* m_selection;
    bool m_widthForAllColumns = false;
    bool m_following = false;
    bool m_pressing = false;
    bool m_clickPressed = false; // between a press on the cells and its release
    bool m_rowEnteredByPress = false; // the click that follows already emitted currentRowEntered
    bool m_userResizing = false;
    bool m_sortable = false;
    bool m_showingOrder = false; // the header's indicator set from the dataset, not clicked
    QHash<QString, int> m_userWidths; // by field name
    // What each column's fitted width was last measured from, and the width.
    struct FittedMeasure {
        std::vector<QVariant> values;
        QString title;
        int sortIndicator = 0; // 0: none; else the order + 1
        QFont font;
        QFont headerFont;
        int firstRowShown = 0;
        int viewportHeight = 0;
        bool shown = false;
        int width = -1;
        bool operator==(const FittedMeasure& other) const;
    };
    std::vector<FittedMeasure> m_fitted;
};

// The cell editors of an editable grid: drop-down lists in lookup columns, and text
// limited to the field's size.
class LookupDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit LookupDelegate(DataSetModel* model, QObject* parent = nullptr);
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    DataSetModel* m_model;
};

} // namespace qvr::widgets
