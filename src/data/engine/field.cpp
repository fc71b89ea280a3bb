/*
 * Turns values into the form a field's kind stores, reads them back in typed form, and compares
 * them. Field holds no value of its own: value, oldValue and setValue go to its DataSet, which
 * reads the current or edited row. The dataset runs incoming values through convert(). sameValue
 * is the one equality used when matching rows.
 */
#include "field.h"

#include "dataset.h"
#include "engine_error.h"
#include "sql_value.h"

namespace qvr::data {

namespace {

// Bool counts as a number, so true equals 1 and false equals 0.
bool isNumberType(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool:
        return true;
    default:
        return false;
    }
}

// A date time is compared by its text form, so it can match the same moment stored as text.
QString comparableText(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return dateTimeToText(v.toDateTime());
    return v.toString();
}

} // namespace

bool sameValue(const QVariant& a, const QVariant& b, bool ignoreCase)
{
    // An invalid QVariant and a Null one are both treated as Null.
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull && bNull;
    // Numbers win when either side is one: 3 and "3.0" both become 3.0 and match. When one side is
    // not numeric text (3 and "abc"), the comparison falls through to text.
    if (isNumberType(a) || isNumberType(b)) {
        bool okA = false;
        bool okB = false;
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        if (okA && okB)
            return x == y;
    }
    if (a.typeId() == QMetaType::QByteArray && b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return comparableText(a).compare(comparableText(b), ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
}

Field::Field(DataSet& dataSet, QString name) : m_dataSet(dataSet), m_name(std::move(name))
{
    // The label shown by editors starts as the field name.
    displayLabel = m_name;
}

QVariant Field::value() const
{
    return m_dataSet.currentValue(*this);
}

bool Field::isNull() const
{
    const QVariant v = value();
    return v.isNull() || !v.isValid();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull() || !v.isValid())
        return QString();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        // A time of exactly 00:00 shows as the ISO date alone; any other time goes through
        // dateTimeToText.
        return dt.time() == QTime(0, 0) ? dt.date().toString(Qt::ISODate) : dateTimeToText(dt);
    }
    if (v.typeId() == QMetaType::QByteArray)
        return QString::fromUtf8(v.toByteArray());
    return v.toString();
}

qlonglong Field::asInteger() const
{
    const QVariant v = value();
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    // Text such as "3.7" fails here, then reads as a double and is cut toward zero to 3.
    const qlonglong n = v.toLongLong(&ok);
    if (!ok) {
        const double d = v.toDouble(&ok);
        if (!ok)
            throw DataError(QStringLiteral("“%1”不是有效的整数值").arg(v.toString()));
        return qlonglong(d);
    }
    return n;
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.isNull() || !v.isValid())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok)
        throw DataError(QStringLiteral("“%1”不是有效的数值").arg(v.toString()));
    return d;
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.isNull() || !v.isValid())
        return QDateTime();
    return dateTimeFromText(v.toString());
}

QByteArray Field::asBytes() const
{
    // Text comes back as its UTF-8 bytes.
    const QVariant v = value();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

QVariant Field::oldValue() const
{
    return m_dataSet.previousValue(*this);
}

void Field::setValue(const QVariant& value)
{
    m_dataSet.setFieldValue(*this, value);
}

QVariant Field::convert(const QVariant& value) const
{
    // Null and invalid values stay Null for every kind.
    if (value.isNull() || !value.isValid())
        return QVariant();
    switch (m_kind) {
    case FieldKind::Integer:
    case FieldKind::AutoInc: {
        // Text is trimmed first: " 42 " becomes 42, blank text becomes Null, and "4.5" raises a
        // DataError.
        if (value.typeId() == QMetaType::QString) {
            const QString text = value.toString().trimmed();
            if (text.isEmpty())
                return QVariant();
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            if (!ok)
                throw DataError(QStringLiteral("“%1”不是有效的整数值").arg(text));
            return n;
        }
        bool ok = false;
        const qlonglong n = value.toLongLong(&ok);
        if (!ok)
            throw DataError(QStringLiteral("“%1”不是有效的整数值").arg(value.toString()));
        return n;
    }
    case FieldKind::Float: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // A value that is not numeric but blank becomes Null; any other non-numeric value raises a
        // DataError.
        if (!ok) {
            if (value.toString().trimmed().isEmpty())
                return QVariant();
            throw DataError(QStringLiteral("“%1”不是有效的数值").arg(value.toString()));
        }
        return d;
    }
    case FieldKind::DateTime: {
        // Invalid dates become Null, and a plain date gets the time 00:00.
        if (value.typeId() == QMetaType::QDateTime)
            return value.toDateTime().isValid() ? value : QVariant();
        if (value.typeId() == QMetaType::QDate)
            return value.toDate().isValid() ? QVariant(QDateTime(value.toDate(), QTime(0, 0))) : QVariant();
        const QString text = value.toString().trimmed();
        if (text.isEmpty())
            return QVariant();
        const QDateTime parsed = dateTimeFromText(text);
        if (!parsed.isValid())
            throw DataError(QStringLiteral("“%1”不是有效的日期时间").arg(text));
        return parsed;
    }
    case FieldKind::Blob:
        // Text is stored as its UTF-8 bytes, the same way asBytes reads it back.
        if (value.typeId() == QMetaType::QString)
            return value.toString().toUtf8();
        return value.toByteArray();
    case FieldKind::Text:
    case FieldKind::FixedText:
    case FieldKind::Memo:
    case FieldKind::Lookup: {
        // Date times are stored as text in the dateTimeToText form; empty text becomes Null, so
        // clearing an editor leaves the field Null.
        const QString text
            = value.typeId() == QMetaType::QDateTime ? dateTimeToText(value.toDateTime()) : value.toString();
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    }
    // Reached only for a kind outside the cases above, whose value passes through unchanged.
    return value;
}

} // namespace qvr::data
