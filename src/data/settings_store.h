#pragma once

#include "data/engine/connection.h"

#include <QString>

namespace qvr::data {

inline const QString kSettingsTable = QStringLiteral("下发系统设置");
// The program version a database was made for; exchange files and backups must match it.
inline const QString kVersionKey = QStringLiteral("软件版本");

// A settings value of the database on the connection, or empty text when the key has no row.
// For code without the data module (the batch tool and the classes it shares).
inline QString readSetting(Connection& connection, const QString& key)
{
    return connection
        .scalar(QStringLiteral("SELECT 值 FROM 下发系统设置 WHERE 字段 = :key"), {{QStringLiteral("key"), key}})
        .toString();
}

} // namespace qvr::data
