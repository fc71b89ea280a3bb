/*
 * Derives the installation's name from settings rows and two dictionary tables, and builds dated
 * file names from it; readSetting gives empty text for a key without a row.
 */
#include "installation_name.h"

#include "settings_store.h"

#include "data/engine/connection.h"

#include <QRegularExpression>
#include <QStringList>

namespace qvr::data {

QString installationName(Connection& connection)
{
    const QString unit = readSetting(connection, QStringLiteral("提名单位名称")).trimmed();
    // The unit's own name wins only when the flag trims to exactly "1" and the name is not blank.
    if (readSetting(connection, QStringLiteral("是否提名单位")).trimmed() == QLatin1String("1") && !unit.isEmpty())
        return unit;
    // toInt turns a missing or non-numeric setting into ID 0 before the lookup.
    const auto nameOf = [&connection](const char* table, const char* setting) {
        return connection
            .scalar(QStringLiteral("SELECT 名称 FROM %1 WHERE ID = :id").arg(QString::fromUtf8(table)),
                    {{QStringLiteral("id"), readSetting(connection, QString::fromUtf8(setting)).trimmed().toInt()}})
            .toString()
            .trimmed();
    };
    const QString department = nameOf("字典省市部委", "遴选部门ID");
    return department.isEmpty() ? nameOf("字典提名渠道", "遴选部门类别ID") : department;
}

QString datedFileName(const QString& installation, const QString& what, const QDate& day)
{
    // Each run of these characters becomes one underscore, e.g. "教育 部" gives "教育_部"; parts left
    // empty are skipped, never joined.
    static const QRegularExpression notInNames(QStringLiteral("[\\\\/:*?\"<>|\\s]+"));
    QStringList parts;
    for (const QString& part : {installation, what, day.toString(QStringLiteral("yyyyMMdd"))})
        if (const QString cleaned = QString(part).replace(notInNames, QStringLiteral("_")); !cleaned.isEmpty())
            parts << cleaned;
    return parts.join(QLatin1Char('-'));
}

} // namespace qvr::data
