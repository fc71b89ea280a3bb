/*
 * Binds an editor to one named field of a data source. Every change notice from the source becomes
 * dataChanged, and the source's update request is passed on as writeRequested. write puts the
 * dataset into edit and then sets the field's value.
 */
#include "field_data_link.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"

namespace qvr::widgets {

using namespace qvr::data;

FieldDataLink::FieldDataLink(QObject* parent) : QObject(parent)
{
}

void FieldDataLink::setDataSource(DataSource* source)
{
    // Drops every connection from the old source to this link, so a rebound link hears only the
    // new source.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = source;
    if (source) {
        connect(source, &DataSource::currentRowChanged, this, [this] { changed(nullptr); });
        connect(source, &DataSource::rowsChanged, this, [this] { changed(nullptr); });
        connect(source, &DataSource::stateChanged, this, [this] { changed(nullptr); });
        connect(source, &DataSource::dataSetChanged, this, [this] { changed(nullptr); });
        connect(source, &DataSource::fieldChanged, this, &FieldDataLink::changed);
        connect(source, &DataSource::updateRecordRequested, this, &FieldDataLink::writeRequested);
    }
    // Emitted even when the source is null, so the editor refreshes at once.
    changed(nullptr);
}

void FieldDataLink::setFieldName(const QString& name)
{
    m_fieldName = name;
    changed(nullptr);
}

DataSet* FieldDataLink::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

Field* FieldDataLink::field() const
{
    DataSet* ds = dataSet();
    return ds && ds->active() ? ds->findField(m_fieldName) : nullptr;
}

bool FieldDataLink::canModify() const
{
    const Field* f = field();
    if (!f || f->readOnly)
        return false;
    // A non-null field() means dataSet() and m_source are non-null too.
    return dataSet()->isEditing() || m_source->autoEdit();
}

bool FieldDataLink::edit()
{
    return canModify() && m_source->edit();
}

bool FieldDataLink::write(const QVariant& value)
{
    if (!edit())
        return false;
    Field* f = field();
    if (!f)
        return false;
    // Keeps dataChanged quiet while the link itself sets the value. The flag is cleared before an
    // exception from setValue is passed on.
    m_writing = true;
    try {
        f->setValue(value);
    } catch (...) {
        m_writing = false;
        throw;
    }
    m_writing = false;
    return true;
}

void FieldDataLink::changed(Field*)
{
    // Any field may matter: a lookup field follows its key field.
    if (!m_writing)
        emit dataChanged();
}

} // namespace qvr::widgets
