#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace qvr::data {

// Named statement parameters: ":ID" in the text is the key "ID" here.
using Params = QVariantMap;

// Date-times are stored as sortable ISO-8601 text.
inline constexpr const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";

QString dateTimeToText(const QDateTime& value);
QDateTime dateTimeFromText(const QString& text);

} // namespace qvr::data
