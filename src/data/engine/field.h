#pragma once

#include "field_kind.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <functional>

namespace qvr::data {

class DataSet;

// Where a lookup field takes its value: the row of `dataSet` whose `keyField` equals this
// dataset's `sourceKeyField`, showing `resultField`.
struct LookupDefinition {
    QString sourceKeyField;
    DataSet* dataSet = nullptr;
    QString keyField;
    QString resultField;
};

// One column of a dataset, read and written on the dataset's current row.
// Field objects live as long as their dataset and keep their settings across close and open.
class Field {
public:
    Field(DataSet& dataSet, QString name);

    const QString& fieldName() const { return m_name; }
    FieldKind kind() const { return m_kind; }
    int size() const { return m_size; }
    int index() const { return m_index; }
    bool isLookup() const { return m_kind == FieldKind::Lookup; }
    const LookupDefinition& lookup() const { return m_lookup; }
    DataSet& dataSet() const { return m_dataSet; }
    // Table and column the value comes from; empty for expressions and lookups.
    const QString& originTable() const { return m_originTable; }
    const QString& originColumn() const { return m_originColumn; }

    // Settings used by editors and by submit.
    bool required = false;
    bool readOnly = false; // editors do not change it; code still may
    bool visible = true;
    QString displayLabel;
    int displayWidth = 0;

    QVariant value() const;
    bool isNull() const;
    QString asString() const;
    qlonglong asInteger() const;
    double asFloat() const;
    QDateTime asDateTime() const;
    QByteArray asBytes() const;
    // The value as the row held it before the current edit began.
    QVariant oldValue() const;

    // Writes the value into the row being edited or inserted. Text is converted to the
    // field's kind (DataError when it cannot be); empty text becomes Null.
    void setValue(const QVariant& value);
    void clear() { setValue(QVariant()); }

    // Called after the value of the field was set.
    std::function<void(Field&)> onChange;

private:
    friend class DataSet;
    QVariant convert(const QVariant& value) const;

    DataSet& m_dataSet;
    QString m_name;
    FieldKind m_kind = FieldKind::Text;
    int m_size = 0;
    int m_index = -1; // position in the row's values; -1 for lookups
    QString m_originTable;
    QString m_originColumn;
    LookupDefinition m_lookup;
};

// Compares two values the way filters, findRow and lookups do: Null equals only Null,
// numbers compare as numbers, everything else as text.
bool sameValue(const QVariant& a, const QVariant& b, bool ignoreCase = false);

} // namespace qvr::data
