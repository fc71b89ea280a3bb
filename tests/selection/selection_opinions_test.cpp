#include "selection/selection_opinions.h"

#include "committee_data.h"
#include "data/engine/engine_error.h"

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;

TEST(VotesCheckTest, VotesNeedASoundNumberOfVotersAndStayWithinThem)
{
    const QString fixVoters = QStringLiteral("请先在“遴选委员会”中改正，再录入遴选得票数。");
    const struct {
        QVariant voters;
        const char* typed;
        int votes; // -1 when refused
        const char* problem; // "" when saved
        bool retype;
    } cases[] = {
        {15, "0", 0, "", false},
        {15, "15", 15, "", false},
        {15, " 7 ", 7, "", false},
        {1, "0", 0, "", false},
        {QVariant(), "0", 0, "", false},
        {QString(), "0", 0, "", false},
        {15, "16", -1, "遴选得票数应在 0-15 之间，请重新输入。", true},
        {15, "-1", -1, "遴选得票数应在 0-15 之间，请重新输入。", true},
        {15, "abc", -1, "遴选得票数应在 0-15 之间，请重新输入。", true},
        {15, "", -1, "遴选得票数应在 0-15 之间，请重新输入。", true},
        {15, "1.5", -1, "遴选得票数应在 0-15 之间，请重新输入。", true},
        {QVariant(), "1", -1, "遴选得票数应在 0-0 之间，请重新输入。", true},
        {-3, "0", -1, "本组的投票人数“-3”不正确，投票人数应为不小于1的整数。", false},
        {0, "0", -1, "本组的投票人数“0”不正确，投票人数应为不小于1的整数。", false},
        {QStringLiteral("x"), "0", -1, "本组的投票人数“x”不正确，投票人数应为不小于1的整数。", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(
            QStringLiteral("%1 voters, \"%2\"").arg(c.voters.toString(), QString::fromUtf8(c.typed)).toStdString());
        const selection::VotesCheck check = selection::checkVotes(QString::fromUtf8(c.typed), c.voters);
        EXPECT_EQ(check.votes.value_or(-1), c.votes);
        const QString problem = QString::fromUtf8(c.problem);
        EXPECT_EQ(check.problem, problem.startsWith(QStringLiteral("本组")) ? problem + fixVoters : problem);
        EXPECT_EQ(check.retype, c.retype);
    }
}

namespace {

// A candidate's votes and opinion as the selection opinion page reads them.
class SelectionOpinionsTest : public CommitteeData {
protected:
    void SetUp() override
    {
        CommitteeData::SetUp();
        candidates.setConnection(&db());
        opinion.setConnection(&db());
        group = groupUuid(addGroup(1, QStringLiteral("第一组")));
        id = addCandidate(QStringLiteral("甲"), group, 3, QStringLiteral("否"), QStringLiteral("原意见"));
        candidates.setSql(QStringLiteral("SELECT ID, 姓名, 遴选委员会UUID, 遴选得票数 FROM 候选人 WHERE ID=:id"));
        candidates.setParam(QStringLiteral("id"), id);
        candidates.open();
        opinion.setSql(QStringLiteral("SELECT 候选人ID, 遴选部门意见 FROM 候选人补充信息 WHERE 候选人ID=:id"));
        opinion.setParam(QStringLiteral("id"), id);
        opinion.setKeyFields({QStringLiteral("候选人ID")});
        opinion.open();
    }
    void typeOpinion(const QString& text)
    {
        opinion.edit();
        opinion.field(QStringLiteral("遴选部门意见")).setValue(text);
    }
    QString stored()
    {
        return scalar(
                   QStringLiteral("SELECT IFNULL(c.遴选得票数, '') || '/' || IFNULL(o.遴选部门意见, '') FROM 候选人 c "
                                  "JOIN 候选人补充信息 o ON o.候选人ID = c.ID WHERE c.ID=:id"),
                   {{QStringLiteral("id"), id}})
            .toString();
    }

    QVariant group;
    int id = 0;
    Query candidates;
    Query opinion;
};

} // namespace

TEST_F(SelectionOpinionsTest, VotesAndOpinionAreWrittenTogetherOrNotAtAll)
{
    const struct {
        const char* what;
        const char* trigger; // on the table whose write fails; "" for none
        bool opinionTyped;
        const char* stored;
        int shownVotes; // -1: the refused votes are still being edited
    } cases[] = {
        {"both", "", true, "9/新意见", 9},
        {"votes alone", "", false, "9/原意见", 9},
        {"the opinion fails", "候选人补充信息", true, "3/原意见", 3},
        {"the votes fail", "候选人", true, "3/原意见", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        db().execute(QStringLiteral("UPDATE 候选人 SET 遴选得票数 = 3"));
        db().execute(QStringLiteral("UPDATE 候选人补充信息 SET 遴选部门意见 = '原意见'"));
        candidates.refresh();
        opinion.refresh();
        const bool fails = *c.trigger != '\0';
        if (fails)
            db().executeScript(
                QStringLiteral("CREATE TRIGGER refused BEFORE UPDATE ON %1 BEGIN SELECT RAISE(ABORT, '不许改'); END;")
                    .arg(QString::fromUtf8(c.trigger)));
        if (c.opinionTyped)
            typeOpinion(QStringLiteral("新意见"));

        if (fails)
            EXPECT_THROW(selection::saveVotesAndOpinion(db(), candidates, opinion, 9), EngineError);
        else
            selection::saveVotesAndOpinion(db(), candidates, opinion, 9);
        EXPECT_EQ(stored(), QString::fromUtf8(c.stored));
        EXPECT_EQ(candidates.isEditing(), c.shownVotes < 0);
        if (c.shownVotes >= 0) {
            EXPECT_EQ(candidates.field(QStringLiteral("遴选得票数")).asInteger(), c.shownVotes)
                << "the row shows the database";
        }
        if (fails) {
            EXPECT_TRUE(opinion.isEditing()) << "the typed opinion is kept for another try";
            EXPECT_EQ(opinion.field(QStringLiteral("遴选部门意见")).asString(), QStringLiteral("新意见"));
            opinion.revert();
            candidates.revert();
            db().executeScript(QStringLiteral("DROP TRIGGER refused;"));
        }
    }
}
