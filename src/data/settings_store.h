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

// Writes a settings value, adding the row when the key has none (keys the delivered
// database does not hold until they are first set).
inline void writeSetting(Connection& connection, const QString& key, const QString& value)
{
    const Params row{{QStringLiteral("key"), key}, {QStringLiteral("value"), value}};
    if (connection.execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = :value WHERE 字段 = :key"), row) == 0)
        connection.execute(QStringLiteral("INSERT INTO 下发系统设置 (字段, 值) VALUES (:key, :value)"), row);
}

} // namespace qvr::data
