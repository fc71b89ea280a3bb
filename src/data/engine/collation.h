#pragma once

#include <QString>
#include <QVariant>

namespace qvr::data {

// Compares texts as Chinese readers order them: Chinese characters by their pinyin, the
// way ICU's collation for zh_CN does (<0, 0 or >0).
int compareChinese(const QString& a, const QString& b);

// Orders values as a list shows them to a reader: no value first, numbers as numbers,
// dates as dates, texts by compareChinese.
int compareForDisplay(const QVariant& a, const QVariant& b);

} // namespace qvr::data
