#include "db_grid.h"

#include "message_box.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"

#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>

namespace qvr::widgets {

using namespace qvr::data;

int characterWidth(const QWidget& widget, int characters)
{
    return characters * widget.fontMetrics().horizontalAdvance(QLatin1Char('0')) + 8;
}

std::vector<GridColumn> columnsInCharacters(const QWidget& widget, std::initializer_list<std::pair<const char*, int>> shown,
                                            bool readOnly)
{
    std::vector<GridColumn> columns;
    for (const auto& [name, width] : shown)
        columns.push_back({QString::fromUtf8(name), QString::fromUtf8(name), characterWidth(widget, width), readOnly});
    return columns;
}

// ---- model ---------------------------------------------------------------------------

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

DataSet* DataSetModel::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void DataSetModel::setDataSource(DataSource* source)
{
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::rowsChanged, this, &DataSetModel::reset);
        connect(source, &DataSource::stateChanged, this, &DataSetModel::reset);
        connect(source, &DataSource::dataSetChanged, this, &DataSetModel::reset);
        connect(source, &DataSource::fieldChanged, this, [this] {
            if (rowCount() > 0)
                emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        });
    }
    reset();
}

void DataSetModel::setColumns(std::vector<GridColumn> columns)
{
    m_columns = std::move(columns);
    reset();
}

void DataSetModel::reset()
{
    beginResetModel();
    m_effective = m_columns;
    const DataSet* ds = dataSet();
    if (m_effective.empty() && ds && ds->active()) {
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const Field& f = ds->field(i);
            if (f.visible)
                m_effective.push_back({f.fieldName(), f.displayLabel, f.displayWidth, f.readOnly});
        }
    }
    endResetModel();
}

Field* DataSetModel::fieldAt(int column) const
{
    const DataSet* ds = dataSet();
    if (!ds || !ds->active() || column < 0 || column >= int(m_effective.size()))
        return nullptr;
    return ds->findField(m_effective[size_t(column)].fieldName);
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    const DataSet* ds = dataSet();
    if (parent.isValid() || !ds || !ds->active())
        return 0;
    return ds->recordCount() + (ds->state() == DataSetState::Insert ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_effective.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    const DataSet* ds = dataSet();
    const Field* f = fieldAt(index.column());
    if (!ds || !f)
        return QVariant();
    QVariant value;
    if (ds->state() == DataSetState::Insert && index.row() == ds->recordCount())
        value = f->value(); // the row being inserted
    else
        value = ds->valueAt(index.row(), *f);
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate) : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    return value;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < int(m_effective.size())) {
        const GridColumn& c = m_effective[size_t(section)];
        return c.title.isEmpty() ? c.fieldName : c.title;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Field* f = fieldAt(index.column());
    if (editable && f && !f->readOnly && !m_effective[size_t(index.column())].readOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    DataSet* ds = dataSet();
    Field* f = fieldAt(index.column());
    if (role != Qt::EditRole || !ds || !f)
        return false;
    return runGuarded([&] {
        if (!(ds->state() == DataSetState::Insert && index.row() == ds->recordCount()))
            ds->setRecNo(index.row() + 1);
        if (!m_source->edit())
            return;
        f->setValue(value);
    });
}

// ---- grid ----------------------------------------------------------------------------

DBGrid::DBGrid(QWidget* parent) : QTableView(parent), m_model(new DataSetModel(this))
{
    setModel(m_model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setStretchLastSection(true);
    setItemDelegate(new LookupDelegate(m_model, this));
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        rowActivated(index);
        if (onCellClick)
            runGuarded([&] { onCellClick(index.row(), index.column()); });
    });
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        rowActivated(index);
        if (onDoubleClick)
            runGuarded([&] { onDoubleClick(index.row(), index.column()); });
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        for (int i = 0; i < int(m_model->columns().size()); ++i)
            if (m_model->columns()[size_t(i)].width > 0)
                setColumnWidth(i, m_model->columns()[size_t(i)].width);
        followDataSet();
    });
}

void DBGrid::setDataSource(DataSource* source)
{
    if (dataSource())
        disconnect(dataSource(), nullptr, this, nullptr);
    m_model->setDataSource(source);
    if (source)
        connect(source, &DataSource::scrolled, this, &DBGrid::followDataSet);
    followDataSet();
}

void DBGrid::setColumns(std::vector<GridColumn> columns)
{
    m_model->setColumns(std::move(columns));
}

void DBGrid::setMultiSelect(bool multiSelect)
{
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void DBGrid::setGridEditable(bool editable)
{
    m_model->editable = editable;
    setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

void DBGrid::rowActivated(const QModelIndex& index)
{
    DataSet* ds = dataSource() ? dataSource()->dataSet() : nullptr;
    if (!ds || !ds->active() || !index.isValid() || index.row() >= ds->recordCount())
        return;
    m_syncing = true;
    runGuarded([&] { ds->setRecNo(index.row() + 1); });
    m_syncing = false;
}

void DBGrid::followDataSet()
{
    if (m_syncing || selectionMode() == QAbstractItemView::ExtendedSelection)
        return;
    const DataSet* ds = dataSource() ? dataSource()->dataSet() : nullptr;
    if (!ds || !ds->active() || ds->recNo() < 1)
        return;
    const int row = ds->state() == DataSetState::Insert ? ds->recordCount() : ds->recNo() - 1;
    selectionModel()->select(m_model->index(row, 0),
                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    setCurrentIndex(m_model->index(row, std::max(0, currentIndex().column())));
}

std::vector<int> DBGrid::selectedRowNumbers() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void DBGrid::selectAllRows()
{
    selectAll();
}

void DBGrid::clearRowSelection()
{
    clearSelection();
}

// ---- lookup delegate -----------------------------------------------------------------

LookupDelegate::LookupDelegate(DataSetModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model) {}

QWidget* LookupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const Field* f = m_model->fieldAt(index.column());
    if (!f || !f->isLookup() || !f->lookup().dataSet)
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* box = new QComboBox(parent);
    const DataSet* list = f->lookup().dataSet;
    const Field* shown = list->findField(f->lookup().resultField);
    box->addItem(QString());
    for (int row = 0; shown && row < list->recordCount(); ++row)
        box->addItem(list->valueAt(row, *shown).toString());
    return box;
}

void LookupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setCurrentIndex(std::max(0, box->findText(index.data(Qt::EditRole).toString())));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void LookupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, box->currentText().isEmpty() ? QVariant() : QVariant(box->currentText()), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace qvr::widgets
