/*
 * Holds a table of Records in memory and shows them through m_view, the filtered and sorted list
 * the cursor moves in. open and refresh take rows from loadRows; submit and removeCurrentRow pass
 * each change to writeInsert, writeUpdate and writeDelete before the in-memory rows change. Edits
 * go to m_buffer, a copy of the current row or a new row, which submit writes and revert drops.
 * Moving, filtering, sorting and searching first call finishEditing. Row changes clear the cached
 * lookup indexes.
 */
#include "dataset.h"

#include "collation.h"
#include "engine_error.h"
#include "filter_expression.h"

#include <algorithm>
#include <cstdlib>

namespace qvr::data {

namespace {

// A whole number that compares as itself through a double, as sameValue compares numbers.
bool wholeNumber(const QVariant& value)
{
    // 2^53 is the largest magnitude up to which every integer converts to double exactly; 2^53 + 1
    // is not counted as whole.
    constexpr qint64 exact = qint64(1) << 53;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
        return std::abs(value.toLongLong()) <= exact;
    case QMetaType::ULongLong:
        return value.toULongLong() <= quint64(exact);
    default:
        return false;
    }
}

// Orders values for index fields: Null first, numbers as numbers, the rest as text.
int compareForOrder(const QVariant& a, const QVariant& b)
{
    // Index order: Null first, numbers by value when neither side is a string, date-times by time,
    // the rest by QString::compare, which orders by code unit rather than by pinyin.
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    bool okA = false;
    bool okB = false;
    const double x = a.toDouble(&okA);
    const double y = b.toDouble(&okB);
    if (okA && okB && a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString)
        return x < y ? -1 : x > y ? 1 : 0;
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() < b.toDateTime() ? -1 : a.toDateTime() > b.toDateTime() ? 1 : 0;
    return a.toString().compare(b.toString());
}

void fire(const DataSetEvent& event, DataSet& dataSet)
{
    // An unset event hook is simply skipped.
    if (event)
        event(dataSet);
}

} // namespace

// The lambda clears every cached lookup index whenever rowsChanged is emitted, in whatever way the
// rows changed.
DataSet::DataSet(QObject* parent) : QObject(parent)
{
    // Every change of the rows is told by this signal; the indexes go with it at the latest.
    connect(this, &DataSet::rowsChanged, this, [this] { m_lookupIndexes.clear(); });
}

DataSet::~DataSet() = default;

// ---- opening and closing -------------------------------------------------------------

void DataSet::open()
{
    // Opening an open dataset is a no-op, and beforeOpen does not fire.
    if (active())
        return;
    fire(beforeOpen, *this);
    std::vector<ColumnDefinition> columns;
    std::vector<std::unique_ptr<Record>> rows;
    loadRows(columns, rows);

    // Keep the Field objects (and their settings) of columns that are still there. A lookup
    // field defined under a column's name takes that column's place.
    std::vector<std::unique_ptr<Field>> fields;
    // A column gets no Field when a lookup field of the same name (case ignored) exists, yet later
    // fields keep m_index equal to their column position i. Old data fields whose columns are gone
    // are dropped when m_fields is replaced.
    for (size_t i = 0; i < columns.size(); ++i) {
        const bool shadowed = std::any_of(m_fields.begin(), m_fields.end(), [&](const auto& f) {
            return f && f->isLookup() && f->fieldName().compare(columns[i].name, Qt::CaseInsensitive) == 0;
        });
        if (shadowed)
            continue;
        std::unique_ptr<Field> field;
        for (auto& old : m_fields) {
            if (old && !old->isLookup() && old->fieldName().compare(columns[i].name, Qt::CaseInsensitive) == 0) {
                field = std::move(old);
                break;
            }
        }
        // A data field from an earlier open keeps its settings, such as required and onChange;
        // only its type, size, index and origin are refreshed.
        if (!field)
            field = std::make_unique<Field>(*this, columns[i].name);
        field->m_kind = columns[i].type.kind;
        field->m_size = columns[i].type.size;
        field->m_index = int(i);
        field->m_originTable = columns[i].originTable;
        field->m_originColumn = columns[i].originColumn;
        fields.push_back(std::move(field));
    }
    // Counts every loaded column, shadowed ones included, and sets the width of new records' value
    // vectors.
    m_dataFieldCount = int(columns.size());
    // Lookup fields always come after the data fields.
    for (auto& old : m_fields)
        if (old && old->isLookup())
            fields.push_back(std::move(old));
    m_fields = std::move(fields);

    m_records = std::move(rows);
    for (auto& record : m_records) {
        record->id = m_nextId++;
        record->order = m_nextOrder++;
        // A record loaded without lazy flags gets one false flag per value, so recordValue can
        // index lazy[column].
        if (record->lazy.size() != record->values.size())
            record->lazy.assign(record->values.size(), false);
    }
    m_state = DataSetState::Browse;
    m_buffer.reset();
    m_modified = false;
    rebuildView(nullptr);
    // The cursor starts on the first shown row, or -1 when none is shown.
    setCursor(m_view.empty() ? -1 : 0, false);
    m_atStart = true;
    m_atEnd = m_view.empty();
    emit stateChanged();
    emit rowsChanged();
    emit opened();
    emit currentRowChanged();
}

void DataSet::close()
{
    if (!active())
        return;
    fire(beforeClose, *this);
    m_state = DataSetState::Inactive;
    m_buffer.reset();
    m_modified = false;
    m_view.clear();
    m_records.clear();
    m_lookupIndexes.clear();
    m_hiddenByRowTest = 0;
    m_cursor = -1;
    m_atEnd = m_atStart = true;
    // afterClose runs after the rows are gone and before stateChanged, so listeners see the
    // subclass already cleaned up.
    afterClose();
    emit stateChanged();
    emit rowsChanged();
}

void DataSet::refresh()
{
    checkActive();
    finishEditing();
    const int row = currentRow();
    std::vector<ColumnDefinition> columns;
    std::vector<std::unique_ptr<Record>> rows;
    const Record* current = currentRecord();
    // The current row's values are copied before loadRows, because the old Record objects are
    // freed when m_records is replaced.
    const std::vector<QVariant> currentValues = current ? current->values : std::vector<QVariant>();
    loadRows(columns, rows);
    m_records = std::move(rows);
    for (auto& record : m_records) {
        record->id = m_nextId++;
        record->order = m_nextOrder++;
        if (record->lazy.size() != record->values.size())
            record->lazy.assign(record->values.size(), false);
    }
    rebuildView(nullptr);
    // Stay on the same row: found by its key when the first field identifies it, else by position.
    int index = -1;
    // The first row whose first value equals the old row's first value is chosen. When none
    // matches, the old position is clamped: row 7 of a view that now has 5 rows becomes row 4.
    if (!currentValues.empty() && !m_view.empty()) {
        for (size_t i = 0; i < m_view.size() && index < 0; ++i)
            if (sameValue(m_view[i]->values[0], currentValues[0]))
                index = int(i);
    }
    if (index < 0 && !m_view.empty())
        index = std::clamp(row, 0, int(m_view.size()) - 1);
    setCursor(index, false);
    m_atEnd = m_atStart = m_view.empty();
    emit rowsChanged();
    emit currentRowChanged();
}

void DataSet::checkActive() const
{
    if (!active())
        throw DataError(QStringLiteral("数据集未打开，无法执行此操作"));
}

// ---- navigation ----------------------------------------------------------------------

void DataSet::setCursor(int index, bool notify)
{
    const int old = m_cursor;
    m_cursor = index;
    // currentRowChanged is emitted only when notify is set and the index actually changes.
    if (notify && old != index) {
        emit currentRowChanged();
    }
}

void DataSet::first()
{
    checkActive();
    finishEditing();
    setCursor(m_view.empty() ? -1 : 0, true);
    m_atStart = true;
    m_atEnd = m_view.empty();
}

void DataSet::last()
{
    checkActive();
    finishEditing();
    setCursor(int(m_view.size()) - 1, true);
    m_atEnd = true;
    m_atStart = m_view.empty();
}

void DataSet::next()
{
    checkActive();
    finishEditing();
    // On the last row the cursor stays put and only m_atEnd is set, so a loop over next() ends on
    // the last row with m_atEnd true.
    if (m_cursor + 1 < int(m_view.size())) {
        setCursor(m_cursor + 1, true);
        m_atStart = m_atEnd = false;
    } else {
        m_atEnd = true;
    }
}

void DataSet::previous()
{
    checkActive();
    finishEditing();
    // Likewise previous() on the first row only sets m_atStart.
    if (m_cursor > 0) {
        setCursor(m_cursor - 1, true);
        m_atStart = m_atEnd = false;
    } else {
        m_atStart = true;
    }
}

void DataSet::setCurrentRow(int row)
{
    checkActive();
    finishEditing();
    // A row outside the view is ignored silently; any open edit has still been finished.
    if (row < 0 || row >= int(m_view.size()))
        return;
    setCursor(row, true);
    m_atStart = m_atEnd = false;
}

Record* DataSet::currentRecord() const
{
    // Null while the cursor is -1, or after the view shrank below it.
    if (m_cursor < 0 || m_cursor >= int(m_view.size()))
        return nullptr;
    return m_view[size_t(m_cursor)];
}

// ---- fields --------------------------------------------------------------------------

Field* DataSet::findField(const QString& name) const
{
    for (const auto& field : m_fields)
        if (field->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    return nullptr;
}

Field& DataSet::field(const QString& name) const
{
    Field* field = findField(name);
    if (!field)
        throw DataError(QStringLiteral("找不到字段“%1”").arg(name));
    return *field;
}

QStringList DataSet::fieldNames() const
{
    QStringList names;
    for (const auto& field : m_fields)
        names << field->fieldName();
    return names;
}

Field& DataSet::addLookupField(const QString& name, const LookupDefinition& lookup, int size)
{
    // A second definition under the same lookup name updates the existing field in place. A
    // same-named data field is not replaced; a second field is appended.
    if (Field* existing = findField(name); existing && existing->isLookup()) {
        existing->m_lookup = lookup;
        existing->m_size = size;
        return *existing;
    }
    auto field = std::make_unique<Field>(*this, name);
    field->m_kind = FieldKind::Lookup;
    field->m_size = size;
    field->m_lookup = lookup;
    m_fields.push_back(std::move(field));
    return *m_fields.back();
}

QVariant DataSet::recordValue(const Record& record, const Field& field) const
{
    // A lookup value is the result field of the first row in the lookup dataset whose key field
    // equals this record's source key; it is never stored in the record.
    if (field.isLookup()) {
        const LookupDefinition& l = field.lookup();
        const Field* key = findField(l.sourceKeyField);
        if (!key || !l.dataSet)
            return QVariant();
        const QVariant keyValue = recordValue(record, *key);
        // A null key finds nothing, with no search made.
        if (keyValue.isNull())
            return QVariant();
        return l.dataSet->lookupValue(l.keyField, keyValue, l.resultField);
    }
    const size_t column = size_t(field.index());
    if (column >= record.values.size())
        return QVariant();
    // A lazy column is fetched on first read through fetchLazyValue.
    if (record.lazy[column]) {
        Record* current = currentRecord();
        if (&record == m_buffer.get() && m_state == DataSetState::Edit && current && current->lazy[column]) {
            // Fetch once into the row itself, so that the edit does not count it as changed.
            resolveLazy(*current, int(column));
            m_buffer->values[column] = current->values[column];
            m_buffer->lazy[column] = false;
        } else {
            // Rows and a buffer in Insert state resolve their own copy; const_cast is needed
            // because reading is const but fills the value.
            resolveLazy(const_cast<Record&>(record), int(column));
        }
    }
    return record.values[column];
}

void DataSet::resolveLazy(Record& record, int column) const
{
    if (!record.lazy[size_t(column)])
        return;
    const size_t at = size_t(column);
    record.values[at] = fetchLazyValue(record, column);
    record.lazy[at] = false;
    // When the loaded copy in original still waited on the same value, it gets the fetched value
    // too, so a later comparison does not see the fetch as a change.
    if (at < record.originalLazy.size() && record.originalLazy[at]) {
        record.original[at] = record.values[at];
        record.originalLazy[at] = false;
    }
}

QVariant DataSet::fetchLazyValue(const Record&, int) const
{
    return QVariant();
}

QVariant DataSet::valueAt(int row, const Field& field) const
{
    if (row < 0 || row >= int(m_view.size()))
        return QVariant();
    // Only in Edit is the buffer the cursor row's value; an Insert buffer is not a view row, so
    // rows keep their stored values then.
    if (row == m_cursor && m_buffer && m_state == DataSetState::Edit)
        return recordValue(*m_buffer, field);
    return recordValue(*m_view[size_t(row)], field);
}

QVariant DataSet::currentValue(const Field& field) const
{
    // Whenever a buffer exists, in Insert or Edit, this returns the buffer's value, unsaved
    // changes included.
    if (m_buffer)
        return recordValue(*m_buffer, field);
    const Record* record = currentRecord();
    return record ? recordValue(*record, field) : QVariant();
}

QVariant DataSet::previousValue(const Field& field) const
{
    // In Edit this is the stored row before the changes; in Browse it is the current row; in
    // Insert it is null.
    const Record* record = m_state == DataSetState::Edit ? currentRecord() : nullptr;
    if (!record && m_state == DataSetState::Browse)
        record = currentRecord();
    return record ? recordValue(*record, field) : QVariant();
}

void DataSet::setFieldValue(Field& field, const QVariant& value)
{
    if (!isEditing() || !m_buffer)
        throw DataError(QStringLiteral("数据集不在编辑状态，无法修改字段“%1”").arg(field.fieldName()));
    if (field.isLookup()) {
        // Choosing a shown value sets the key field to the matching row's key.
        const LookupDefinition& l = field.lookup();
        Field& key = this->field(l.sourceKeyField);
        // The reverse lookup finds the lookup row whose result field equals the chosen value and
        // writes its key into the source key field. A value with no match, or a null one, clears
        // the key.
        key.setValue(value.isNull() || !l.dataSet ? QVariant()
                                                  : l.dataSet->lookupValue(l.resultField, value, l.keyField));
        return;
    }
    const size_t column = size_t(field.index());
    // The value is converted to the field's type first; a set value is never lazy, so the buffer
    // keeps it even if the column was lazy.
    m_buffer->values[column] = field.convert(value);
    m_buffer->lazy[column] = false;
    m_modified = true;
    if (field.onChange)
        field.onChange(field);
    emit fieldChanged(&field);
}

// ---- editing -------------------------------------------------------------------------

std::unique_ptr<Record> DataSet::newRecord() const
{
    auto record = std::make_unique<Record>();
    // Only data fields get a slot; lookup fields are computed, not stored.
    record->values.assign(size_t(m_dataFieldCount), QVariant());
    record->lazy.assign(size_t(m_dataFieldCount), false);
    return record;
}

void DataSet::beginInsert(bool atEnd)
{
    checkActive();
    // A pending edit is submitted or dropped before the new buffer replaces it.
    finishEditing();
    fire(beforeInsert, *this);
    m_buffer = newRecord();
    m_insertAtEnd = atEnd;
    m_state = DataSetState::Insert;
    m_modified = false;
    emit stateChanged();
    emit insertStarted();
}

void DataSet::append()
{
    beginInsert(true);
}

void DataSet::insert()
{
    beginInsert(false);
}

void DataSet::edit()
{
    checkActive();
    if (isEditing())
        return;
    // Editing an empty view starts an append instead, so an editor bound to an empty dataset can
    // still take input.
    if (m_view.empty()) {
        append();
        return;
    }
    fire(beforeEdit, *this);
    Record* current = currentRecord();
    // The buffer is a full copy of the row, id included, so submit can write it back over the row.
    m_buffer = std::make_unique<Record>(*current);
    m_state = DataSetState::Edit;
    m_modified = false;
    emit stateChanged();
    emit editStarted();
}

void DataSet::checkRequired() const
{
    for (const auto& field : m_fields) {
        if (!field->required || field->isLookup())
            continue;
        const QVariant v = recordValue(*m_buffer, *field);
        // Null, invalid and all-blank strings count as missing; the message names the display
        // label when there is one.
        if (v.isNull() || !v.isValid() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()))
            throw DataError(QStringLiteral("字段“%1”必须有值")
                                .arg(field->displayLabel.isEmpty() ? field->fieldName() : field->displayLabel));
    }
}

void DataSet::submit()
{
    checkActive();
    if (!isEditing())
        return;
    // Bound editors get the chance to push their text into the buffer before the hooks and the
    // checks run.
    emit updateRecordRequested();
    fire(beforeSubmit, *this);
    checkRequired();
    if (m_state == DataSetState::Insert) {
        auto record = std::make_unique<Record>(*m_buffer);
        record->id = m_nextId++;
        record->order = m_nextOrder++;
        // The write comes before the record joins m_records. If writeInsert throws, the rows are
        // unchanged and the dataset stays in Insert with its buffer.
        writeInsert(*record);
        Record* inserted = record.get();
        Record* before = m_insertAtEnd ? nullptr : currentRecord();
        m_records.push_back(std::move(record));
        // The new row takes the current row's order number and every row at or after it moves up
        // by one: with current order 5, the new row gets 5 and the old 5, 6 become 6, 7.
        if (before) {
            // Inserted before the current row: take its place in the natural order.
            inserted->order = before->order;
            for (auto& r : m_records)
                if (r.get() != inserted && r->order >= before->order)
                    ++r->order;
            // Stable, so rows whose order numbers are equal keep their relative positions.
            std::stable_sort(m_records.begin(), m_records.end(),
                             [](const auto& a, const auto& b) { return a->order < b->order; });
        }
        m_buffer.reset();
        m_state = DataSetState::Browse;
        m_modified = false;
        rebuildView(inserted);
    } else {
        Record* current = currentRecord();
        // The update is written from a copy, and the stored row is replaced only after writeUpdate
        // returns; a throwing write leaves the row and the edit as they were.
        Record updated = *m_buffer;
        writeUpdate(*current, updated);
        *current = std::move(updated);
        m_buffer.reset();
        m_state = DataSetState::Browse;
        m_modified = false;
        rebuildView(current);
    }
    m_atEnd = m_atStart = false;
    emit stateChanged();
    emit rowsChanged();
    emit submitted();
}

void DataSet::revert()
{
    if (!isEditing())
        return;
    fire(beforeRevert, *this);
    m_buffer.reset();
    m_state = DataSetState::Browse;
    m_modified = false;
    emit stateChanged();
    emit rowsChanged();
    emit reverted();
}

void DataSet::finishEditing()
{
    if (!isEditing())
        return;
    emit updateRecordRequested();
    // An edit with no changes is reverted, so no write reaches the database.
    if (m_modified)
        submit();
    else
        revert();
}

void DataSet::removeCurrentRow()
{
    checkActive();
    // Removing during an insert only cancels the unsaved new row.
    if (m_state == DataSetState::Insert) {
        revert();
        return;
    }
    if (m_view.empty())
        throw DataError(QStringLiteral("数据集为空，无法删除"));
    // A pending edit is dropped first, so the row deleted is the stored one.
    if (m_state == DataSetState::Edit)
        revert();
    fire(beforeRemove, *this);
    Record* current = currentRecord();
    // writeDelete runs before the row leaves m_records; if it throws, the row stays.
    writeDelete(*current);
    const int index = m_cursor;
    auto it = std::find_if(m_records.begin(), m_records.end(), [&](const auto& r) { return r.get() == current; });
    // removed owns the row until the function returns, so it outlives the signals emitted below.
    std::unique_ptr<Record> removed = std::move(*it);
    m_records.erase(it);
    rebuildView(nullptr);
    // The cursor keeps its index, moving to the new last row when the last row was removed.
    setCursor(m_view.empty() ? -1 : std::min(index, int(m_view.size()) - 1), false);
    m_atEnd = m_atStart = m_view.empty();
    emit rowsChanged();
    emit rowRemoved();
    emit currentRowChanged();
}

// ---- finding rows --------------------------------------------------------------------

bool DataSet::findRow(const QString& fieldName, const QVariant& value, bool ignoreCase)
{
    checkActive();
    finishEditing();
    const Field& found = field(fieldName);
    // Only shown rows are searched, and the first match wins.
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (sameValue(recordValue(*m_view[i], found), value, ignoreCase)) {
            setCursor(int(i), true);
            m_atEnd = m_atStart = false;
            return true;
        }
    }
    return false;
}

QVariant DataSet::lookupValue(const QString& keyField, const QVariant& key, const QString& resultField) const
{
    if (!active())
        return QVariant();
    const Field* keyF = findField(keyField);
    const Field* result = findField(resultField);
    if (!keyF || !result)
        return QVariant();
    // Whole-number keys use the cached index. Any other key, or an index that cannot be used,
    // falls back to the linear scan below.
    if (wholeNumber(key) && !keyF->isLookup()) {
        const LookupIndex& index = lookupIndex(*keyF);
        if (index.usable) {
            const Record* record = index.firstByKey.value(key.toLongLong());
            return record ? recordValue(*record, *result) : QVariant();
        }
    }
    // The lookup searches m_records, not m_view, so rows hidden by the filter or the row test are
    // found as well.
    for (const auto& record : m_records)
        if (sameValue(recordValue(*record, *keyF), key))
            return recordValue(*record, *result);
    return QVariant();
}

const DataSet::LookupIndex& DataSet::lookupIndex(const Field& keyField) const
{
    if (const auto found = m_lookupIndexes.constFind(&keyField); found != m_lookupIndexes.constEnd())
        return *found;
    // The index is unusable as soon as one row's key is lazy or not a whole number, say a text
    // key; it is then cached empty so the scan is chosen again without rebuilding.
    LookupIndex index;
    const size_t column = size_t(keyField.index());
    index.firstByKey.reserve(qsizetype(m_records.size()));
    for (const auto& record : m_records) {
        if (column >= record->values.size() || record->lazy[column]) {
            index.usable = false;
            break;
        }
        const QVariant& value = record->values[column];
        if (value.isNull() || !value.isValid())
            continue; // a Null key matches no key that is there
        if (!wholeNumber(value)) {
            index.usable = false;
            break;
        }
        const qint64 key = value.toLongLong();
        if (!index.firstByKey.contains(key)) // the first of equal keys is the one found
            index.firstByKey.insert(key, record.get());
    }
    if (!index.usable)
        index.firstByKey.clear();
    return *m_lookupIndexes.insert(&keyField, std::move(index));
}

Bookmark DataSet::bookmark() const
{
    const Record* record = currentRecord();
    // 0 when there is no current row.
    return record ? record->id : 0;
}

bool DataSet::bookmarkValid(Bookmark bookmark) const
{
    return std::any_of(m_view.begin(), m_view.end(), [&](const Record* r) { return r->id == bookmark; });
}

void DataSet::gotoBookmark(Bookmark bookmark)
{
    checkActive();
    finishEditing();
    for (size_t i = 0; i < m_view.size(); ++i) {
        if (m_view[i]->id == bookmark) {
            setCursor(int(i), true);
            m_atEnd = m_atStart = false;
            return;
        }
    }
    // A row that exists but is hidden by the filter or the row test is not in m_view, so this
    // throws for it too.
    throw DataError(QStringLiteral("找不到书签所指的记录"));
}

// ---- filter and order ----------------------------------------------------------------

void DataSet::setFilter(const QString& filter)
{
    // Blank text means no filter; the text is kept as given either way.
    m_filter = filter.trimmed().isEmpty() ? nullptr : std::make_unique<FilterExpression>(filter);
    m_filterText = filter;
    if (active() && m_filtered) {
        finishEditing();
        rebuildView(nullptr);
        setCursor(m_view.empty() ? -1 : 0, false);
        m_atStart = true;
        m_atEnd = m_view.empty();
        notifyRowsChanged();
    }
}

void DataSet::setFiltered(bool filtered)
{
    if (m_filtered == filtered)
        return;
    m_filtered = filtered;
    if (active()) {
        finishEditing();
        rebuildView(nullptr);
        setCursor(m_view.empty() ? -1 : 0, false);
        m_atStart = true;
        m_atEnd = m_view.empty();
        notifyRowsChanged();
    }
}

void DataSet::setSortFields(const QString& names)
{
    // Names are split at semicolons and trimmed: "name; age" gives name then age, and empty parts
    // are dropped.
    m_indexFields = names.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (QString& name : m_indexFields)
        name = name.trimmed();
    if (active()) {
        rebuildView(currentRecord());
        notifyRowsChanged();
    }
}

void DataSet::setDisplayOrder(const QString& fieldName, bool descending)
{
    m_displayOrderField = fieldName;
    m_displayOrderDescending = descending;
    showChangedView();
}

void DataSet::setRowTest(std::function<bool(const RowValues&)> test)
{
    m_rowTest = std::move(test);
    showChangedView();
}

// The rows again after the display order or the row test changed, on the same row when
// it is still shown, else on the first.
void DataSet::showChangedView()
{
    if (!active())
        return;
    finishEditing();
    const Record* current = currentRecord();
    rebuildView(current);
    // When the previous row is no longer shown the cursor goes to the first row, not to the
    // nearest one.
    if (currentRecord() != current)
        m_cursor = m_view.empty() ? -1 : 0;
    m_atStart = m_atEnd = m_view.empty();
    notifyRowsChanged();
}

Bookmark DataSet::bookmarkAt(int row) const
{
    return row >= 0 && row < int(m_view.size()) ? m_view[size_t(row)]->id : 0;
}

int DataSet::rowOfBookmark(Bookmark bookmark) const
{
    for (size_t i = 0; i < m_view.size(); ++i)
        if (m_view[i]->id == bookmark)
            return int(i);
    return -1;
}

bool DataSet::matchesFilter(const Record& record) const
{
    if (!m_filtered || !m_filter)
        return true;
    // field() throws DataError when the filter names a field the dataset lacks.
    return m_filter->matches([&](const QString& name) { return recordValue(record, field(name)); });
}

void DataSet::rebuildView(const Record* keep)
{
    m_lookupIndexes.clear();
    m_view.clear();
    m_hiddenByRowTest = 0;
    // A row is shown only if it passes the filter and then the row test; m_hiddenByRowTest counts
    // only rows the test rejected after passing the filter.
    for (const auto& record : m_records) {
        if (!matchesFilter(*record))
            continue;
        if (m_rowTest && !m_rowTest([&](const QString& name) {
                const Field* field = findField(name);
                return field ? recordValue(*record, *field) : QVariant();
            })) {
            ++m_hiddenByRowTest;
            continue;
        }
        m_view.push_back(record.get());
    }
    // Each index field breaks ties of the one before. field() throws for an unknown name, unlike
    // the display-order field below.
    if (!m_indexFields.isEmpty()) {
        std::vector<const Field*> keys;
        for (const QString& name : m_indexFields)
            keys.push_back(&field(name));
        std::stable_sort(m_view.begin(), m_view.end(), [&](const Record* a, const Record* b) {
            for (const Field* key : keys) {
                const int order = compareForOrder(recordValue(*a, *key), recordValue(*b, *key));
                if (order != 0)
                    return order < 0;
            }
            return false;
        });
    }
    // A field the rows no longer have (another content loaded) orders nothing.
    if (const Field* key = m_displayOrderField.isEmpty() ? nullptr : findField(m_displayOrderField)) {
        // The display order is sorted after the index order and is stable, so rows equal in the
        // display field keep their index order.
        std::stable_sort(m_view.begin(), m_view.end(), [&](const Record* a, const Record* b) {
            const int order = compareForDisplay(recordValue(*a, *key), recordValue(*b, *key));
            return m_displayOrderDescending ? order > 0 : order < 0;
        });
    }
    // The cursor follows keep when it is still shown. Otherwise the old index is clamped into the
    // view, and -1 becomes 0 when rows exist.
    if (keep) {
        const auto it = std::find(m_view.begin(), m_view.end(), keep);
        if (it != m_view.end()) {
            m_cursor = int(it - m_view.begin());
            return;
        }
    }
    if (m_cursor >= int(m_view.size()))
        m_cursor = int(m_view.size()) - 1;
    if (m_cursor < 0 && !m_view.empty())
        m_cursor = 0;
}

void DataSet::notifyRowsChanged()
{
    // The indexes are cleared here as well as by the rowsChanged handler, so they are already gone
    // when listeners run.
    m_lookupIndexes.clear();
    emit rowsChanged();
    emit currentRowChanged();
}

} // namespace qvr::data
