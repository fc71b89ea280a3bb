/*
 * Gives an order for sorting values as a reader sees them. compareChinese compares texts with a
 * collator for the Chinese locale and folds its result to -1, 0 or 1. compareForDisplay sorts
 * missing values first, then compares two date-times by time and two non-text values as numbers
 * when both convert, and hands every other pair to compareChinese as text.
 */
#include "collation.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>

namespace qvr::data {

int compareChinese(const QString& a, const QString& b)
{
    // A collator is not to be shared between threads; building one costs more than a compare.
    thread_local const QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    // Only the sign of the collator's result is kept, so callers can compare against -1 and 1 as
    // well as against zero.
    const int order = collator.compare(a, b);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

int compareForDisplay(const QVariant& a, const QVariant& b)
{
    // A value that is invalid counts as null too, so an unset QVariant and a typed null rank
    // together, ahead of every real value.
    const bool aNull = a.isNull() || !a.isValid();
    const bool bNull = b.isNull() || !b.isValid();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    const bool aText = a.typeId() == QMetaType::QString;
    const bool bText = b.typeId() == QMetaType::QString;
    if (a.typeId() == QMetaType::QDateTime && b.typeId() == QMetaType::QDateTime) {
        const QDateTime x = a.toDateTime();
        const QDateTime y = b.toDateTime();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // Numbers are compared as numbers only when neither side is a string: ints 9 and 10 give 9
    // first, but the strings "9" and "10" go on to the text comparison and "10" comes first.
    if (!aText && !bText) {
        bool okA = false;
        bool okB = false;
        const double x = a.toDouble(&okA);
        const double y = b.toDouble(&okB);
        if (okA && okB)
            return x < y ? -1 : x > y ? 1 : 0;
    }
    // Mixed pairs, such as a number against a text or a date-time against a number, reach this
    // line and are compared as text.
    return compareChinese(a.toString(), b.toString());
}

} // namespace qvr::data
