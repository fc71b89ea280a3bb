/*
 * A client-side copy of the provider query's rows is kept, and edits are tracked on it. Each
 * insert, first modification or deletion takes the next change sequence number. Deleted rows move
 * to m_deleted with their original values. writeUpdates replays pending changes through the
 * query's writer in sequence order and records successes in m_written, mergeWrittenChanges marks
 * those rows unmodified, and submitAll runs both. revertAll puts every row back as it was loaded.
 */
#include "client_dataset.h"

#include "engine_error.h"
#include "provider.h"
#include "query.h"

#include <algorithm>

namespace qvr::data {

ClientDataSet::ClientDataSet(QObject* parent) : DataSet(parent)
{
}

ClientDataSet::~ClientDataSet() = default;

Provider* ClientDataSet::checkedProvider() const
{
    if (!m_provider || !m_provider->sourceQuery())
        throw DataError(QStringLiteral("客户数据集没有数据提供者"));
    return m_provider;
}

void ClientDataSet::loadRows(std::vector<ColumnDefinition>& columns, std::vector<std::unique_ptr<Record>>& rows)
{
    Query* query = checkedProvider()->sourceQuery();
    // The query is reopened so the copy reflects the database as it is now.
    if (query->active())
        query->close();
    query->open();
    columns = query->columnDefinitions();
    m_columns = columns;
    rows.clear();
    // Values and lazy flags are copied. Large values not yet loaded stay lazy and are fetched
    // later through fetchLazyValue.
    for (const auto& source : query->loadedRecords()) {
        auto record = std::make_unique<Record>();
        record->values = source->values;
        record->lazy = source->lazy;
        rows.push_back(std::move(record));
    }
    // A fresh load drops pending deletions and written marks. The change sequence keeps counting.
    m_deleted.clear();
    m_written.clear();
}

void ClientDataSet::afterClose()
{
    m_deleted.clear();
    m_written.clear();
}

QVariant ClientDataSet::fetchLazyValue(const Record& record, int column) const
{
    // A modified record passes its original values, which are what was last read from the
    // database.
    const std::vector<QVariant>& values = record.status == Record::Status::Modified ? record.original : record.values;
    return checkedProvider()->sourceQuery()->fetchLargeValue(values, column);
}

void ClientDataSet::writeInsert(Record& record)
{
    record.status = Record::Status::Inserted;
    record.changeSequence = ++m_changeSequence;
}

void ClientDataSet::writeUpdate(const Record& before, Record& after)
{
    // Only the first real change to an Unmodified record saves the originals and a sequence
    // number. Later edits to a Modified or Inserted record keep both.
    if (before.status == Record::Status::Unmodified) {
        bool changed = false;
        // A value that sameValue finds equal but that has another type still counts as a change.
        for (size_t i = 0; i < after.values.size() && !changed; ++i)
            changed = after.lazy[i] != before.lazy[i] || !sameValue(before.values[i], after.values[i])
                || before.values[i].typeId() != after.values[i].typeId();
        if (!changed)
            return;
        after.original = before.values;
        after.originalLazy = before.lazy;
        after.status = Record::Status::Modified;
        after.changeSequence = ++m_changeSequence;
    }
}

void ClientDataSet::writeDelete(Record& record)
{
    if (record.status == Record::Status::Inserted)
        return; // never reached the database
    // Deleting a modified record writes its original values, so the writer addresses the row as
    // stored.
    auto deleted = std::make_unique<Record>(record);
    if (record.status == Record::Status::Modified) {
        deleted->values = record.original;
        deleted->lazy = record.originalLazy;
    }
    deleted->status = Record::Status::Unmodified;
    // A new sequence number makes the deletion replay after any earlier changes to other rows.
    deleted->changeSequence = ++m_changeSequence;
    m_deleted.push_back(std::move(deleted));
}

int ClientDataSet::changeCount() const
{
    int count = int(m_deleted.size());
    for (const auto& record : records())
        if (record->status != Record::Status::Unmodified)
            ++count;
    return count;
}

int ClientDataSet::autoIncrementColumn() const
{
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].type.kind == FieldKind::AutoInc)
            return int(i);
    return -1;
}

int ClientDataSet::writeUpdates(int maxErrors)
{
    // An edit still in progress is finished first so it is counted.
    finishEditing();
    m_written.clear();
    m_applyErrors.clear();

    struct Pending {
        Record* record;
        bool deleted;
    };
    std::vector<Pending> pending;
    for (const auto& record : records())
        if (record->status != Record::Status::Unmodified)
            pending.push_back({record.get(), false});
    for (const auto& record : m_deleted)
        pending.push_back({record.get(), true});
    // For example, a deletion with sequence 1 is written before an insert with sequence 3.
    // stable_sort keeps equal numbers in list order.
    std::stable_sort(pending.begin(), pending.end(), [](const Pending& a, const Pending& b) {
        return a.record->changeSequence < b.record->changeSequence;
    });
    // With nothing pending, no writer is made.
    if (pending.empty())
        return 0;

    const Provider* provider = checkedProvider();
    auto writer = provider->sourceQuery()->makeWriter(provider->updateMode, provider->keyFields);
    int errors = 0;
    for (const Pending& p : pending) {
        Record& r = *p.record;
        try {
            qint64 rowid = 0;
            if (p.deleted)
                writer->remove(r.values, r.lazy);
            else if (r.status == Record::Status::Inserted)
                rowid = writer->insert(r.values, r.lazy);
            else
                writer->update(r.original, r.values, r.originalLazy, r.lazy);
            // Updates and deletions store rowid 0. Only a successful write is recorded, so a
            // failed change stays pending.
            m_written.emplace(&r, rowid);
        } catch (const EngineError& e) {
            ++errors;
            m_applyErrors << e.message();
        } catch (const DataError& e) {
            ++errors;
            m_applyErrors << e.message();
        }
        // A negative maxErrors means no limit. With 0, the first error stops the run; with 2, the
        // third one does.
        if (maxErrors >= 0 && errors > maxErrors)
            break;
    }
    return errors;
}

void ClientDataSet::mergeWrittenChanges()
{
    if (m_written.empty())
        return;
    const int autoColumn = autoIncrementColumn();
    // Written deletions are dropped; unwritten ones stay for another try.
    m_deleted.erase(
        std::remove_if(m_deleted.begin(), m_deleted.end(), [&](const auto& r) { return m_written.count(r.get()) > 0; }),
        m_deleted.end());
    for (const auto& record : records()) {
        const auto it = m_written.find(record.get());
        if (it == m_written.end())
            continue;
        // The rowid fills the auto-increment column only when the user left it null.
        if (record->status == Record::Status::Inserted && autoColumn >= 0
            && record->values[size_t(autoColumn)].isNull())
            record->values[size_t(autoColumn)] = it->second;
        record->status = Record::Status::Unmodified;
        record->original.clear();
        record->originalLazy.clear();
    }
    m_written.clear();
    notifyRowsChanged();
}

int ClientDataSet::submitAll(int maxErrors)
{
    const int errors = writeUpdates(maxErrors);
    mergeWrittenChanges();
    // The merge happens before the throw, so changes that were written are kept as unmodified.
    // Only the first error message is thrown.
    if (maxErrors >= 0 && errors > maxErrors)
        throw EngineError(m_applyErrors.value(0));
    return errors;
}

void ClientDataSet::revertAll()
{
    revert();
    auto& rows = mutableRecords();
    // Inserted rows never reached the database and are removed.
    rows.erase(
        std::remove_if(rows.begin(), rows.end(), [](const auto& r) { return r->status == Record::Status::Inserted; }),
        rows.end());
    for (auto& record : rows) {
        if (record->status == Record::Status::Modified) {
            record->values = record->original;
            record->lazy = record->originalLazy;
        }
        record->status = Record::Status::Unmodified;
        record->original.clear();
        record->originalLazy.clear();
    }
    // Deleted rows return, and sorting by `order` puts every row back at its loaded position.
    for (auto& deleted : m_deleted)
        rows.push_back(std::move(deleted));
    m_deleted.clear();
    m_written.clear();
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a->order < b->order; });
    // The view is rebuilt and moved to the first row.
    rebuildView(nullptr);
    first();
    notifyRowsChanged();
}

} // namespace qvr::data
