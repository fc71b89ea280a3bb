/*
 * Exercises the candidate editor's entry checks through real mouse and keyboard input on a shown,
 * active window. Results are read from the fixture's captured messages, from the focus and from
 * database queries. Each case reopens the editor on the fixture's candidate and types into a field
 * found by tab caption and object name. It then leaves the field with Tab or clicks the save
 * button. Refusals (an empty required field, a birth date in the future) must leave the stored row
 * as it was and put the focus on the named field. Warnings (odd emails, postcodes, month ranges,
 * resident ID numbers) ask where typed, are saved anyway, and stay in checkCandidate's findings.
 */
#include "data/engine/client_dataset.h"
#include "pages/candidate/candidate_add_page.h"
#include "pages/candidate/tabs/education_tab.h"
#include "pages/candidate/tabs/experience_tab.h"
#include "pages/candidate/tabs/part_time_jobs_tab.h"
#include "shell/page_registry.h"
#include "support/candidate_fixture.h"
#include "support/typing.h"
#include "widgets/action.h"
#include "widgets/db_editors.h"
#include "widgets/popup_editors.h"

#include <QTabBar>
#include <QTabWidget>
#include <QTest>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// The editor on screen, driven with the mouse and the keyboard; message boxes answered by
// the fixture's hook.
class EntryChecksTest : public CandidateFixture {
protected:
    void SetUp() override
    {
        // The base setup runs first because `editor` is used right after it.
        CandidateFixture::SetUp();
        show(editor.get());
    }
    static void show(QWidget* page)
    {
        // Every page gets the same size, so the clicks at tab and cell centres land on the same
        // layout in each run.
        page->resize(1100, 760);
        page->show();
        page->activateWindow();
        // Key clicks and focus checks need an active window, so the helper waits for activation
        // before any input is sent.
        ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    }
    void reopen()
    {
        // Each case starts from what is stored: a new editor on candidateId, shown and active,
        // with earlier messages dropped so expectations see only that case's output.
        openEditor(candidateId);
        show(editor.get());
        messages.clear();
    }
    // Brings the tab forward with a click on its caption.
    void showTab(const QString& caption)
    {
        // The tab is chosen by a mouse click on the bar, not setCurrentIndex, so switching goes
        // through the same path as a user's click; the ASSERT fails if no tab carries the caption
        // or the click did not switch.
        auto* tabs = child<QTabWidget>(*editor, "tabWidget");
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption)
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
        ASSERT_EQ(tabs->tabText(tabs->currentIndex()), caption);
    }
    QLineEdit* lineOf(const QString& tabCaption, const char* name)
    {
        // The tab is brought forward first, so the returned editor is visible and can take a
        // click.
        showTab(tabCaption);
        for (BaseTab* t : editor->tabs())
            if (t->caption() == tabCaption) {
                // The field is looked up only inside the tab with that caption, because several
                // tabs reuse names such as postcodeEdit.
                QWidget* found = child<QWidget>(t, name);
                // Popup editors (dates, months) wrap a line edit, and that inner edit is what
                // takes typing and focus. Null comes back when no tab matches or the child is
                // neither kind.
                if (auto* popup = qobject_cast<PopupEditorBase*>(found))
                    return popup->lineEdit();
                return qobject_cast<QLineEdit*>(found);
            }
        return nullptr;
    }
    // Clicks into the editor, replaces its text as a person does and leaves it with Tab.
    static void retype(QLineEdit* edit, const QString& text)
    {
        // The click gives the editor the focus, so the later Tab is a real leaving of the field.
        QTest::mouseClick(edit, Qt::LeftButton);
        // Select-all then Delete clears the old text, so typed text replaces it instead of being
        // appended.
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Delete);
        typeText(edit, text);
        // Leaving with Tab is the moment the tests expect field-level checks to speak.
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    static void clickButtonOf(QWidget& page, Action* action)
    {
        for (ActionButton* button : page.findChildren<ActionButton*>())
            if (button->action() == action) {
                // reevaluate() is called on the action right before its button is clicked. Only
                // the first button bound to the action is clicked; with none the test records a
                // failure and carries on.
                action->reevaluate();
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button of " << action->text().toStdString();
    }
    void clickSave() { clickButtonOf(*editor, editor->saveAction()); }
    // Reads one column of the fixture's candidate. The main table 候选人 is matched on ID and every
    // other table on 候选人ID, so stored("候选人联系信息", "邮政编码") runs SELECT 邮政编码 FROM 候选人联系信息 WHERE 候选人ID
    // = :id.
    QVariant stored(const char* table, const char* column)
    {
        const QString key
            = QString::fromUtf8(table) == QStringLiteral("候选人") ? QStringLiteral("ID") : QStringLiteral("候选人ID");
        return scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id")
                          .arg(QString::fromUtf8(column), QString::fromUtf8(table), key),
                      {{QStringLiteral("id"), candidateId}});
    }
};

} // namespace

TEST_F(EntryChecksTest, SavingRefusesAnEmptyNameNumberOrDivisionAndNamesTheField)
{
    // Each case empties one required field in its own way; the name case types two spaces, so
    // blank text must count as empty.
    const struct {
        const char* what;
        std::function<void()> empty;
        const char* message;
        const char* focused; // the editor that gets the focus
    } cases[] = {
        {"姓名", [this] { retype(child<DBTextEdit>(*editor, "nameEdit"), QStringLiteral("  ")); },
         "姓名不能为空，请填写后再保存。", "nameEdit"},
        {"证件号码", [this] { retype(lineOf(QStringLiteral("基本资料"), "idNumberEdit"), QString()); },
         "证件号码不能为空，请填写后再保存。", "idNumberEdit"},
        // The list offers no empty choice: a dossier comes without a division from elsewhere.
        {"拟提名学部",
         [this] {
             // The division is cleared in the database and the editor reopened, so the row loads
             // without one; the name change then gives the editor an edit to save.
             dataModule->connection()->execute(QStringLiteral("UPDATE 候选人 SET 拟提名学部ID = NULL WHERE ID = :id"),
                                               {{QStringLiteral("id"), candidateId}});
             reopen();
             retype(child<DBTextEdit>(*editor, "nameEdit"), QStringLiteral("改名"));
         },
         "拟提名学部不能为空，请选择后再保存。", "proposedDivisionList"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The case's own setup runs after this reopen, so the division case reopens a second time
        // on the row it has just changed.
        reopen();
        c.empty();
        clickSave();
        // Exactly one message is expected, the refusal naming the field.
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(c.message)});
        // Both stored values are still the fixture's, which shows the refused save wrote nothing.
        EXPECT_EQ(stored("候选人", "姓名").toString(), QStringLiteral("测试人"));
        EXPECT_EQ(stored("候选人", "证件号码").toString(), QStringLiteral("110101196001010011"));
        // A composite editor may pass the focus to an inner child, so either the named editor or a
        // widget whose parent carries that name is accepted.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(focused);
        EXPECT_TRUE(
            focused->objectName() == QString::fromLatin1(c.focused)
            || (focused->parentWidget() && focused->parentWidget()->objectName() == QString::fromLatin1(c.focused)))
            << focused->objectName().toStdString();
    }
}

TEST_F(EntryChecksTest, ABirthDateToComeIsRefusedWhereTypedAndOnSaving)
{
    // The stored birth date is kept to prove that the refused save leaves it unchanged.
    const QVariant before = stored("候选人", "出生日期");
    QLineEdit* edit = lineOf(QStringLiteral("基本资料"), "birthDateEdit");
    ASSERT_TRUE(edit);
    retype(edit, QStringLiteral("2099/01/01"));
    const QString message = QStringLiteral("出生日期“2099/01/01”晚于今天，应为过去的日期。");
    // The refusal comes on leaving the field, before any save.
    EXPECT_EQ(messages, QStringList{message}) << "told on leaving the field";
    EXPECT_EQ(QApplication::focusWidget(), edit) << "the focus comes back";
    // The whole text is selected on return, so the next keystrokes replace the wrong date.
    EXPECT_EQ(edit->selectedText(), edit->text());

    // A second Tab is not asked about again: the message count stays at one and the focus moves
    // on.
    QTest::keyClick(edit, Qt::Key_Tab); // told once: the user may leave
    EXPECT_EQ(messages.size(), 1);
    EXPECT_NE(QApplication::focusWidget(), edit);

    // Saving from another tab must repeat the same refusal, keep the stored date and bring the
    // refused field back into view with the focus.
    showTab(QStringLiteral("主要经历")); // saving from another tab
    clickSave();
    EXPECT_EQ(messages, (QStringList{message, message}));
    EXPECT_EQ(stored("候选人", "出生日期"), before);
    EXPECT_EQ(QApplication::focusWidget(), edit) << "the refused field is shown";
}

// A foreign postcode or an unusual address is the user's to keep: it is asked about where it
// is typed, saved with a warning, and the checker goes on listing it.
TEST_F(EntryChecksTest, OddMailAddressesAndPostcodesAreSavedWithAWarningAndStayFindings)
{
    const struct {
        const char* tab;
        const char* editor;
        const char* table;
        const char* column;
        const char* typed;
        const char* message;
    } cases[] = {
        {"联系方式", "emailEdit", "候选人联系信息", "电子邮箱", "wang.example.com",
         "电子邮箱“wang.example.com”不是有效的电子邮箱地址，应形如 name@example.com。"},
        {"联系方式", "postcodeEdit", "候选人联系信息", "邮政编码", "10008",
         "邮政编码“10008”不正确，邮政编码应为6位数字。"},
        {"联系方式", "homePostcodeEdit", "候选人联系信息", "家庭邮政编码", "75008",
         "家庭邮政编码“75008”不正确，邮政编码应为6位数字。"},
        {"工作单位", "postcodeEdit", "候选人工作单位", "邮编", "K1A0B1",
         "工作单位的邮政编码“K1A0B1”不正确，邮政编码应为6位数字。"},
    };
    // The field-level warning is this question appended to the message, answered by the fixture's
    // hook.
    const QString question = QStringLiteral("\n\n是否仍保留这样填写？");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.editor);
        reopen();
        QLineEdit* edit = lineOf(QString::fromUtf8(c.tab), c.editor);
        ASSERT_TRUE(edit);
        const QString message = QString::fromUtf8(c.message);
        // Only the contact fields in 候选人联系信息 ask on leaving; the employer postcode is warned about
        // only when saving.
        const bool askedWhereTyped = QString::fromUtf8(c.table) == QStringLiteral("候选人联系信息");
        retype(edit, QString::fromUtf8(c.typed));
        if (askedWhereTyped) { // 否 goes back to the field; told once, the user may leave
            EXPECT_EQ(messages, QStringList{message + question});
            EXPECT_EQ(QApplication::focusWidget(), edit);
            QTest::keyClick(edit, Qt::Key_Tab);
            EXPECT_EQ(messages.size(), 1);
            EXPECT_NE(QApplication::focusWidget(), edit);
            // Messages are cleared, so the save's single message is counted alone.
            messages.clear();
        }

        showTab(QStringLiteral("主要经历")); // saving from another tab
        clickSave();
        ASSERT_EQ(messages.size(), 1);
        // A save with a warning reports success first and then the same warning text given when
        // the field was left.
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("已保存。"))) << messages[0].toStdString();
        EXPECT_TRUE(messages[0].contains(message)) << messages[0].toStdString();
        // The odd value is stored as typed, and the save action is disabled afterwards, so nothing
        // is left pending.
        EXPECT_EQ(stored(c.table, c.column).toString(), QString::fromUtf8(c.typed));
        EXPECT_FALSE(editor->saveAction()->isEnabled()) << "nothing is left unsaved";

        bool reported = false;
        // The value must still show up as an Error finding for that table and column; the OR goes
        // through every finding.
        for (const checks::Finding& f : editor->checkCandidate())
            reported = reported
                || (f.table == QString::fromUtf8(c.table) && f.column == QString::fromUtf8(c.column)
                    && f.severity == checks::Severity::Error);
        EXPECT_TRUE(reported) << "the checker still lists it";
        messages.clear();
    }

    // Right values are saved without a word.
    for (const char* sql : {"UPDATE 候选人联系信息 SET 电子邮箱 = NULL, 邮政编码 = NULL, 家庭邮政编码 = NULL "
                            "WHERE 候选人ID = :id",
                            "UPDATE 候选人工作单位 SET 邮编 = NULL WHERE 候选人ID = :id"})
        dataModule->connection()->execute(QString::fromUtf8(sql), {{QStringLiteral("id"), candidateId}});
    // With the odd values removed in the database, correct ones are typed and the save must say
    // nothing.
    reopen();
    retype(lineOf(QStringLiteral("联系方式"), "emailEdit"), QStringLiteral("wang@example.com"));
    retype(lineOf(QStringLiteral("联系方式"), "postcodeEdit"), QStringLiteral("100081"));
    clickSave();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(stored("候选人联系信息", "电子邮箱").toString(), QStringLiteral("wang@example.com"));
    EXPECT_EQ(stored("候选人联系信息", "邮政编码").toString(), QStringLiteral("100081"));
}

TEST_F(EntryChecksTest, ListRowsWithOddMonthsOrAnEndBeforeTheStartAreSavedWithAWarning)
{
    const struct {
        const char* tab;
        const char* table;
        // The end month is a valid value used last, to show the warning goes away once the range
        // is right.
        const char* end; // a right end, "至今" where the tab offers it
    } tabs[] = {
        {"主要学历", "候选人主要学历", "1987.07"},
        {"主要经历", "候选人主要经历", "至今"},
        {"主要兼职", "候选人主要兼职", "至今"},
        {"社会职务", "候选人社会职务", "2001.3"},
    };
    const QString question = QStringLiteral("\n\n是否仍保留这样填写？");
    // Joins start and end months with '-' and turns a NULL end into '', e.g. "1983-09198-" before
    // an end is typed. Each case appends a single row, which is the one read here.
    const auto months = [this](const char* table) {
        return scalar(QStringLiteral("SELECT 开始年月 || '-' || ifnull(结束年月, '') FROM %1 WHERE 候选人ID = :id")
                          .arg(QString::fromUtf8(table)),
                      {{QStringLiteral("id"), candidateId}})
            .toString();
    };
    for (const auto& t : tabs) {
        SCOPED_TRACE(t.tab);
        reopen();
        const QString tab = QString::fromUtf8(t.tab);
        showTab(tab);
        // The BaseTab object for the caption is needed for its append action and to look only at
        // its own children.
        BaseTab* sheet = nullptr;
        for (BaseTab* each : editor->tabs())
            if (each->caption() == tab)
                sheet = each;
        ASSERT_TRUE(sheet);
        // A new row is appended through the tab's button, as a user would do it.
        clickButtonOf(*sheet, sheet->appendAction());
        // Only some tabs have levelBox; when present, Down picks an entry so the row has a
        // category and only the months are in question.
        if (auto* level = sheet->findChild<DBComboBox*>(QStringLiteral("levelBox"))) { // 类别 must be chosen
            level->setFocus(Qt::TabFocusReason);
            QTest::keyClick(level, Qt::Key_Down);
        }
        QLineEdit* begin = lineOf(tab, "beginMonthEdit");
        QLineEdit* end = lineOf(tab, "endMonthEdit");

        // Free text is asked about where it is typed (the column keeps ten characters of it) ...
        answer({true});
        // Fourteen characters are typed, but the column keeps ten, so the message and the stored
        // value both show "1983-09198".
        retype(begin, QStringLiteral("1983-091987-19"));
        const QString freeText
            = QStringLiteral("开始年月“1983-09198”不是有效的年月，应写作“年.月”，如 1983.9 或 1983.09。");
        EXPECT_EQ(messages, QStringList{freeText + question});
        EXPECT_NE(QApplication::focusWidget(), begin) << "是 keeps it";
        // ... and the row is kept with it, with a warning that names the row.
        messages.clear();
        clickSave();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(tab + QStringLiteral("第1行：") + freeText)) << messages[0].toStdString();
        // The stored value is "1983-09198" plus '-' plus an empty end.
        EXPECT_EQ(months(t.table), QStringLiteral("1983-09198-"));

        messages.clear();
        // A valid start and an earlier end give the second warning: 1980.12 is before 1983.9.
        answer({true});
        retype(begin, QStringLiteral("1983.9"));
        retype(end, QStringLiteral("1980.12"));
        const QString backwards = QStringLiteral("结束年月“1980.12”早于开始年月“1983.9”，结束不能早于开始。");
        EXPECT_EQ(messages, QStringList{backwards + question});
        clickSave();
        // The save adds one message, at index 1, naming the tab and row 1 before the warning text.
        ASSERT_EQ(messages.size(), 2);
        EXPECT_TRUE(messages[1].contains(tab + QStringLiteral("第1行：") + backwards)) << messages[1].toStdString();
        EXPECT_EQ(months(t.table), QStringLiteral("1983.9-1980.12"));
        // The backwards range stays a finding on 结束年月 after it has been saved.
        bool reported = false;
        for (const checks::Finding& f : editor->checkCandidate())
            reported = reported || (f.table == QString::fromUtf8(t.table) && f.column == QStringLiteral("结束年月"));
        EXPECT_TRUE(reported) << "the checker still lists it";

        messages.clear();
        // A right end gives a save with no message, stored as e.g. "1983.9-至今".
        retype(end, QString::fromUtf8(t.end));
        clickSave();
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
        EXPECT_EQ(months(t.table), QStringLiteral("1983.9-") + QString::fromUtf8(t.end));
    }
}

TEST_F(EntryChecksTest, AResidentIdNumberThatDisagreesIsAWarningTheUserMayAccept)
{
    // The candidate is a man born on 1960-01-01.
    const struct {
        const char* what;
        const char* idType;
        const char* typed;
        bool keep; // the answer to the warning
        const char* warning; // a part of it; "" for no warning
    } cases[] = {
        {"right", "居民身份证", "110101196001010070", true, ""},
        {"check character, corrected", "居民身份证", "110101196001010012", false, "校验位（第18位）应为“1”，现为“2”"},
        {"woman's number, kept", "居民身份证", "11010119600101002x", true, "与性别“男”不符"},
        {"other birth date, kept", "居民身份证", "110101196002010013", true, "与出生日期1960年1月1日不符"},
        {"older form, kept", "居民身份证", "110101600101001", true, "15位的旧号码"},
        {"passport", "护照", "E12345678", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        dataModule->connection()->execute(
            QStringLiteral("UPDATE 候选人 SET 证件类型 = :type WHERE ID = :id"),
            {{QStringLiteral("type"), QString::fromUtf8(c.idType)}, {QStringLiteral("id"), candidateId}});
        reopen();
        answer({c.keep});
        QLineEdit* number = lineOf(QStringLiteral("基本资料"), "idNumberEdit");
        retype(number, QString::fromUtf8(c.typed));
        // An empty warning text in a case means no message is expected at all.
        const bool warned = *c.warning != '\0';
        ASSERT_EQ(messages.size(), warned ? 1 : 0) << messages.join(u'\n').toStdString();
        if (warned) {
            EXPECT_TRUE(messages[0].contains(QString::fromUtf8(c.warning))) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].endsWith(QStringLiteral("是否仍保留这个号码？"))) << messages[0].toStdString();
        }
        // Answering 否 puts the focus back on the number, while 是 lets it leave.
        EXPECT_EQ(QApplication::focusWidget() == number, !c.keep) << "否 goes back to the number";
        // Queued answers are dropped, so none is left over for the save.
        m_answers.clear();

        // A warning is no refusal: what the user kept is saved.
        clickSave();
        // Messages are not cleared before the save, so an unchanged count means saving added no
        // message.
        EXPECT_EQ(messages.size(), warned ? 1 : 0) << messages.join(u'\n').toStdString();
        // The number is stored in upper case whatever the answer, e.g. "11010119600101002x" as
        // "11010119600101002X". A 否 returns the focus but keeps the text.
        EXPECT_EQ(stored("候选人", "证件号码").toString(), QString::fromUtf8(c.typed).toUpper());
    }
}

TEST_F(EntryChecksTest, TheNewCandidatePageWarnsOfTheNumberAndRefusesABirthDateToCome)
{
    // The editor is destroyed, so only the new-candidate page is on screen and gets the keys.
    editor.reset();
    std::unique_ptr<CandidateAddPage> page(
        static_cast<CandidateAddPage*>(createPage(pageClass<CandidateAddPage>(), 0)));
    show(page.get());
    // The row count is taken first, to prove the refused save inserts nothing.
    const qlonglong before = scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人")).toLongLong();

    const auto choose = [](QComboBox* box) { // the first item, with the keyboard
        box->setFocus(Qt::TabFocusReason);
        QTest::keyClick(box, Qt::Key_Down);
    };
    retype(child<DBTextEdit>(*page, "nameEdit"), QStringLiteral("王五"));
    choose(child<DBComboBox>(*page, "genderList"));
    choose(child<DBComboBox>(*page, "idTypeList"));
    auto* birthDate = child<DBDateEdit>(*page, "birthDateEdit")->lineEdit();
    retype(birthDate, QStringLiteral("2099/01/01"));
    const QString future = QStringLiteral("出生日期“2099/01/01”晚于今天，应为过去的日期。");
    EXPECT_EQ(messages, QStringList{future});
    // The future date is refused on leaving, and the focus is held on it.
    EXPECT_EQ(QApplication::focusWidget(), birthDate);

    answer({true});
    // Leaving the date a second time adds no message. The ID number is then checked against the
    // typed 2099 date, so one warning names both the check character and the birth date.
    retype(child<DBTextEdit>(*page, "idNumberEdit"), QStringLiteral("110101196001010012"));
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[1].contains(QStringLiteral("校验位（第18位）应为“1”，现为“2”"))) << messages[1].toStdString();
    EXPECT_TRUE(messages[1].contains(QStringLiteral("与出生日期2099年1月1日不符"))) << messages[1].toStdString();

    choose(child<DBLookupComboBox>(*page, "divisionList"));
    clickButtonOf(*page, child<Action>(*page, "saveAction"));
    // Saving repeats the birth date refusal as the third message, and the table keeps its earlier
    // row count.
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages[2], future);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人")).toLongLong(), before);
}

TEST_F(EntryChecksTest, APageThatGoesAwayWithAWrongValueTypedSaysNothing)
{
    // The window loses the focus as it is destroyed: no leaving by the user, and the page
    // asking it is half gone by then.
    editor.reset();
    std::unique_ptr<CandidateAddPage> page(
        static_cast<CandidateAddPage*>(createPage(pageClass<CandidateAddPage>(), 0)));
    show(page.get());
    auto* birthDate = child<DBDateEdit>(*page, "birthDateEdit")->lineEdit();
    QTest::mouseClick(birthDate, Qt::LeftButton);
    // The date is typed without leaving the field, so only the page's destruction takes the focus
    // away.
    typeText(birthDate, QStringLiteral("2099/01/01"));
    ASSERT_EQ(QApplication::focusWidget(), birthDate);
    page.reset();
    // Destroying the page must not raise the refusal given when a field is left.
    EXPECT_EQ(messages, QStringList{});
}
