#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "data/engine/data_source.h"

namespace qvr::data {
class DataSet;
class Field;
} // namespace qvr::data

namespace qvr::widgets {

// Ties an editor to one field of a data source: tells it when the value to show may have
// changed, and writes the user's value into the field.
class FieldDataLink : public QObject {
    Q_OBJECT
public:
    explicit FieldDataLink(QObject* parent = nullptr);

    void setDataSource(data::DataSource* source);
    data::DataSource* dataSource() const { return m_source; }
    void setFieldName(const QString& name);
    const QString& fieldName() const { return m_fieldName; }

    data::DataSet* dataSet() const;
    // The bound field on an open dataset, or null.
    data::Field* field() const;
    // Whether the user may change the value now or after an automatic edit.
    bool canModify() const;
    // Puts the dataset into edit when allowed (inserting into an empty one).
    bool edit();
    // Writes a value into the field, editing the dataset first. Returns false when not allowed.
    bool write(const QVariant& value);

signals:
    // The shown value may be out of date.
    void dataChanged();
    // Before the dataset submits: the editor writes a value the user is still typing.
    void writeRequested();
    // The user changed the editor's value (not written to the field yet).
    void userChanged();

private:
    void changed(data::Field* field);

    QPointer<data::DataSource> m_source;
    QString m_fieldName;
    bool m_writing = false;
};

} // namespace qvr::widgets
