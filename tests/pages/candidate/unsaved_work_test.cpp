// Work typed into the candidate pages is never lost without the user's word: the editor's
// leave question, the record tabs' 增加 and Esc, and a failed save of a new candidate.
#include "pages/candidate/candidate_add_page.h"
#include "pages/candidate/tabs/awards_tab.h"
#include "pages/candidate/tabs/contact_tab.h"
#include "pages/candidate/tabs/education_tab.h"
#include "support/candidate_fixture.h"
#include "support/typing.h"

#include "data/engine/client_dataset.h"
#include "data/engine/query.h"
#include "shell/page_registry.h"
#include "widgets/action.h"
#include "widgets/db_editors.h"
#include "widgets/popup_editors.h"

#include <QTabWidget>
#include <QTest>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// Helpers for reading back what was stored and for driving the editor's tabs and record buttons
// with keys and clicks.
class UnsavedCandidateWorkTest : public CandidateFixture {
protected:
    // Runs the query with :id bound to the fixture's candidate and returns the first value as
    // text. It reads the database, not the editor.
    QString stored(const char* sql)
    {
        return scalar(QString::fromUtf8(sql), {{QStringLiteral("id"), candidateId}}).toString();
    }
    // Runs SQL straight on the data module's connection. The loops below use it to reset rows
    // between cases.
    void execute(const QString& sql) { dataModule->connection()->execute(sql); }

    // The editor on screen with the tab's sheet current, as a click on its header makes it.
    void showTab(BaseTab* tab)
    {
        editor->resize(1000, 700);
        editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));
        auto* sheets = child<QTabWidget>(editor.get(), "tabWidget");
        // sheetIndexOf gives the position of the tab's sheet in tabWidget, which is then made
        // current.
        sheets->setCurrentIndex(editor->sheetIndexOf(tab));
    }
    // Searches all descendants of host, not only its direct children, for the button bound to the
    // action. Returns null when there is none.
    static ActionButton* buttonOf(QWidget* host, Action* action)
    {
        for (ActionButton* button : host->findChildren<ActionButton*>())
            if (button->action() == action)
                return button;
        return nullptr;
    }
    // The action is re-evaluated before isEnabled is read, so the answer follows the dataset's
    // current state.
    static bool offered(Action* action)
    {
        action->reevaluate();
        return action->isEnabled();
    }
    // Clears the field as a user would, with Ctrl+A and then Backspace, and types the new text. An
    // empty text leaves the field empty.
    static void retype(QWidget* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        typeText(edit, text);
    }
};

} // namespace

TEST_F(UnsavedCandidateWorkTest, LeavingTheEditorAsksToSaveAndGoesOnlyOnceTheSaveSucceeded)
{
    const QString question = QStringLiteral("候选人信息尚未保存，要继续吗？");
    const struct {
        const char* what;
        MessageResult answer;
        bool emptyName; // the save is refused: a candidate needs a name
        bool leaves;
        const char* storedPhone;
    } cases[] = {
        {"取消", MessageResult::Cancel, false, false, ""},
        {"不保存", MessageResult::Discard, false, true, ""},
        {"保存", MessageResult::Save, false, true, "13800000000"},
        {"保存, refused", MessageResult::Save, true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case reopens the editor, so nothing typed in the previous case carries over.
        openEditor(candidateId);
        auto* contact = tab<ContactTab>();
        typeText(child<DBTextEdit>(contact, "mobileEdit"), QStringLiteral("13800000000"));
        if (c.emptyName)
            retype(child<DBTextEdit>(editor.get(), "nameEdit"), QString());
        messages.clear();
        answer({c.answer});
        // canClose gives whether the editor may go. With Cancel it stays, with Discard it leaves
        // without writing, and with Save it leaves only if the save succeeded.
        EXPECT_EQ(editor->canClose(), c.leaves);
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.first(), question);
        // With the name emptied, a second message follows the question: the reason the save was
        // refused.
        EXPECT_EQ(messages.size(), c.emptyName ? 2 : 1) << "a refused save says why";
        // ifnull makes an unset phone read as empty. Only the successful Save case finds the typed
        // number stored.
        EXPECT_EQ(stored("SELECT ifnull(移动电话, '') FROM 候选人联系信息 WHERE 候选人ID = :id"),
                  QString::fromUtf8(c.storedPhone));
        // The name stays 测试人 in every case, because the refused save wrote nothing, not even the
        // cleared name.
        EXPECT_EQ(stored("SELECT 姓名 FROM 候选人 WHERE ID = :id"), QStringLiteral("测试人"));
        if (!c.leaves) {
            EXPECT_EQ(child<DBTextEdit>(contact, "mobileEdit")->text(), QStringLiteral("13800000000"))
                << "what was typed is kept";
        }
        // Clears the phone on every contact row, so the next case starts from an empty stored
        // phone.
        execute(QStringLiteral("UPDATE 候选人联系信息 SET 移动电话 = NULL"));
    }
}

// For each record tab, 增加 posts the row being typed and begins another, and Esc throws away only
// the row that was never posted.
TEST_F(UnsavedCandidateWorkTest, AddPostsTheNewRowAndEscAbandonsOnlyARowNeverPosted)
{
    const struct {
        // find picks the tab out of the editor page. stem names the tab's dataset, and the query
        // at the end uses it to choose the table.
        BaseTab* (*find)(const CandidateEditPage&);
        const char* stem;
        const char* editor; // where the first value of a row is typed
        const char* valueField; // its field
        const char* missingBox; // a required value left out of the first row, typed after the refusal
        const char* missingText;
    } tabs[] = {
        {[](const CandidateEditPage& p) -> BaseTab* { return p.findChild<EducationTab*>(); }, "SchoolRecord",
         "schoolEdit", "学校", nullptr, nullptr},
        {[](const CandidateEditPage& p) -> BaseTab* { return p.findChild<AwardsTab*>(); }, "Prize", "nameEdit",
         "奖项名称", "yearBox", "2001"},
    };
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.stem);
        openEditor(candidateId);
        messages.clear();
        BaseTab* tab = t.find(*editor);
        ASSERT_NE(tab, nullptr);
        showTab(tab);
        // dataSet(stem) is the client dataset that the tab's rows are entered into.
        ClientDataSet& list = dataSet(QString::fromUtf8(t.stem));
        ActionButton* add = buttonOf(tab, tab->appendAction());
        ASSERT_NE(add, nullptr);
        // A change elsewhere in the dossier, which Esc must leave alone.
        retype(child<DBTextEdit>(editor.get(), "nameEdit"), QStringLiteral("Wang"));

        // The first click begins an insert on an empty row, putting the dataset into Insert.
        QTest::mouseClick(add, Qt::LeftButton);
        ASSERT_EQ(list.state(), DataSetState::Insert);
        // While the new row is untouched, append stays off, so repeated clicks cannot pile up
        // empty rows.
        EXPECT_FALSE(offered(tab->appendAction())) << "a row left as it came is not posted for another";
        auto* first = child<QWidget>(tab, t.editor);
        typeText(first, QStringLiteral("A1"));
        ASSERT_TRUE(offered(tab->appendAction()));
        // The second click tries to post "A1". On the awards tab the year is still missing, so the
        // post is refused.
        QTest::mouseClick(add, Qt::LeftButton);
        if (t.missingBox) {
            // Not valid yet: told, and the row stays as typed for the missing value.
            EXPECT_EQ(messages.size(), 1);
            // Nothing is posted, and the row stays in Insert with "A1" in it, waiting for the
            // missing value.
            EXPECT_EQ(list.recordCount(), 0);
            ASSERT_EQ(list.state(), DataSetState::Insert);
            EXPECT_EQ(list.field(QString::fromUtf8(t.valueField)).asString(), QStringLiteral("A1"));
            auto* box = child<DBComboBox>(tab, t.missingBox);
            typeText(box->lineEdit(), QString::fromUtf8(t.missingText));
            // With the year typed in, the third click posts the row.
            QTest::mouseClick(add, Qt::LeftButton);
        }
        EXPECT_EQ(list.recordCount(), 1) << "the first row is posted";
        ASSERT_EQ(list.state(), DataSetState::Insert) << "and the next one begun";
        // The row begun after the post is numbered 2, one past the posted row.
        EXPECT_EQ(list.field(QStringLiteral("序号")).asInteger(), 2);
        typeText(first, QStringLiteral("B2"));

        // Esc cancels only the unposted "B2" row. The posted "A1" row and the name changed
        // elsewhere both remain.
        QTest::keyClick(first, Qt::Key_Escape);
        EXPECT_EQ(list.state(), DataSetState::Browse);
        EXPECT_EQ(list.recordCount(), 1);
        EXPECT_EQ(list.field(QString::fromUtf8(t.valueField)).asString(), QStringLiteral("A1"));
        EXPECT_EQ(child<DBTextEdit>(editor.get(), "nameEdit")->text(), QStringLiteral("Wang"));

        // The save writes the changed name and the posted row together.
        save();
        EXPECT_EQ(stored("SELECT 姓名 FROM 候选人 WHERE ID = :id"), QStringLiteral("Wang"));
        // 序号 is joined to the value, so a single row numbered 1 with "A1" reads "1A1". "B2" must
        // be absent.
        EXPECT_EQ(
            scalar(QStringLiteral("SELECT group_concat(序号 || %1, ',') FROM %2 WHERE 候选人ID = :id")
                       .arg(QString::fromUtf8(t.valueField),
                            QString::fromUtf8(t.stem) == QLatin1String("Prize") ? QStringLiteral("候选人科技奖项")
                                                                                : QStringLiteral("候选人主要学历")),
                   {{QStringLiteral("id"), candidateId}})
                .toString(),
            QStringLiteral("1A1"));
        // Puts the name back, so the next tab's case starts from the fixture's candidate.
        execute(QStringLiteral("UPDATE 候选人 SET 姓名 = '测试人'"));
    }
}

TEST_F(UnsavedCandidateWorkTest, AFailedSaveOfANewCandidateKeepsWhatWasTyped)
{
    // The last of the companion rows cannot be written: the whole save is rolled back.
    execute(QStringLiteral(
        "CREATE TRIGGER no_contact BEFORE INSERT ON 候选人联系信息 BEGIN SELECT RAISE(ABORT, '联系信息不可写'); END;"));
    // The add page is created through the page registry by its class and owned by the unique_ptr.
    std::unique_ptr<CandidateAddPage> page(
        static_cast<CandidateAddPage*>(createPage(pageClass<CandidateAddPage>(), 0)));
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    typeText(child<DBTextEdit>(page.get(), "nameEdit"), QStringLiteral("Zhao"));
    // Lists chosen with the keys: each moves off the first entry, whatever was shown.
    const auto chooseLast = [](QComboBox* box) {
        box->setFocus();
        // End moves the list to its last entry. Its text is returned, so the checks after the
        // failed save do not depend on which entries the list holds.
        QTest::keyClick(box, Qt::Key_End);
        return box->currentText();
    };
    const QString gender = chooseLast(child<DBComboBox>(page.get(), "genderList"));
    auto* birthDate = child<DBDateEdit>(page.get(), "birthDateEdit");
    typeText(birthDate->lineEdit(), QStringLiteral("1962-03-04"));
    // Return commits the typed date to the date editor.
    QTest::keyClick(birthDate->lineEdit(), Qt::Key_Return);
    auto* idType = child<DBComboBox>(page.get(), "idTypeList");
    ASSERT_EQ(chooseLast(idType), QStringLiteral("其它"));
    typeText(child<DBTextEdit>(page.get(), "idNumberEdit"), QStringLiteral("P1234567"));
    auto* division = child<DBLookupComboBox>(page.get(), "divisionList");
    const QString chosenDivision = chooseLast(division);
    // The chosen division must carry a positive ID, so the saved row points at a real division.
    ASSERT_GT(division->currentData().toInt(), 0);
    // The number of candidates before the save, for checking that the rollback leaves it
    // unchanged.
    const int before = scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人")).toInt();

    auto* save = child<Action>(page.get(), "saveAction");
    // The trigger aborts the contact row's insert. The save then returns false, and the candidate
    // row is not kept either.
    EXPECT_FALSE(save->execute());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人")).toInt(), before);
    ASSERT_EQ(messages.size(), 1);
    // The one message carries the trigger's own error text.
    EXPECT_TRUE(messages.first().contains(QStringLiteral("联系信息不可写"))) << messages.first().toStdString();
    // Every field keeps what was typed or chosen, so the user can simply save again.
    EXPECT_EQ(child<DBTextEdit>(page.get(), "nameEdit")->text(), QStringLiteral("Zhao"));
    EXPECT_EQ(child<DBTextEdit>(page.get(), "idNumberEdit")->text(), QStringLiteral("P1234567"));
    EXPECT_EQ(birthDate->date(), QDate(1962, 3, 4));
    EXPECT_EQ(idType->currentText(), QStringLiteral("其它"));
    EXPECT_EQ(child<DBComboBox>(page.get(), "genderList")->currentText(), gender);
    EXPECT_EQ(division->currentText(), chosenDivision);

    // Once the cause is gone, the same form is saved as it stands.
    execute(QStringLiteral("DROP TRIGGER no_contact"));
    // Once the trigger is dropped, the same action succeeds without anything being retyped.
    EXPECT_TRUE(save->execute());
    // The newest candidate by ID holds the typed name, number and type.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT 姓名 || '/' || 证件号码 || '/' || 证件类型 FROM 候选人 ORDER BY ID DESC LIMIT 1"))
            .toString(),
        QStringLiteral("Zhao/P1234567/其它"));
}
