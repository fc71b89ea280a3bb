#pragma once

#include "field.h"
#include "record.h"

#include <QHash>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace qvr::data {

class FilterExpression;

enum class DataSetState { Inactive, Browse, Edit, Insert };

using DataSetEvent = std::function<void(DataSet&)>;
using Bookmark = quint64;

// Rows held in memory with a current row, the familiar states (browse, edit, insert) and
// signals. Subclasses load the rows and decide what a submit or removal writes: a query writes
// to the database at once, a client dataset keeps a change log.
class DataSet : public QObject {
    Q_OBJECT
public:
    explicit DataSet(QObject* parent = nullptr);
    ~DataSet() override;

    // Opened when the data module or the page that owns it is set up.
    bool openAtSetUp = false;

    // Opening and closing.
    void open();
    void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    DataSetState state() const { return m_state; }
    bool isEditing() const { return m_state == DataSetState::Edit || m_state == DataSetState::Insert; }

    // Navigation over the visible rows (filter and order applied).
    void first();
    void last();
    void next();
    void previous();
    bool atEnd() const { return m_atEnd; }
    bool atStart() const { return m_atStart; }
    bool isEmpty() const { return m_view.empty(); }
    int recordCount() const { return int(m_view.size()); }
    // The current visible row (0-based); -1 when there is none.
    int currentRow() const { return m_cursor; }
    void setCurrentRow(int row);
    // The value of a field on a visible row (0-based) without moving the current row;
    // the current row being edited shows its edited values.
    QVariant valueAt(int row, const Field& field) const;

    // Fields.
    int fieldCount() const { return int(m_fields.size()); }
    Field& field(int index) const { return *m_fields.at(size_t(index)); }
    Field* findField(const QString& name) const;
    Field& field(const QString& name) const; // DataError when missing
    QStringList fieldNames() const;
    // A lookup field shown from another dataset; kept across close and open.
    Field& addLookupField(const QString& name, const LookupDefinition& lookup, int size = 0);

    // Editing.
    void append();
    void insert();
    void edit(); // on an empty dataset this appends a row
    void submit();
    void revert();
    void removeCurrentRow();
    // Submits a modified edit, reverts an untouched one; run before moving to another row.
    void finishEditing();
    // Asks bound editors to write what the user is still typing into the edited row.
    void updateRecord()
    {
        if (isEditing())
            emit updateRecordRequested();
    }
    bool modified() const { return m_modified; }

    // Finding rows: moves to the first visible row whose field holds the value; false when none.
    bool findRow(const QString& fieldName, const QVariant& value, bool ignoreCase = false);
    // The result field of the first row (all rows, whatever the filter) whose key matches.
    QVariant lookupValue(const QString& keyField, const QVariant& key, const QString& resultField) const;
    Bookmark bookmark() const;
    bool bookmarkValid(Bookmark bookmark) const;
    void gotoBookmark(Bookmark bookmark);

    // Text filters such as "学部ID=3" or "名称<>'不分组'", switched on with setFiltered.
    void setFilter(const QString& filter);
    const QString& filter() const { return m_filterText; }
    void setFiltered(bool filtered);
    bool filtered() const { return m_filtered; }

    // Keeps the rows ordered by these fields (separated by ';'); empty for natural order.
    void setSortFields(const QString& names);

    // An order the user chose to see, laid over the index fields: by one field, either way,
    // texts in the order of Chinese readers (compareForDisplay). Rows of equal value keep the
    // order beneath it. An empty name switches it off. The current row stays current.
    void setDisplayOrder(const QString& fieldName, bool descending);
    const QString& displayOrderField() const { return m_displayOrderField; }
    bool displayOrderDescending() const { return m_displayOrderDescending; }

    // A row's values by field name, for a row test.
    using RowValues = std::function<QVariant(const QString& fieldName)>;
    // A test each row must also pass to be shown, beside the text filter; empty for none (a
    // search as the user types). The current row stays current when it is still shown.
    void setRowTest(std::function<bool(const RowValues&)> test);
    // The rows that the text filter lets through and the row test hides.
    int hiddenByRowTest() const { return m_hiddenByRowTest; }

    // The bookmark of a visible row (0-based), and the visible row of a bookmark (-1 when
    // hidden or gone): selections of several rows outlive a change of order.
    Bookmark bookmarkAt(int row) const;
    int rowOfBookmark(Bookmark bookmark) const;

    // Reloads the rows, staying on the same row when it is still there.
    virtual void refresh();

    // Hooks that may stop an operation: one per step, run before it. A hook throws Abort
    // (after telling the user) to stop the operation. What happened is told by signals.
    DataSetEvent beforeOpen, beforeClose, beforeInsert, beforeEdit;
    DataSetEvent beforeSubmit, beforeRevert, beforeRemove;

    // Used by fields.
    QVariant currentValue(const Field& field) const;
    QVariant previousValue(const Field& field) const;
    void setFieldValue(Field& field, const QVariant& value);

signals:
    // Before a submit: editors write what the user is still typing into their fields.
    void updateRecordRequested();
    void stateChanged();
    // Another row became current, or the rows were loaded again.
    void currentRowChanged();
    void rowsChanged(); // rows were loaded, added, removed or reordered
    void fieldChanged(qvr::data::Field* field);
    void opened();
    void insertStarted(); // a new row waits for its values
    void editStarted();
    void submitted();
    void reverted();
    void rowRemoved();

protected:
    struct ColumnDefinition {
        QString name;
        ColumnType type;
        QString originTable;
        QString originColumn;
    };

    // Loads the field layout and the rows; called by open().
    virtual void loadRows(std::vector<ColumnDefinition>& columns, std::vector<std::unique_ptr<Record>>& rows) = 0;
    // Write a submitted or removed row; throw to refuse. `record` may be updated (keys, padding).
    virtual void writeInsert(Record& record) = 0;
    virtual void writeUpdate(const Record& before, Record& after) = 0;
    virtual void writeDelete(Record& record) = 0;
    // Fetches a large value left out of the load; the default has nothing to fetch.
    virtual QVariant fetchLazyValue(const Record& record, int column) const;
    virtual void afterClose() { }

    // For subclasses and their helpers.
    std::unique_ptr<Record> newRecord() const;
    const std::vector<std::unique_ptr<Record>>& records() const { return m_records; }
    std::vector<std::unique_ptr<Record>>& mutableRecords()
    {
        m_lookupIndexes.clear();
        return m_records;
    }
    Record* currentRecord() const;
    void rebuildView(const Record* keep);
    void notifyRowsChanged();
    void resolveLazy(Record& record, int column) const;
    int dataFieldCount() const { return m_dataFieldCount; }
    QVariant convertForField(const Field& field, const QVariant& value) const { return field.convert(value); }

private:
    bool matchesFilter(const Record& record) const;
    QVariant recordValue(const Record& record, const Field& field) const;
    void setCursor(int index, bool notify);
    void checkActive() const;
    void beginInsert(bool atEnd);
    void showChangedView();
    void checkRequired() const;

    std::vector<std::unique_ptr<Field>> m_fields; // data fields in column order, then lookups
    int m_dataFieldCount = 0;
    std::vector<std::unique_ptr<Record>> m_records; // natural order
    std::vector<Record*> m_view; // filtered and ordered
    int m_cursor = -1;
    bool m_atEnd = true;
    bool m_atStart = true;
    DataSetState m_state = DataSetState::Inactive;
    std::unique_ptr<Record> m_buffer; // the row being edited or inserted
    bool m_insertAtEnd = true;
    bool m_modified = false;
    quint64 m_nextId = 1;
    quint64 m_nextOrder = 1;

    QString m_filterText;
    bool m_filtered = false;
    std::unique_ptr<FilterExpression> m_filter;
    QStringList m_indexFields;
    QString m_displayOrderField;
    bool m_displayOrderDescending = false;
    std::function<bool(const RowValues&)> m_rowTest;
    int m_hiddenByRowTest = 0;

    // The first row of each whole-number key, for lookups into this dataset: a grid of
    // thousands of rows looking up into thousands would otherwise scan them for every cell.
    // Built on first use, dropped whenever the rows change; not usable when a key holds
    // anything but a whole number (the scan then decides, as sameValue compares).
    struct LookupIndex {
        bool usable = true;
        QHash<qint64, const Record*> firstByKey;
    };
    const LookupIndex& lookupIndex(const Field& keyField) const;
    mutable QHash<const Field*, LookupIndex> m_lookupIndexes;
};

} // namespace qvr::data
