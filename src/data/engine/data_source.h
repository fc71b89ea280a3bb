#pragma once

#include <QObject>
#include <QPointer>

namespace qvr::data {

class DataSet;
class Field;

// Links editors and detail queries to a dataset and passes its notifications on.
class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(DataSet* dataSet = nullptr, QObject* parent = nullptr);

    void setDataSet(DataSet* dataSet);
    DataSet* dataSet() const;

    // Whether typing into a bound editor may put a browsing dataset into edit.
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }

    // Called by an editor when the user starts changing a value: puts the dataset into
    // edit (inserting a row when it is empty) if allowed. Returns whether it is editable now.
    bool edit();

signals:
    void updateRecordRequested();
    void dataSetChanged();
    void stateChanged();
    void currentRowChanged();
    void rowsChanged();
    void fieldChanged(qvr::data::Field* field);

private:
    QPointer<DataSet> m_dataSet;
    bool m_autoEdit = true;
};

} // namespace qvr::data
