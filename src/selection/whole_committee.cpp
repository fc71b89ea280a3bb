/*
 * Decides whether a department works without groups, and finds or creates the single committee row
 * that then stands for the whole committee.
 */
#include "whole_committee.h"

#include "core/identity_text.h"
#include "data/settings_store.h"

namespace qvr::exchange {

bool worksWithoutGroups(data::Connection& db)
{
    const auto setting = [&db](const char* key) { return data::readSetting(db, QString::fromUtf8(key)); };
    // All six settings must agree: no groups, not a nominating unit, a department category other
    // than 1 and -1, and a department ID that is set and is not -1.
    return setting("是否分组") == QLatin1String("0") && setting("是否提名单位") == QLatin1String("0")
        && setting("遴选部门类别ID") != QLatin1String("1") && setting("遴选部门类别ID") != QLatin1String("-1")
        && setting("遴选部门ID") != QLatin1String("-1") && !setting("遴选部门ID").isEmpty();
}

QString wholeCommitteeIdentity(data::Connection& db)
{
    const data::Params key{{QStringLiteral("dept"), data::readSetting(db, QStringLiteral("遴选部门ID")).toLongLong()},
                           {QStringLiteral("name"), kWholeCommitteeName}};
    const QString where = QStringLiteral(" FROM 遴选委员会 WHERE 遴选部门ID=:dept AND 名称=:name");
    // When such rows repeat, the one with the lowest ID wins. If there is none, a row with number
    // 0 and a fresh identity is inserted.
    if (db.scalar(QStringLiteral("SELECT COUNT(*)") + where, key).toLongLong() > 0)
        return db.scalar(QStringLiteral("SELECT 遴选委员会UUID") + where + QStringLiteral(" ORDER BY ID LIMIT 1"), key)
            .toString();
    QString identity = data::newIdentityText();
    db.execute(QStringLiteral("INSERT INTO 遴选委员会 (增选年度, 遴选部门ID, 序号, 名称, 遴选委员会UUID) "
                              "VALUES (:year, :dept, :number, :name, :uuid)"),
               {{QStringLiteral("year"), data::readSetting(db, QStringLiteral("提名年份"))},
                {QStringLiteral("dept"), key.value(QStringLiteral("dept"))},
                {QStringLiteral("number"), 0},
                {QStringLiteral("name"), kWholeCommitteeName},
                {QStringLiteral("uuid"), identity}});
    return identity;
}

} // namespace qvr::exchange
