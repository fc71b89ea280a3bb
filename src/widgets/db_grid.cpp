/*
 * Shows a dataset through a table model, a table view and a cell delegate, and keeps the view's
 * current row and the dataset's current record on the same row. DataSource signals reach
 * DataSetModel, which either resets or repaints its rows. Its modelReset and dataChanged signals
 * lead DBGrid to size its columns and move its highlight onto the record. A move the user makes
 * goes the other way: the RecordSelectionModel asks enterRow before the current row changes, and
 * enterRow moves the record. The m_following flag keeps each direction from starting the other
 * again.
 */
#include "db_grid.h"

#include "message_box.h"
#include "popup_editors.h"
#include "record_selection_model.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QStyle>

namespace qvr::widgets {

using namespace qvr::data;

int characterWidth(const QWidget& widget, int characters)
{
    if (characters <= 0)
        return 0;
    // The width of the digit zero stands for every character, plus 8 pixels of margin: with a
    // 7-pixel zero, 10 characters give 78.
    return characters * widget.fontMetrics().horizontalAdvance(QLatin1Char('0')) + 8;
}

std::vector<GridColumn> columnsInCharacters(std::initializer_list<std::pair<const char*, int>> shown, bool readOnly)
{
    std::vector<GridColumn> columns;
    for (const auto& [name, width] : shown) {
        const bool fill = width == kRemainingWidth;
        // The number in each pair goes into the characters member and the pixel width stays 0:
        // {"Name", 8} gives characters 8, while {"Note", kRemainingWidth} gives characters 0 and
        // fill set.
        columns.push_back({QString::fromUtf8(name), QString::fromUtf8(name), 0, readOnly, fill ? 0 : width, fill});
    }
    return columns;
}

// ---- model ---------------------------------------------------------------------------

DataSetModel::DataSetModel(QObject* parent) : QAbstractTableModel(parent)
{
}

DataSet* DataSetModel::dataSet() const
{
    // Null while no source is set, or once the source has been destroyed, because m_source is a
    // QPointer.
    return m_source ? m_source->dataSet() : nullptr;
}

void DataSetModel::setDataSource(DataSource* source)
{
    // Drops every connection from the old source to this model, including the fieldChanged lambda.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::rowsChanged, this, &DataSetModel::update);
        connect(source, &DataSource::stateChanged, this, &DataSetModel::update);
        connect(source, &DataSource::dataSetChanged, this, &DataSetModel::reset);
        // A field changes only in the row being edited (or inserted): the other rows stay.
        connect(source, &DataSource::fieldChanged, this, [this] {
            const DataSet* ds = dataSet();
            if (!ds || !ds->isEditing() || columnCount() == 0)
                return;
            // In Insert the new record is the extra row after the last record, at index
            // recordCount.
            const int row = ds->state() == DataSetState::Insert ? ds->recordCount() : ds->currentRow();
            if (row >= 0 && row < rowCount())
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
        });
    }
    // Runs with a null source too, so that a cleared grid shows no rows and no columns.
    reset();
}

void DataSetModel::setColumns(std::vector<GridColumn> columns)
{
    m_columns = std::move(columns);
    reset();
}

std::vector<GridColumn> DataSetModel::effectiveColumns() const
{
    // Columns that were set are returned even while the dataset is closed; only an empty set falls
    // back to the dataset's visible fields.
    std::vector<GridColumn> columns = m_columns;
    const DataSet* ds = dataSet();
    if (columns.empty() && ds && ds->active()) {
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const Field& f = ds->field(i);
            if (f.visible)
                columns.push_back({f.fieldName(), f.displayLabel, f.displayWidth, f.readOnly});
        }
    }
    return columns;
}

void DataSetModel::reset()
{
    beginResetModel();
    m_effective = effectiveColumns();
    endResetModel();
    // Saved after the reset so that update can tell a later change of shape from a change of
    // values alone.
    const DataSet* ds = dataSet();
    m_shownActive = ds && ds->active();
    m_shownRows = rowCount();
}

// A reset closes every open cell editor, and a dataset enters and leaves edit while an
// editor writes its value: repaint the rows when the shape stays.
void DataSetModel::update()
{
    const DataSet* ds = dataSet();
    const std::vector<GridColumn> columns = effectiveColumns();
    const bool sameColumns = std::equal(columns.begin(), columns.end(), m_effective.begin(), m_effective.end(),
                                        [](const GridColumn& a, const GridColumn& b) {
                                            return a.fieldName == b.fieldName && a.title == b.title
                                                && a.width == b.width && a.readOnly == b.readOnly
                                                && a.characters == b.characters && a.fill == b.fill;
                                        });
    // For example, entering Insert with 5 records makes rowCount 6 instead of 5, so the model
    // resets; a value edited in place keeps the shape and only repaints.
    if (!sameColumns || (ds && ds->active()) != m_shownActive || rowCount() != m_shownRows) {
        reset();
        return;
    }
    if (m_shownRows > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(m_shownRows - 1, columnCount() - 1));
}

Field* DataSetModel::fieldAt(int column) const
{
    const DataSet* ds = dataSet();
    // Null for a closed dataset, a column out of range, or a column whose field name the dataset
    // does not have.
    if (!ds || !ds->active() || column < 0 || column >= int(m_effective.size()))
        return nullptr;
    return ds->findField(m_effective[size_t(column)].fieldName);
}

int DataSetModel::rowCount(const QModelIndex& parent) const
{
    const DataSet* ds = dataSet();
    if (parent.isValid() || !ds || !ds->active())
        return 0;
    // Insert adds the new record as one more row: 10 records give 11 rows, and row 10 is the new
    // one.
    return ds->recordCount() + (ds->state() == DataSetState::Insert ? 1 : 0);
}

int DataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_effective.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != LookupKeyRole)
        return QVariant();
    const DataSet* ds = dataSet();
    const Field* f = fieldAt(index.column());
    if (!ds || !f)
        return QVariant();
    // A lookup cell shows the result field, but this role reads the key field behind it, which the
    // drop-down editor selects by.
    if (role == LookupKeyRole) {
        if (!f->isLookup())
            return QVariant();
        f = ds->findField(f->lookup().sourceKeyField);
        if (!f)
            return QVariant();
    }
    QVariant value;
    if (ds->state() == DataSetState::Insert && index.row() == ds->recordCount())
        value = f->value(); // the row being inserted
    else
        value = ds->valueAt(index.row(), *f);
    if (role == LookupKeyRole)
        return value;
    // Dates read as the date editors write them; a cell being edited keeps the stored form.
    const bool shown = role == Qt::DisplayRole;
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // A date-time at midnight counts as a plain date; the edit role gives ISO text so the
        // editor reads back the same value.
        if (dt.time() == QTime(0, 0))
            return shown ? dateText(dt.date()) : dt.date().toString(Qt::ISODate);
        return dt.toString(shown ? QStringLiteral("yyyy/MM/dd HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm"));
    }
    if (value.typeId() == QMetaType::QDate && shown)
        return dateText(value.toDate());
    return value;
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section < int(m_effective.size())) {
        const GridColumn& c = m_effective[size_t(section)];
        // An empty title falls back to the field name.
        return c.title.isEmpty() ? c.fieldName : c.title;
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Field* f = fieldAt(index.column());
    // A cell is editable only if the grid allows editing and neither the field nor the column is
    // read-only.
    if (editable && f && !f->readOnly && !m_effective[size_t(index.column())].readOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    DataSet* ds = dataSet();
    Field* f = fieldAt(index.column());
    if (!ds || !f || !index.isValid())
        return false;
    if (role == LookupKeyRole) {
        // A lookup choice is written to the key field behind the column, not to the shown field; a
        // non-lookup field refuses this role.
        Field* key = f->isLookup() ? ds->findField(f->lookup().sourceKeyField) : nullptr;
        return key && writeCell(index, *key, value, LookupKeyRole);
    }
    // Only the edit role writes; display and other roles return false.
    return role == Qt::EditRole && writeCell(index, *f, value, Qt::EditRole);
}

bool DataSetModel::writeCell(const QModelIndex& index, Field& field, const QVariant& value, int heldRole)
{
    // Compared as the cell shows it: an empty text is no value, dates as the editor reads them.
    auto shown
        = [](const QVariant& v) { return v.typeId() == QMetaType::QString && v.toString().isEmpty() ? QVariant() : v; };
    // An equal value returns true without calling edit, so an editor closing on an unchanged cell
    // does not put the row into edit.
    if (sameValue(shown(value), shown(data(index, heldRole))))
        return true;
    DataSet* ds = dataSet();
    return runGuarded([&] {
        const bool insertedRow = ds->state() == DataSetState::Insert && index.row() == ds->recordCount();
        // The new record is never moved away from; any other row is made current first, because
        // the field's value is the current record's.
        if (!insertedRow && index.row() != ds->currentRow())
            ds->setCurrentRow(index.row());
        // When the source refuses to edit, the value is not written.
        if (!m_source->edit())
            return;
        field.setValue(value);
    });
}

// ---- grid ----------------------------------------------------------------------------

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent), m_model(new DataSetModel(this)), m_selection(new RecordSelectionModel(m_model, this))
{
    // setModel creates a default selection model; it is swapped for the RecordSelectionModel and
    // deleted, since setSelectionModel leaves the old one alive.
    setModel(m_model);
    QItemSelectionModel* initial = selectionModel();
    setSelectionModel(m_selection);
    delete initial;
    // The selection model asks this hook before the current row changes, and a false answer keeps
    // the row where it was.
    m_selection->enterRow = [this](int row) { return enterRow(row); };
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells are read-only until setGridEditable turns the triggers on.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setStretchLastSection(true);
    // Presses on the header are watched to tell widths the user drags from widths the code sets.
    horizontalHeader()->viewport()->installEventFilter(this);
    // Section -1 hides the indicator until the dataset has an order to show.
    horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    connect(horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this](int column, Qt::SortOrder order) {
        // m_showingOrder is set while showOrderInHeader moves the indicator, so reflecting the
        // dataset's order does not order the rows again.
        if (m_sortable && !m_showingOrder)
            orderByColumn(column, order);
    });
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int column, int, int width) { keepUserWidth(column, width); });
    // The delegate is parented to the grid and reads fields through the same model.
    setItemDelegate(new LookupDelegate(m_model, this));
    // The record follows the current row as it changes; a click on a row the record could
    // not move to is no click on it, and a click that moved the row was handled on press.
    connect(this, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // The flag is cleared on every click, so it covers only the click that follows its own
        // press.
        const bool handled = std::exchange(m_rowEnteredByPress, false);
        if (!m_clickPressed && index.row() != currentIndex().row()) {
            // A click reported without a press moves the row as the press would have.
            setCurrentIndex(index);
            return;
        }
        // A click on the row that is already current emits the event again; one whose press just
        // entered the row does not emit it twice.
        if (!handled && index.row() == currentIndex().row())
            runGuarded([&] { emit currentRowEntered(index.row(), index.column()); });
    });
    connect(this, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!m_clickPressed && index.row() != currentIndex().row())
            setCurrentIndex(index);
        if (index.row() == currentIndex().row())
            runGuarded([&] { emit currentRowDoubleClicked(index.row(), index.column()); });
    });
    // A value written into a row may be wider than its column was.
    connect(m_model, &QAbstractItemModel::dataChanged, this, &DBGrid::sizeColumns);
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Columns are sized before the highlight moves, and the header indicator is restored
        // because a reset loses it.
        sizeColumns();
        followDataSet();
        showOrderInHeader();
    });
}

void DBGrid::setDataSource(DataSource* source)
{
    // Drops the grid's own connections to the old source; the model drops its own in
    // setDataSource.
    if (dataSource())
        disconnect(dataSource(), nullptr, this, nullptr);
    m_model->setDataSource(source);
    if (source) {
        // Connected after the model, so the model has its rows when the grid follows.
        connect(source, &DataSource::currentRowChanged, this, &DBGrid::followDataSet);
        connect(source, &DataSource::rowsChanged, this, &DBGrid::followDataSet);
        connect(source, &DataSource::stateChanged, this, &DBGrid::followDataSet);
    }
    // Puts the highlight on the new source's current record right away.
    followDataSet();
}

void DBGrid::setColumns(std::vector<GridColumn> columns)
{
    m_model->setColumns(std::move(columns));
}

void DBGrid::setMultiSelect(bool multiSelect)
{
    setSelectionMode(multiSelect ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // The selection model is told as well, so that single-row mode still selects only one row.
    m_selection->setSingleRow(!multiSelect);
}

void DBGrid::setGridEditable(bool editable)
{
    m_model->editable = editable;
    // With editing on, any trigger (click, double-click, typing) opens an editor.
    setEditTriggers(editable ? QAbstractItemView::AllEditTriggers : QAbstractItemView::NoEditTriggers);
}

void DBGrid::setSortable(bool sortable)
{
    m_sortable = sortable;
    // Header clicks and the indicator follow the same switch, and the indicator is then set from
    // the dataset's order.
    horizontalHeader()->setSectionsClickable(sortable);
    horizontalHeader()->setSortIndicatorShown(sortable);
    showOrderInHeader();
}

void DBGrid::orderByColumn(int column, Qt::SortOrder order)
{
    // A column out of range changes nothing, but the indicator is still reset from the dataset's
    // order.
    if (column >= 0 && column < int(m_model->columns().size())) {
        const QString fieldName = m_model->columns()[size_t(column)].fieldName;
        changeViewKeepingSelection([&](DataSet& ds) { ds.setDisplayOrder(fieldName, order == Qt::DescendingOrder); });
    }
    showOrderInHeader();
}

void DBGrid::setRowTest(std::function<bool(const DataSet::RowValues&)> test)
{
    changeViewKeepingSelection([&](DataSet& ds) { ds.setRowTest(std::move(test)); });
}

// Rows are selected by their place: the records selected before the change are selected
// again where they now are (a dataset that cannot leave the row being edited stays as it was).
void DBGrid::changeViewKeepingSelection(const std::function<void(DataSet&)>& change)
{
    // Without a dataset nothing changes.
    DataSet* ds = dataSource() ? dataSource()->dataSet() : nullptr;
    if (!ds)
        return;
    // Bookmarks are kept only in multiple selection; a single selection follows the record through
    // followDataSet.
    const bool several = selectionMode() == QAbstractItemView::ExtendedSelection;
    std::vector<Bookmark> selected;
    if (several && ds->active())
        for (int row : selectedRowNumbers())
            selected.push_back(ds->bookmarkAt(row));
    // A change that failed leaves the selection as it was.
    if (!runGuarded([&] { change(*ds); }) || !several)
        return;
    QItemSelection selection;
    for (const Bookmark bookmark : selected)
        if (const int row = ds->rowOfBookmark(bookmark); row >= 0)
            selection.select(m_model->index(row, 0), m_model->index(row, m_model->columnCount() - 1));
    // Records the change has hidden have no row, so they drop out of the selection.
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DBGrid::showOrderInHeader()
{
    const DataSet* ds = dataSource() ? dataSource()->dataSet() : nullptr;
    const QString field = ds ? ds->displayOrderField() : QString();
    int column = -1;
    // The dataset's order field is matched to a column without regard to case; if none matches,
    // column stays -1 and the indicator is hidden.
    for (int i = 0; i < int(m_model->columns().size()) && !field.isEmpty(); ++i)
        if (m_model->columns()[size_t(i)].fieldName.compare(field, Qt::CaseInsensitive) == 0)
            column = i;
    // Restored to false when the function returns, even if setting the indicator emits
    // sortIndicatorChanged.
    const QScopedValueRollback showing(m_showingOrder, true);
    horizontalHeader()->setSortIndicator(column,
                                         ds && ds->displayOrderDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

int DBGrid::recordRow() const
{
    const DataSet* ds = dataSource() ? dataSource()->dataSet() : nullptr;
    if (!ds || !ds->active())
        return -1;
    // While inserting, the record is the extra row after the stored ones.
    return ds->state() == DataSetState::Insert ? ds->recordCount() : ds->currentRow();
}

// Asked before the current row changes: moves the record there, posting the row being
// left. Returns false, with the highlight back on the record, when the record stays.
bool DBGrid::enterRow(int row)
{
    DataSet* ds = dataSource() ? dataSource()->dataSet() : nullptr;
    // Moves made while the grid follows the dataset, and moves onto the record's own row, are
    // always allowed.
    if (m_following || !ds || !ds->active() || row == recordRow())
        return true;
    if (canLeaveRow) {
        bool mayLeave = false;
        // A canLeaveRow that throws counts as a refusal, since mayLeave stays false.
        runGuarded([&] { mayLeave = canLeaveRow(); });
        if (!mayLeave) {
            // Puts the highlight back on the record's row before refusing.
            followDataSet();
            return false;
        }
    }
    // What the cell editor holds belongs to the row being left; written there, and the
    // editor closed while it is still this view's, before the row is posted.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
    bool moved = false;
    {
        const QScopedValueRollback following(m_following, true);
        // The move counts only if the row is a stored record, setCurrentRow succeeds and the
        // dataset is on that row afterwards; with 5 records in Insert, row 5 is the new record and
        // fails the first test.
        moved = row < ds->recordCount() && runGuarded([&] { ds->setCurrentRow(row); }) && recordRow() == row;
    }
    // On failure the highlight goes back to wherever the dataset now is.
    if (!moved)
        followDataSet();
    return moved;
}

void DBGrid::commitCellEditor()
{
    // The editor stays open; only its value is written.
    if (QWidget* editor = indexWidget(currentIndex()))
        commitData(editor);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    // Reports only a row change the record has already followed; changes made by followDataSet,
    // and those enterRow refused, are skipped.
    if (m_following || !current.isValid() || current.row() == previous.row() || current.row() != recordRow())
        return;
    // Set while a press is being handled, so the clicked signal that follows this press does not
    // emit currentRowEntered a second time.
    m_rowEnteredByPress = m_pressing;
    emit currentRowChanged(current.row());
    runGuarded([&] { emit currentRowEntered(current.row(), current.column()); });
}

// Rows are what the grid shows: Home and End go to the first and last row.
QModelIndex DBGrid::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    if (cursorAction == MoveHome || cursorAction == MoveEnd) {
        // On an empty model End gives row -1, an invalid index, so the cursor stays; a grid
        // without a current cell uses column 0.
        const int row = cursorAction == MoveHome ? 0 : m_model->rowCount() - 1;
        return m_model->index(row, std::max(0, currentIndex().column()));
    }
    return QTableView::moveCursor(cursorAction, modifiers);
}

void DBGrid::mousePressEvent(QMouseEvent* event)
{
    m_rowEnteredByPress = false;
    m_clickPressed = true;
    // m_pressing is true only while the base handler runs, which is where a press changes the
    // current row.
    const QScopedValueRollback pressing(m_pressing, true);
    QTableView::mousePressEvent(event);
}

void DBGrid::mouseReleaseEvent(QMouseEvent* event)
{
    QTableView::mouseReleaseEvent(event);
    m_clickPressed = false;
    m_rowEnteredByPress = false;
}

void DBGrid::followDataSet()
{
    if (m_following)
        return;
    const int row = recordRow();
    // Nothing to follow when the dataset is closed or the model does not hold the row yet.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const QScopedValueRollback following(m_following, true);
    const QModelIndex target = m_model->index(row, std::max(0, currentIndex().column()));
    if (selectionMode() == QAbstractItemView::ExtendedSelection)
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::NoUpdate);
    else
        selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Widths the user drags are kept by field name, so that they outlive resets and reopens.
bool DBGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == horizontalHeader()->viewport()) {
        // A double-click counts as well, since a double-click on a section edge resizes it too.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            m_userResizing = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            m_userResizing = false;
    }
    return QTableView::eventFilter(watched, event);
}

void DBGrid::keepUserWidth(int column, int width)
{
    // Only widths dragged by the user are kept, and never those of a fill column, which stretches.
    if (m_userResizing && column >= 0 && column < int(m_model->columns().size())
        && !m_model->columns()[size_t(column)].fill)
        m_userWidths.insert(m_model->columns()[size_t(column)].fieldName, width);
}

void DBGrid::changeEvent(QEvent* event)
{
    QTableView::changeEvent(event);
    // Widths in characters depend on the font, so every column is sized again.
    if (event->type() == QEvent::FontChange)
        sizeColumns();
}

void DBGrid::sizeColumns()
{
    // Widths set here must not be taken for the user's, whatever the header reports.
    const QScopedValueRollback notByUser(m_userResizing, false);
    const std::vector<GridColumn>& columns = m_model->columns();
    QHeaderView* header = horizontalHeader();
    const bool filling = std::any_of(columns.begin(), columns.end(), [](const GridColumn& c) { return c.fill; });
    // A fill column takes the spare width, so the last section stretches only when no column
    // fills.
    header->setStretchLastSection(!filling);
    // A width given is the least a column gets: its title and values are shown whole, up to a
    // limit that keeps a long text from pushing the other columns out of view.
    const int widest = characterWidth(*this, kWidestFittedCharacters);
    for (int i = 0; i < int(columns.size()); ++i) {
        const GridColumn& c = columns[size_t(i)];
        header->setSectionResizeMode(i, c.fill ? QHeaderView::Stretch : QHeaderView::Interactive);
        if (c.fill)
            continue;
        if (const auto kept = m_userWidths.constFind(c.fieldName); kept != m_userWidths.constEnd()) {
            setColumnWidth(i, *kept);
            continue;
        }
        const int fitted = fittedWidth(i);
        // A whole identity number or name, however wide its characters.
        const int least = std::max(characterWidth(*this, c.characters), c.width);
        // With a 7-pixel zero, widest is 288: a column of 10 characters (least 78) whose contents
        // fit 400 gets 288; contents of 50 get 78; a least above 288 is never cut.
        setColumnWidth(i, std::max(least, std::min(fitted, std::max(least, widest))));
    }
    if (m_widthForAllColumns)
        updateGeometry();
}

bool DBGrid::FittedMeasure::operator==(const FittedMeasure& other) const
{
    // Types are compared too, so that an int and a string showing the same digits count as
    // different values; the cached width is not compared.
    return std::equal(values.begin(), values.end(), other.values.begin(), other.values.end(),
                      [](const QVariant& a, const QVariant& b) { return a.metaType() == b.metaType() && a == b; })
        && title == other.title && sortIndicator == other.sortIndicator && font == other.font
        && headerFont == other.headerFont && firstRowShown == other.firstRowShown
        && viewportHeight == other.viewportHeight && shown == other.shown;
}

// Measuring a column lays out the text of its every cell: measured again only when what it
// is measured from changed (the values and title shown, the fonts, the rows in view).
int DBGrid::fittedWidth(int column)
{
    const auto measure
        = [&] { return std::max(sizeHintForColumn(column), horizontalHeader()->sectionSizeHint(column)); };
    // Qt measures a long list by a part of its rows: such a list is measured as before.
    const int rows = m_model->rowCount();
    const int precision = horizontalHeader()->resizeContentsPrecision();
    // Beyond the header's precision the list is measured each time and not cached.
    if (precision >= 0 && rows > precision)
        return measure();
    FittedMeasure key;
    for (int row = 0; row < rows; ++row) {
        const QModelIndex index = m_model->index(row, column);
        if (indexWidget(index))
            return measure(); // an open cell editor is measured by its own size
        key.values.push_back(index.data(Qt::DisplayRole));
    }
    const QHeaderView* header = horizontalHeader();
    key.title = m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
    // The indicator takes room in the title, so its order is part of the key: 0 when absent,
    // otherwise the order plus 1.
    key.sortIndicator = header->isSortIndicatorShown() && header->sortIndicatorSection() == column
        ? int(header->sortIndicatorOrder()) + 1
        : 0;
    key.font = font();
    key.headerFont = header->font();
    // The measure depends on which rows are in view, so scrolling or resizing measures again.
    key.firstRowShown = verticalHeader()->visualIndexAt(0);
    key.viewportHeight = viewport()->height();
    key.shown = isVisible();
    // The cache grows as columns are measured, one entry for each column index.
    if (size_t(column) >= m_fitted.size())
        m_fitted.resize(size_t(column) + 1);
    FittedMeasure& known = m_fitted[size_t(column)];
    // A width of -1 means the column has not been measured yet.
    if (known.width < 0 || !(known == key)) {
        key.width = measure();
        known = std::move(key);
    }
    return known.width;
}

void DBGrid::setWidthForAllColumns(bool all)
{
    m_widthForAllColumns = all;
    // Takes effect when the layout next asks for the size hint.
    updateGeometry();
}

int DBGrid::allColumnsWidth() const
{
    // Frame on both sides, the row header and a vertical scroll bar, plus every column's current
    // width.
    int width = 2 * frameWidth() + verticalHeader()->sizeHint().width()
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int i = 0; i < horizontalHeader()->count(); ++i)
        width += columnWidth(i);
    return width;
}

QSize DBGrid::minimumSizeHint() const
{
    const QSize bare = QTableView::minimumSizeHint();
    // The height is always the bare table's.
    return m_widthForAllColumns ? QSize(std::max(bare.width(), allColumnsWidth()), bare.height()) : bare;
}

std::vector<int> DBGrid::selectedRowNumbers() const
{
    std::vector<int> rows;
    // selectedRows lists only rows whose every column is selected, which holds with whole-row
    // selection.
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

// ---- cell editors --------------------------------------------------------------------

LookupDelegate::LookupDelegate(DataSetModel* model, QObject* parent) : QStyledItemDelegate(parent), m_model(model)
{
}

QWidget* LookupDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                      const QModelIndex& index) const
{
    const Field* f = m_model->fieldAt(index.column());
    // Fields that are not lookups, or that have no list dataset, get the default editor.
    if (!f || !f->isLookup() || !f->lookup().dataSet) {
        QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
        // A text field with a size caps how many characters the line editor takes.
        if (auto* line = qobject_cast<QLineEdit*>(editor); line && f && isTextKind(f->kind()) && f->size() > 0)
            line->setMaxLength(f->size());
        return editor;
    }
    // Each choice carries its key: two rows of one name stay two choices.
    auto* box = new QComboBox(parent);
    const DataSet* list = f->lookup().dataSet;
    const Field* shown = list->findField(f->lookup().resultField);
    const Field* key = list->findField(f->lookup().keyField);
    // The first item has no data: choosing it writes an invalid value, which clears the key.
    box->addItem(QString());
    // If the list lacks the result or key field, only the empty choice is offered.
    for (int row = 0; shown && key && row < list->recordCount(); ++row)
        box->addItem(list->valueAt(row, *shown).toString(), list->valueAt(row, *key));
    return box;
}

void LookupDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        const QVariant key = index.data(DataSetModel::LookupKeyRole);
        int chosen = 0;
        // The search starts after the empty choice; a null key, or a key found in no row, selects
        // the empty choice.
        for (int i = 1; i < box->count() && !key.isNull(); ++i)
            if (sameValue(box->itemData(i), key)) {
                chosen = i;
                break;
            }
        box->setCurrentIndex(chosen);
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void LookupDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // The key is written through LookupKeyRole, so that setData writes it to the source key
        // field.
        model->setData(index, box->currentData(), DataSetModel::LookupKeyRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

} // namespace qvr::widgets
