/*
 * Stands between editors and one DataSet. setDataSet moves its forwarding of the dataset's five
 * signals onto the new dataset and announces the switch. edit lets an editor put the dataset into
 * editing only while autoEdit allows it. A QPointer holds the dataset, so a destroyed dataset
 * reads as none.
 */
#include "data_source.h"

#include "dataset.h"

namespace qvr::data {

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent)
{
    // With a null dataset this returns at once, because m_dataSet is already null, so no
    // dataSetChanged is emitted.
    setDataSet(dataSet);
}

void DataSource::setDataSet(DataSet* dataSet)
{
    if (m_dataSet == dataSet)
        return;
    // Every connection from the old dataset to this source is dropped, so its signals no longer
    // reach listeners of this source.
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (dataSet) {
        connect(dataSet, &DataSet::updateRecordRequested, this, &DataSource::updateRecordRequested);
        connect(dataSet, &DataSet::stateChanged, this, &DataSource::stateChanged);
        connect(dataSet, &DataSet::currentRowChanged, this, &DataSource::currentRowChanged);
        connect(dataSet, &DataSet::rowsChanged, this, &DataSource::rowsChanged);
        connect(dataSet, &DataSet::fieldChanged, this, &DataSource::fieldChanged);
    }
    emit dataSetChanged();
}

bool DataSource::edit()
{
    // An inactive or missing dataset is never editable; one already editing is accepted even when
    // autoEdit is off.
    if (!m_dataSet || !m_dataSet->active())
        return false;
    if (m_dataSet->isEditing())
        return true;
    if (!m_autoEdit)
        return false;
    m_dataSet->edit();
    // What is reported is the state DataSet::edit actually left, not that it was called.
    return m_dataSet->isEditing();
}

} // namespace qvr::data

namespace qvr::data {

DataSet* DataSource::dataSet() const
{
    // Null once the dataset has been destroyed, through QPointer.
    return m_dataSet.data();
}

} // namespace qvr::data
