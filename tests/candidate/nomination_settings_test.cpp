/*
 * Checks how NominationSettings writes a nomination choice. store() puts six values into the
 * settings table, moves the committee and selection-unit rows to the chosen department, and
 * updates the DataModule's own view of the settings. applyToCandidates() is the only call that
 * rewrites the candidates. The fixture fills a copied delivered database with a department and
 * unit that differ from every case's result, so each change can be seen. The first test runs store
 * and then apply for each case, and restores the candidates between cases; the second test shows
 * that a write failing in either step changes nothing.
 */
#include "candidate/nomination_settings.h"

#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/engine_error.h"
#include "support/test_databases.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace qvr;
using namespace qvr::testing;
using candidate::NominationChoice;
using candidate::NominationSettings;

namespace {

// Two candidates (one deleted) of channel 5, department 7 and an old unit; the settings on
// channel 3, department 101, without a named unit.
class NominationSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // open() returns an error text that is empty on success; ASSERT_TRUE inside SetUp ends the
        // test at once if the copy cannot be opened.
        ASSERT_TRUE(data.open(copyDeliveredDatabase(folder), data::databasePassword()).isEmpty());
        data.setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
        data.setSetting(QStringLiteral("遴选部门ID"), QStringLiteral("101"));
        data.setSetting(QStringLiteral("是否提名单位"), QStringLiteral("0"));
        // Both candidates start with the same old channel, department and unit, and one of them is
        // marked deleted; the expected results change both rows, so applying must reach deleted
        // candidates as well.
        db().execute(QStringLiteral("INSERT INTO 候选人 (姓名, 提名渠道ID, 遴选部门ID, 提名单位名称, 提名单位负责人, "
                                    "提名单位材料审查负责人, 是否删除) "
                                    "VALUES ('甲', 5, 7, '旧单位', '旧负责人', '旧审查人', '是'), ('乙', 5, 7, "
                                    "'旧单位', '旧负责人', '旧审查人', '否')"));
        db().execute(QStringLiteral("INSERT INTO 遴选委员会 (名称, 遴选部门ID) VALUES ('一组', 7)"));
        db().execute(QStringLiteral("INSERT INTO 遴选单位信息 (单位名称, 遴选部门ID) VALUES ('某部', 7)"));
    }
    // The connection is reached through the DataModule, so the test's raw SQL and the code under
    // test share one database.
    data::Connection& db() { return *data.connection(); }
    QVariant scalar(const QString& sql) { return db().scalar(sql); }
    // "channel department unit head checker" of each candidate.
    QStringList candidates()
    {
        QStringList rows;
        // Candidates are looked up by name. Because SQL's || yields NULL when any part is NULL, a
        // candidate with an empty column would read as an empty string rather than a partial line.
        for (const char* name : {"甲", "乙"})
            rows << db().scalar(QStringLiteral(
                                    "SELECT 提名渠道ID || ' ' || 遴选部门ID || ' ' || 提名单位名称 || ' ' || "
                                    "提名单位负责人 || ' ' || 提名单位材料审查负责人 FROM 候选人 WHERE 姓名 = :n"),
                                {{QStringLiteral("n"), QString::fromUtf8(name)}})
                        .toString();
        return rows;
    }
    // "channel department named name head checker" as stored.
    QString settings()
    {
        QStringList values;
        // The rows are read straight from the settings table rather than through data.setting(),
        // so the test sees what the database holds. A key with no value reads as an empty string,
        // which is how the academicians' case shows three blanks at the end.
        for (const char* key : {"遴选部门类别ID", "遴选部门ID", "是否提名单位", "提名单位名称", "提名单位负责人",
                                "提名单位材料审查负责人"})
            values << db().scalar(QStringLiteral("SELECT 值 FROM 下发系统设置 WHERE 字段 = :k"),
                                  {{QStringLiteral("k"), QString::fromUtf8(key)}})
                          .toString();
        return values.join(QLatin1Char(' '));
    }

    TempFolder folder;
    data::DataModule data;
};

// Only the channel, the department, the named-unit flag and the unit name vary between cases; the
// head and the checker are the same for every choice.
NominationChoice choice(int channel, int department, bool namedUnit, const QString& unitName = QStringLiteral("新单位"))
{
    return {channel, department, namedUnit, unitName, QStringLiteral("张三"), QStringLiteral("李四")};
}

} // namespace

TEST_F(NominationSettingsTest, TheChoiceIsStoredAndAppliedToEveryCandidate)
{
    // The academicians' channel (1) sets the department to -1, turns the named unit off and blanks
    // all three unit fields in the settings, and its candidates keep their old unit. With no named
    // unit the settings still keep the name, head and checker, but the candidates keep their old
    // values. The quote case checks that an apostrophe is stored as typed in both places.
    const struct {
        const char* what;
        NominationChoice choice;
        const char* settings;
        const char* candidate; // each candidate after the apply
        const char* department; // of the committee's and the selection unit's rows
    } cases[] = {
        {"a named unit", choice(4, 401, true), "4 401 1 新单位 张三 李四", "4 401 新单位 张三 李四", "401"},
        {"no named unit", choice(3, 102, false), "3 102 0 新单位 张三 李四", "3 102 旧单位 旧负责人 旧审查人", "102"},
        {"the academicians' channel", choice(1, 102, true), "1 -1 0   ", "1 -1 旧单位 旧负责人 旧审查人", "-1"},
        {"a name with a quote", choice(4, 401, true, QStringLiteral("O'Neil 研究所")),
         "4 401 1 O'Neil 研究所 张三 李四", "4 401 O'Neil 研究所 张三 李四", "401"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh NominationSettings is made for each case, so nothing carries over from the
        // object of the previous case.
        NominationSettings settingsOf(data);
        settingsOf.store(c.choice);
        EXPECT_EQ(settings(), QString::fromUtf8(c.settings));
        // data.setting() must already show the new channel after store() alone, without the
        // DataModule reading the database again.
        EXPECT_EQ(data.setting(QStringLiteral("遴选部门类别ID")), QString::number(c.choice.channel))
            << "the store follows";
        EXPECT_EQ(scalar(QStringLiteral("SELECT 遴选部门ID FROM 遴选委员会")).toString(),
                  QString::fromUtf8(c.department));
        EXPECT_EQ(scalar(QStringLiteral("SELECT 遴选部门ID FROM 遴选单位信息")).toString(),
                  QString::fromUtf8(c.department));
        EXPECT_EQ(candidates(),
                  (QStringList{QStringLiteral("5 7 旧单位 旧负责人 旧审查人"),
                               QStringLiteral("5 7 旧单位 旧负责人 旧审查人")}))
            << "storing alone leaves the candidates";

        // The same choice is applied after storing it, so the candidate columns are compared with
        // the values just written to the settings.
        settingsOf.applyToCandidates(c.choice);
        EXPECT_EQ(candidates(), QStringList(2, QString::fromUtf8(c.candidate)));
        // The candidates are put back to the fixture's values because the next case checks again
        // that store() alone leaves them as they were.
        db().execute(QStringLiteral("UPDATE 候选人 SET 提名渠道ID = 5, 遴选部门ID = 7, 提名单位名称 = '旧单位', "
                                    "提名单位负责人 = '旧负责人', 提名单位材料审查负责人 = '旧审查人'"));
    }
}

TEST_F(NominationSettingsTest, AFailedWriteLeavesSettingsAndDataAsTheyWere)
{
    NominationSettings settingsOf(data);
    const QString before = settings();
    // The selection unit's rows refuse the department after the settings were written.
    db().executeScript(QStringLiteral(
        "CREATE TRIGGER no_moves BEFORE UPDATE ON 遴选单位信息 BEGIN SELECT RAISE(ABORT, '不许改'); END;"));
    // The trigger aborts only the selection unit's update. The settings and the committee row were
    // already written by then, so when they are unchanged it shows that store() undoes every one
    // of its writes when one fails.
    EXPECT_THROW(settingsOf.store(choice(4, 401, true)), data::EngineError);
    EXPECT_EQ(settings(), before);
    // The DataModule's copy of the settings must also keep the old department after the failure.
    EXPECT_EQ(data.setting(QStringLiteral("遴选部门ID")), QStringLiteral("101")) << "the store shows the database";
    EXPECT_EQ(scalar(QStringLiteral("SELECT 遴选部门ID FROM 遴选委员会")).toInt(), 7);
    // The trigger is dropped so that the second half of the test can store a choice successfully.
    db().executeScript(QStringLiteral("DROP TRIGGER no_moves;"));

    // A unit name longer than a candidate's: the settings take it, the candidates do not.
    const NominationChoice tooLong = choice(4, 401, true, QString(60, QChar(0x540D)));
    settingsOf.store(tooLong);
    // Applying fails, and both candidates keep every old value, so applyToCandidates writes all
    // candidates or none.
    EXPECT_THROW(settingsOf.applyToCandidates(tooLong), data::EngineError);
    EXPECT_EQ(candidates(), QStringList(2, QStringLiteral("5 7 旧单位 旧负责人 旧审查人")));
}
