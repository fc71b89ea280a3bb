// Esc in the candidate editor: pressed to close a drop-down it closes only that; pressed with
// changes not yet saved it asks before anything is thrown away.
#include "support/candidate_fixture.h"
#include "support/typing.h"

#include "widgets/db_editors.h"
#include "widgets/popup_editors.h"

#include <QApplication>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <functional>

using namespace qvr;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// A key pressed as the window system delivers it: to the open drop-down when there is one,
// else to the widget with the focus.
void pressWhereFocused(Qt::Key key)
{
    QWidget* target = QApplication::activePopupWidget();
    // Inside an open popup, the key goes to the popup's own focus widget, such as its list view.
    if (target && target->focusWidget())
        target = target->focusWidget();
    if (!target)
        target = QApplication::focusWidget();
    // Without a popup or a focused widget the helper fails; the ASSERT returns from this helper
    // only.
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, key);
}

class EscapeKeyTest : public CandidateFixture {
protected:
    void SetUp() override
    {
        CandidateFixture::SetUp();
        showEditor();
    }
    void showEditor()
    {
        editor->resize(1024, 700);
        editor->show();
        editor->activateWindow();
        // Key events in these tests are sent only after the window is active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }
    // Switches to the sheet with this caption and returns the named child on it; with no such
    // sheet it records a failure and returns null.
    QWidget* onSheet(const char* caption, const char* name)
    {
        auto* sheets = child<QTabWidget>(editor.get(), "tabWidget");
        for (int i = 0; i < sheets->count(); ++i)
            if (sheets->tabText(i) == QString::fromUtf8(caption)) {
                sheets->setCurrentIndex(i);
                return child<QWidget>(sheets->widget(i), name);
            }
        ADD_FAILURE() << "no sheet " << caption;
        return nullptr;
    }
    DBTextEdit* nameEdit() { return child<DBTextEdit>(editor.get(), "nameEdit"); }
    // End moves the cursor past the stored name, so typing appends, e.g. "测试人" plus "甲" gives
    // "测试人甲".
    void typeIntoName(const QString& text)
    {
        nameEdit()->setFocus();
        QTest::keyClick(nameEdit(), Qt::Key_End);
        typeText(nameEdit(), text);
    }
    QString storedName()
    {
        return scalar(QStringLiteral("SELECT 姓名 FROM 候选人 WHERE ID = :id"), {{QStringLiteral("id"), candidateId}})
            .toString();
    }
};

} // namespace

TEST_F(EscapeKeyTest, EscWithADropDownOpenClosesOnlyTheDropDown)
{
    // The first tool button inside a popup editor is taken as the button that opens its drop-down.
    const auto dropDownButton
        = [](QWidget* editor) { QTest::mouseClick(editor->findChild<QToolButton*>(), Qt::LeftButton); };
    const struct {
        const char* what;
        std::function<void()> open;
    } cases[] = {
        {"drop-down list",
         [this] {
             QWidget* box = onSheet("基本资料", "genderBox");
             box->setFocus();
             // Alt+Down opens a combo box's list without changing its value.
             QTest::keyClick(box, Qt::Key_Down, Qt::AltModifier);
         }},
        {"lookup list",
         [this] {
             auto* list = child<QWidget>(editor.get(), "proposedDivisionList");
             list->setFocus();
             QTest::keyClick(list, Qt::Key_F4);
         }},
        {"calendar", [&] { dropDownButton(onSheet("基本资料", "birthDateEdit")); }},
        {"month picker",
         [&] {
             QWidget* month = onSheet("主要经历", "beginMonthEdit");
             QTest::mouseClick(month->findChild<QToolButton*>(), Qt::LeftButton);
         }},
    };
    // Each case makes an unsaved edit first, so Esc could be taken for a request to close; then it
    // opens one kind of drop-down.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        typeIntoName(QStringLiteral("甲"));
        c.open();
        ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the drop-down did not open";
        messages.clear();
        pressWhereFocused(Qt::Key_Escape);
        // Pending events are processed, so a popup closed by Esc is really gone before it is
        // checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the drop-down stayed open";
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
        // The typed name is still shown, the save action is still enabled and nothing is stored:
        // Esc only closed the drop-down.
        EXPECT_EQ(nameEdit()->text().toStdString(), "测试人甲");
        EXPECT_TRUE(saveEnabled()) << "the edit was thrown away";
        EXPECT_EQ(storedName().toStdString(), "测试人");
        // A fresh editor per case drops the edit and any state left by the previous drop-down.
        openEditor(candidateId);
        showEditor();
    }
}

TEST_F(EscapeKeyTest, EscWithChangesNotSavedAsksAndDoesWhatTheAnswerSays)
{
    const struct {
        const char* what;
        bool typed;
        MessageResult answer;
        int questions;
        const char* stored;
        const char* shown;
        bool leftUnsaved;
    } cases[] = {
        {"保存", true, MessageResult::Save, 1, "测试人乙", "测试人乙", false},
        {"不保存", true, MessageResult::Discard, 1, "测试人", "测试人", false},
        {"取消", true, MessageResult::Cancel, 1, "测试人", "测试人乙", true},
        {"nothing to lose", false, MessageResult::Cancel, 0, "测试人", "测试人", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case has no edit, so Esc must close without asking.
        if (c.typed)
            typeIntoName(QStringLiteral("乙"));
        else
            nameEdit()->setFocus();
        messages.clear();
        // The answer is queued for the question Esc raises.
        answer({c.answer});
        pressWhereFocused(Qt::Key_Escape);
        EXPECT_EQ(messages.size(), c.questions) << messages.join(u'|').toStdString();
        EXPECT_EQ(storedName().toStdString(), c.stored);
        EXPECT_EQ(nameEdit()->text().toStdString(), c.shown);
        // Only Cancel leaves the edit unsaved; Save and Discard both leave nothing pending.
        EXPECT_EQ(saveEnabled(), c.leftUnsaved);
        EXPECT_EQ(QApplication::focusWidget(), nameEdit()) << "the focus stays where Esc was pressed";
        m_choices.clear();
        // The stored name is put back and the editor reopened, so the 保存 case does not carry its
        // saved name into the next case.
        dataModule->connection()->execute(QStringLiteral("UPDATE 候选人 SET 姓名 = '测试人' WHERE ID = :id"),
                                          {{QStringLiteral("id"), candidateId}});
        openEditor(candidateId);
        showEditor();
    }
}
