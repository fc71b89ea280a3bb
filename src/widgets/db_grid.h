#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTableView>
#include <functional>
#include <vector>

#include "data/engine/data_source.h"

namespace qvr::data {
class DataSet;
class Field;
} // namespace qvr::data

namespace qvr::widgets {

// One column of a grid: a field, its title and width in pixels (0: from the field).
struct GridColumn {
    QString fieldName;
    QString title;
    int width = 0;
    bool readOnly = false;
};

// Width in pixels of n characters of the widget's font, as grids size their columns.
int characterWidth(const QWidget& widget, int characters);
// Columns titled with their field names, widths given in characters.
std::vector<GridColumn> columnsInCharacters(const QWidget& widget, std::initializer_list<std::pair<const char*, int>> shown,
                                            bool readOnly = false);

// The rows of a dataset as a table model; the row being inserted shows as an extra row.
class DataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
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
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    bool editable = false;

private:
    void reset();
    data::DataSet* dataSet() const;

    QPointer<data::DataSource> m_source;
    std::vector<GridColumn> m_columns;
    std::vector<GridColumn> m_effective;
};

// A grid over a data source: whole-row selection that follows the dataset's current row,
// optional multiple selection with Ctrl, optional editing with drop-down lists in lookup
// columns, and cell-click and double-click events.
class DBGrid : public QTableView {
    Q_OBJECT
public:
    explicit DBGrid(QWidget* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const { return m_model->dataSource(); }
    void setColumns(std::vector<GridColumn> columns);
    void setMultiSelect(bool multiSelect);
    void setGridEditable(bool editable);
    DataSetModel* dataModel() const { return m_model; }

    // The selected rows (0-based, ascending) in a multiple selection.
    std::vector<int> selectedRowNumbers() const;
    void selectAllRows();
    void clearRowSelection();
    int selectedRowCount() const { return int(selectedRowNumbers().size()); }

    std::function<void(int row, int column)> onCellClick;
    std::function<void(int row, int column)> onDoubleClick;

private:
    void followDataSet();
    void rowActivated(const QModelIndex& index);

    DataSetModel* m_model;
    bool m_syncing = false;
};

// Drop-down lists for the lookup columns of an editable grid.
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
