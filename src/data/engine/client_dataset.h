#pragma once

#include "dataset.h"
#include "provider.h"

#include <QPointer>
#include <unordered_map>

namespace qvr::data {

// An in-memory dataset fed by a provider. Submits and removals go to a change log that holds
// each changed row with its loaded values; submitAll writes the log to the database,
// revertAll drops it.
class ClientDataSet : public DataSet {
    Q_OBJECT
public:
    explicit ClientDataSet(QObject* parent = nullptr);
    ~ClientDataSet() override;

    void setProvider(Provider* provider) { m_provider = provider; }
    Provider* provider() const { return m_provider; }

    // Rows inserted, changed or deleted since the last load or apply.
    int changeCount() const;
    bool hasPendingChanges() const { return changeCount() > 0; }

    // Writes the log in the order the changes were made and clears what was written.
    // maxErrors 0 stops at the first failing row, -1 goes on whatever fails. Rows that
    // failed stay pending. When more rows failed than maxErrors allows (maxErrors >= 0),
    // throws EngineError with the first failure's message after clearing what was written.
    int submitAll(int maxErrors);

    // The two halves of submitAll, for saves that span several datasets in one
    // transaction: write now, and clear the log only once the transaction is committed
    // (or forget the writes when it was rolled back).
    int writeUpdates(int maxErrors);
    void mergeWrittenChanges();
    void forgetWrittenChanges() { m_written.clear(); }
    const QStringList& applyErrors() const { return m_applyErrors; }

    // Restores the rows as loaded.
    void revertAll();

protected:
    void loadRows(std::vector<ColumnDefinition>& columns, std::vector<std::unique_ptr<Record>>& rows) override;
    void writeInsert(Record& record) override;
    void writeUpdate(const Record& before, Record& after) override;
    void writeDelete(Record& record) override;
    QVariant fetchLazyValue(const Record& record, int column) const override;
    void afterClose() override;

private:
    Provider* checkedProvider() const;
    int autoIncrementColumn() const;

    QPointer<Provider> m_provider;
    std::vector<std::unique_ptr<Record>> m_deleted;
    std::unordered_map<const Record*, qint64> m_written; // written rows, with the rowid of inserts
    QStringList m_applyErrors;
    quint64 m_changeSequence = 0;
    std::vector<ColumnDefinition> m_columns;
};

} // namespace qvr::data
