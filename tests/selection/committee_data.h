/*
 * Each test gets a fresh database copy, opened through the data module, and the three settings are
 * written before the test body runs. The helpers insert groups, members and candidates with plain
 * SQL and read back through the same connection, so the tests check what is actually stored.
 * Members refer to a group by its ID, but candidates refer to it by its UUID, which is why tests
 * pass groupUuid(...) to addCandidate.
 */
#pragma once

// A private copy of the delivered database behind a data module, set up as a selection
// department (channel 3, department 101) working in groups, and the rows the selection
// tests make in it.

#include "core/identity_text.h"
#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/query.h"
#include "support/numbered_rows.h"
#include "support/test_databases.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace qvr::testing {

class CommitteeData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // open reports an error as text, so anything non-empty fails the assertion and stops the
        // test before the settings are written.
        ASSERT_TRUE(data.open(copyDeliveredDatabase(folder), data::databasePassword()).isEmpty());
        data.setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
        data.setSetting(QStringLiteral("遴选部门ID"), QStringLiteral("101"));
        data.setSetting(QStringLiteral("是否分组"), QStringLiteral("1"));
    }

    data::Connection& db() { return *data.connection(); }
    QVariant scalar(const QString& sql, const data::Params& params = {}) { return db().scalar(sql, params); }

    // A group of the department; returns its ID.
    int addGroup(int number, const QString& name, const QVariant& voters = 15, int department = 101,
                 const QString& year = QStringLiteral("2011"))
    {
        // Each group gets a fresh UUID. The defaults put it in department 101 for 2011 with 15
        // voters. Tests pass another department or year to make rows that must not count.
        db().execute(
            QStringLiteral("INSERT INTO 遴选委员会 (遴选委员会UUID, 增选年度, 遴选部门ID, 序号, 名称, 投票人数) "
                           "VALUES (:u, :y, :d, :n, :name, :voters)"),
            {{QStringLiteral("u"), data::newIdentityText()},
             {QStringLiteral("y"), year},
             {QStringLiteral("d"), department},
             {QStringLiteral("n"), number},
             {QStringLiteral("name"), name},
             {QStringLiteral("voters"), voters}});
        // This ID is what members refer to, while candidates refer to the group's UUID.
        return int(db().lastInsertId());
    }
    QVariant groupUuid(int group)
    {
        return scalar(QStringLiteral("SELECT 遴选委员会UUID FROM 遴选委员会 WHERE ID=:id"),
                      {{QStringLiteral("id"), group}});
    }
    void addMember(int group, int number, const QString& name)
    {
        db().execute(
            QStringLiteral(
                "INSERT INTO 遴选委员会成员 (增选年度, 遴选委员会ID, 序号, 姓名) VALUES ('2011', :g, :n, :name)"),
            {{QStringLiteral("g"), group}, {QStringLiteral("n"), number}, {QStringLiteral("name"), name}});
    }
    // A candidate with its companion row; returns its ID.
    int addCandidate(const QString& name, const QVariant& group, const QVariant& votes = QVariant(),
                     const QString& deleted = QStringLiteral("否"), const QVariant& opinion = QVariant())
    {
        // A null group or vote count is stored as NULL. The supplementary row is written for the
        // new ID with the year 2011.
        db().execute(
            QStringLiteral("INSERT INTO 候选人 (姓名, 遴选委员会UUID, 遴选得票数, 是否删除) VALUES (:n, :g, :v, :d)"),
            {{QStringLiteral("n"), name},
             {QStringLiteral("g"), group},
             {QStringLiteral("v"), votes},
             {QStringLiteral("d"), deleted}});
        const int id = int(db().lastInsertId());
        db().execute(
            QStringLiteral(
                "INSERT INTO 候选人补充信息 (候选人ID, 增选年度, 遴选部门意见) VALUES (:id, '2011', :opinion)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("opinion"), opinion}});
        return id;
    }
    // "group/votes" of a candidate, empty parts for NULL.
    QString placeOf(int candidate)
    {
        // E.g. UUID U with 30 votes gives "U/30"; no group and no votes gives "/".
        return scalar(
                   QStringLiteral(
                       "SELECT IFNULL(遴选委员会UUID, '') || '/' || IFNULL(遴选得票数, '') FROM 候选人 WHERE ID=:id"),
                   {{QStringLiteral("id"), candidate}})
            .toString();
    }
    QString storedSetting(const QString& key)
    {
        // Reads the settings table directly rather than through the data module, so tests can
        // compare the stored value with the module's.
        return scalar(QStringLiteral("SELECT 值 FROM 下发系统设置 WHERE 字段=:k"), {{QStringLiteral("k"), key}})
            .toString();
    }

    QStringList groups() { return committeeGroups(db()); }
    QStringList members(int group) { return committeeMembers(db(), group); }

    TempFolder folder;
    data::DataModule data;
};

} // namespace qvr::testing
