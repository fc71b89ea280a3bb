/*
 * Tests the nomination-opinions tab of the candidate editor on the CandidateFixture. The fixture
 * helpers reach the tab, its academician grid and values stored for the current candidate. setCell
 * and offered drive the last grid row through its model and item delegate, the way the cell
 * drop-down would. One test checks which opinion groups each nomination channel shows. The other
 * adds academicians in the grid, saves, and deletes them through the tab's action, checking the
 * stored list and link rows after each save.
 */
#include "data/engine/client_dataset.h"
#include "pages/candidate/tabs/nomination_opinions_tab.h"
#include "support/candidate_fixture.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"

#include <QComboBox>
#include <QGroupBox>
#include <QStyleOptionViewItem>
#include <memory>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

class NominationOpinionsTabTest : public CandidateFixture {
protected:
    NominationOpinionsTab* sugg() const { return tab<NominationOpinionsTab>(); }
    DBGrid* academicianGrid() const { return child<DBGrid>(sugg(), "academicianGrid"); }
    // Binds :id to the fixture's candidateId and returns the single value as text, so every query
    // passed in must use the :id parameter.
    QString stored(const QString& sql) { return scalar(sql, {{QStringLiteral("id"), candidateId}}).toString(); }
    QStringList academicianNames(int division)
    {
        QStringList names;
        // Reads one name per query by OFFSET and stops at the first null result. A division with
        // three academicians queries offsets 0, 1, 2 and 3, and returns three names sorted by 姓名.
        for (int n = 0;; ++n) {
            const QVariant name
                = scalar(QStringLiteral("SELECT 姓名 FROM 院士 WHERE 学部ID = :d ORDER BY 姓名 LIMIT 1 OFFSET :n"),
                         {{QStringLiteral("d"), division}, {QStringLiteral("n"), n}});
            if (name.isNull())
                return names;
            names << name.toString();
        }
    }
    // Sets a cell of the academician grid's last row as the drop-down would.
    void setCell(int column, const QString& text)
    {
        DataSetModel* model = academicianGrid()->dataModel();
        // The last row is the one being inserted. A failed ASSERT only returns from this helper;
        // the test carries on and reports the failure.
        ASSERT_TRUE(model->setData(model->index(model->rowCount() - 1, column), text, Qt::EditRole));
    }
    // What the drop-down of a cell in the last row offers, without its empty first entry.
    QStringList offered(int column)
    {
        DBGrid* grid = academicianGrid();
        const QModelIndex index = grid->dataModel()->index(grid->dataModel()->rowCount() - 1, column);
        // The editor is created only to read its items, and the unique_ptr deletes it when the
        // helper returns.
        std::unique_ptr<QWidget> editor(
            grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(), index));
        auto* box = qobject_cast<QComboBox*>(editor.get());
        QStringList texts;
        // Starting at 1 skips the empty first entry. If the delegate's editor is not a combo box,
        // the list stays empty.
        for (int i = 1; box && i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
};

} // namespace

TEST_F(NominationOpinionsTabTest, TheCandidatesChannelDecidesWhichOpinionsShow)
{
    // One candidate per case: its stored channel (null for none), which group boxes should be
    // visible, and whether the missing-channel message is expected.
    struct Case {
        QVariant channel;
        bool unitShown;
        bool academiciansShown;
        bool warned;
    } cases[] = {
        {1, false, true, false},
        {2, true, false, false},
        {QVariant(), true, true, true},
    };
    // The installation setting names channel 2, yet channel 1 still shows only the academicians'
    // group, so the candidate's own 提名渠道ID is what the tab reads.
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("2")); // the installation's channel does not count
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel.toString().toStdString());
        // Each case gets a fresh candidate with a distinct name and ID number. For n = 0 the
        // number ends in 1000, for n = 1 in 1001.
        const int id
            = insertCandidate(QStringLiteral("渠道%1").arg(n), QStringLiteral("11010119700101%1").arg(1000 + n));
        ++n;
        dataModule->connection()->execute(QStringLiteral("UPDATE 候选人 SET 提名渠道ID = :c WHERE ID = :id"),
                                          {{QStringLiteral("c"), c.channel}, {QStringLiteral("id"), id}});
        // Cleared so that only messages raised while opening this candidate are compared.
        messages.clear();
        openEditor(id);
        // isHidden tests an explicit hide, so it works even though the editor window is never
        // shown, where isVisible would be false for every widget.
        EXPECT_EQ(!child<QGroupBox>(sugg(), "unitOpinionsGroup")->isHidden(), c.unitShown);
        EXPECT_EQ(!child<QGroupBox>(sugg(), "academicianOpinionsGroup")->isHidden(), c.academiciansShown);
        EXPECT_EQ(messages, c.warned ? QStringList{QStringLiteral("请先设置提名渠道")} : QStringList());
    }
}

TEST_F(NominationOpinionsTabTest, AcademiciansAreAddedInTheGridAndDeletedThroughTheTab)
{
    NominationOpinionsTab* t = sugg();
    ClientDataSet& list = dataSet(QStringLiteral("AcadList"));
    const QStringList secondDivision = academicianNames(2);
    ASSERT_GE(secondDivision.size(), 2);

    // Appending puts AcadList into insert state with an empty row, which by itself does not count
    // as an unsubmitted edit.
    ASSERT_TRUE(t->addAcademicianAction()->execute());
    EXPECT_EQ(list.state(), DataSetState::Insert);
    EXPECT_FALSE(t->hasUnsubmittedEdits()) << "no academician chosen yet";
    setCell(0, QStringLiteral("信息与电子工程学部"));
    // Choosing the division by name fills its ID, 2 here, which is why the names come from
    // academicianNames(2).
    EXPECT_EQ(list.field(QStringLiteral("提名院士所在学部ID")).asInteger(), 2);
    // The drop-down for the name column offers exactly that division's academicians, sorted as the
    // helper sorts them.
    EXPECT_EQ(offered(1), secondDivision) << "only the division's academicians are offered";
    setCell(1, secondDivision[1]);
    EXPECT_TRUE(t->hasUnsubmittedEdits()) << "a chosen academician counts before the row is posted";
    EXPECT_TRUE(saveEnabled());

    // A second append first posts the pending row, so two rows reach the save.
    ASSERT_TRUE(t->addAcademicianAction()->execute()); // posts the first row
    setCell(0, QStringLiteral("信息与电子工程学部"));
    setCell(1, secondDivision[0]);
    save();
    // The candidate's stored 提名院士列表 joins the names with commas in row order: the second name
    // first, because its row was added first.
    EXPECT_EQ(stored(QStringLiteral("SELECT 提名院士列表 FROM 候选人 WHERE ID = :id")).trimmed(),
              secondDivision[1] + QStringLiteral(",") + secondDivision[0])
        << "in the order the rows were added";
    EXPECT_FALSE(t->hasUnsubmittedEdits());

    // Moves the current row to that academician so the delete action acts on it.
    ASSERT_TRUE(list.findRow(QStringLiteral("提名院士姓名"), secondDivision[1]));
    ASSERT_TRUE(t->deleteAcademicianAction()->execute());
    save();
    EXPECT_EQ(stored(QStringLiteral("SELECT 提名院士列表 FROM 候选人 WHERE ID = :id")).trimmed(), secondDivision[0]);
    // After the delete, the link table holds only the remaining academician's ID, matched by name
    // in 院士.
    EXPECT_EQ(stored(QStringLiteral("SELECT GROUP_CONCAT(提名院士ID) FROM 候选人提名院士 WHERE 候选人ID = :id")),
              scalar(QStringLiteral("SELECT ID FROM 院士 WHERE 姓名 = :n"), {{QStringLiteral("n"), secondDivision[0]}})
                  .toString());

    // Deleting from an empty list is refused by the data and changes nothing.
    ASSERT_TRUE(t->deleteAcademicianAction()->execute());
    save();
    messages.clear();
    // With no rows left, the action returns false, raises one message and leaves the data set with
    // no pending change.
    EXPECT_FALSE(t->deleteAcademicianAction()->execute());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_FALSE(list.hasPendingChanges());
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM 候选人提名院士 WHERE 候选人ID = :id")), QStringLiteral("0"));
}
