/*
 * Exercises the data-bound editors, the grid and rule-driven actions against a small database
 * built afresh for each test. SetUp creates the tables, opens a query over the people ordered by
 * ID and hangs it on a DataSource, which every editor under test binds to. The query is opened
 * before any binding, so each editor finds a current row at once. A message hook replaces the
 * message box: it records each text shown and answers Ok, so tests can assert what the user was
 * told without a dialog blocking. Tests then drive the widgets with simulated keys and clicks and
 * check the dataset's state, its fields and what reached the table.
 */
#include "data/engine/connection.h"
#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "support/test_databases.h"
#include "widgets/action.h"
#include "widgets/db_editors.h"
#include "widgets/db_grid.h"
#include "widgets/message_box.h"
#include "widgets/popup_editors.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

class EditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The column sizes are what later tests rely on: 姓名 is TEXT(10) and 代号 TEXT(3). The three
        // people rows are inserted without an ID, and the tests take 甲 as ID 1 and the first row
        // in ID order. 生日 and 简介 are left null.
        db = makeDatabase(
            folder,
            QStringLiteral(
                "CREATE TABLE 人员 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 TEXT(10), 生日 DATETIME, 学部ID INTEGER,"
                " 代号 TEXT(3), 简介 LONGTEXT);"
                "CREATE TABLE 学部 (ID INTEGER PRIMARY KEY, 名称 TEXT(20));"
                "INSERT INTO 学部 VALUES (1, '机械'), (2, '信息');"
                "INSERT INTO 人员 (姓名, 学部ID) VALUES ('甲', 1), ('乙', 2), ('丙', 2);"));
        people.setConnection(db.get());
        people.setSql(QStringLiteral("SELECT * FROM 人员 ORDER BY ID"));
        people.open();
        source.setDataSet(&people);
        // Every message the code under test shows is appended to messages instead of being
        // displayed. Answering Ok lets any question go on as if confirmed.
        setMessageHook([this](const QString& text, MessageIcon, MessageButtons) {
            messages << text;
            return MessageResult::Ok;
        });
    }
    // The installed lambda refers to this fixture's list, which dies with the test, so the hook is
    // cleared before that happens.
    void TearDown() override { setMessageHook({}); }

    // Members are destroyed in reverse order of declaration. The source goes before the query it
    // points to, the query before the connection, and the connection before the folder holding the
    // database.
    TempFolder folder;
    std::unique_ptr<Connection> db;
    Query people;
    DataSource source;
    QStringList messages;
};

} // namespace

TEST_F(EditorsTest, TypingPutsTheDatasetIntoEditAndLeavingWritesTheField)
{
    DBTextEdit name;
    name.setDataBinding(&source, QStringLiteral("姓名"));
    EXPECT_EQ(name.text(), QStringLiteral("甲"));
    // The key lands after the loaded text, as the expected 甲x shows. The first keystroke alone
    // switches the dataset into Edit, while the field keeps 甲 until the editor writes it.
    QTest::keyClicks(&name, "x");
    EXPECT_EQ(people.state(), DataSetState::Edit);
    EXPECT_TRUE(name.editModified());
    EXPECT_EQ(people.field(QStringLiteral("姓名")).asString(), QStringLiteral("甲")) << "written before leaving";

    people.submit(); // a post takes what the editor still holds
    // Posting clears the editor's modified flag, since what it held is now the stored value.
    EXPECT_FALSE(name.editModified());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 姓名 FROM 人员 WHERE ID = 1")).toString(), QStringLiteral("甲x"));

    // Moving the record reloads the editor from the new current row.
    people.next();
    EXPECT_EQ(name.text(), QStringLiteral("乙"));
}

TEST_F(EditorsTest, AReadOnlySourceRefusesTyping)
{
    // With auto-edit off, the source does not enter Edit on a keystroke. The editor therefore
    // drops the key instead of holding a change the dataset could not take.
    source.setAutoEdit(false);
    DBTextEdit name;
    name.setDataBinding(&source, QStringLiteral("姓名"));
    QTest::keyClicks(&name, "x");
    EXPECT_EQ(people.state(), DataSetState::Browse);
    EXPECT_EQ(name.text(), QStringLiteral("甲"));
    EXPECT_FALSE(name.editModified());
}

TEST_F(EditorsTest, LookupListShowsNamesAndStoresKeys)
{
    Query divisions(db.get());
    divisions.setSql(QStringLiteral("SELECT * FROM 学部"));
    divisions.open();
    DataSource list(&divisions);
    DBLookupComboBox division;
    division.setDataBinding(&source, QStringLiteral("学部ID"));
    // The box shows the 名称 of the list row whose ID equals the bound 学部ID. 甲 has 学部ID 1, so the
    // text is 机械.
    division.setListSource(&list, QStringLiteral("ID"), QStringLiteral("名称"));
    EXPECT_EQ(division.currentText(), QStringLiteral("机械"));
    // findData looks up the item whose data is key 2, not its position.
    const int second = division.findData(2);
    division.setCurrentIndex(second);
    // setCurrentIndex alone does not emit activated, the signal of a user's choice that the editor
    // writes on, so the test emits it by hand.
    emit division.activated(second);
    EXPECT_EQ(people.field(QStringLiteral("学部ID")).asInteger(), 2);
    EXPECT_EQ(people.state(), DataSetState::Edit);
}

TEST_F(EditorsTest, DateEditorRefusesAnImpossibleDate)
{
    DBDateEdit birthday;
    birthday.setDataBinding(&source, QStringLiteral("生日"));
    birthday.show();
    // The day does not exist in that month. The editor reports kDateInvalidMessage through the
    // hook and leaves the null field untouched.
    QTest::keyClicks(birthday.lineEdit(), "2010-02-30");
    emit birthday.lineEdit()->editingFinished();
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(kDateInvalidMessage)});
    EXPECT_TRUE(people.field(QStringLiteral("生日")).isNull());

    // keyClicks adds to what is already there, so the refused text is cleared before the valid
    // date is typed.
    birthday.lineEdit()->setText(QString());
    QTest::keyClicks(birthday.lineEdit(), "2010-02-28");
    emit birthday.lineEdit()->editingFinished();
    EXPECT_EQ(people.field(QStringLiteral("生日")).asDateTime().date(), QDate(2010, 2, 28));
}

TEST_F(EditorsTest, GridFollowsTheCurrentRowAndCollectsAMultipleSelection)
{
    DBGrid grid;
    grid.setDataSource(&source);
    grid.setColumns({{QStringLiteral("姓名"), QStringLiteral("姓名"), 80}});
    EXPECT_EQ(grid.model()->rowCount(), 3);
    // findRow moves the dataset to 丙, the third row. The grid's current index follows without any
    // action on the grid.
    people.findRow(QStringLiteral("姓名"), QStringLiteral("丙"));
    EXPECT_EQ(grid.currentIndex().row(), 2);
    grid.setMultiSelect(true);
    // With multiple selection on, all three rows are reported in row order.
    grid.selectAllRows();
    EXPECT_EQ(grid.selectedRowNumbers(), (std::vector<int>{0, 1, 2}));
    grid.clearRowSelection();
    EXPECT_EQ(grid.selectedRowCount(), 0);
}

TEST_F(EditorsTest, EnabledStatesFollowTheSignalsTheirRulesWatch)
{
    Action save(QStringLiteral("保存"), 0, nullptr);
    save.enabledWhen([this] { return people.isEditing(); });
    save.watchData(&people);
    int runs = 0;
    save.whenTriggered([&] { ++runs; });
    people.edit();
    // The rule runs from the event loop once the watched signal has come.
    EXPECT_TRUE(QTest::qWaitFor([&] { return save.isEnabled(); }, 30000));
    people.revert();
    // execute is called right after revert, without waiting for the event loop, and must still
    // refuse. It returns false, and the handler counted by runs does not run.
    EXPECT_FALSE(save.execute());
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(save.isEnabled());
}

namespace {

// A window the keyboard can reach: focus moves between its editors as a person moves it.
struct FocusWindow {
    QWidget window;
    QHBoxLayout* layout = new QHBoxLayout(&window);
    // The last widget in the row, so Tab from an editor has somewhere to take the focus.
    QLineEdit* next = new QLineEdit(&window);
    // Before show appends next, the layout is empty and the index is -1, which QBoxLayout treats
    // as appending. Editors must therefore be added before show.
    void add(QWidget* editor) { layout->insertWidget(layout->count() - 1, editor); }
    bool show()
    {
        layout->addWidget(next);
        window.show();
        // Key clicks reach the focus widget only in the active window. show returns false if
        // activation does not come in time, and callers assert on it.
        QApplication::setActiveWindow(&window);
        return QTest::qWaitForWindowActive(&window);
    }
};

} // namespace

TEST_F(EditorsTest, EveryTextEditorTakesAtMostItsColumnsSize)
{
    // 代号 is TEXT(3): the fourth character typed goes nowhere, in every kind of editor.
    DBTextEdit text;
    // true makes the box editable, which gives it the line edit typed into below.
    DBComboBox editableChoice(true);
    editableChoice.addItems({QStringLiteral("甲"), QStringLiteral("乙")});
    DBLookupComboBox nameLookup;
    nameLookup.setLookupEditable(true);
    DBPopupEdit popup;
    DBMemo memo;
    // keys is the widget that receives the keystrokes. It is the inner line edit for the
    // combo-based editors and the editor itself otherwise.
    struct Case {
        const char* name;
        BoundEditor* editor;
        QWidget* keys;
    } cases[] = {
        {"text", &text, &text},
        {"editable choice", &editableChoice, editableChoice.lineEdit()},
        {"name lookup", &nameLookup, nameLookup.lineEdit()},
        {"popup", &popup, popup.lineEdit()},
        {"memo", &memo, &memo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.editor->setDataBinding(&source, QStringLiteral("代号"));
        // Six characters are typed into a column of three. Only the first three may be kept, both
        // in the editor and, after the post, in the table.
        QTest::keyClicks(c.keys, "abcdef");
        EXPECT_EQ(c.editor->displayText(), QStringLiteral("abc"));
        people.submit();
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT 代号 FROM 人员 WHERE ID = 1")).toString(), QStringLiteral("abc"));
        // The editor is unbound and the stored 代号 emptied, so the next editor starts from an empty
        // field and the table check sees only its own typing.
        c.editor->setDataBinding(nullptr, QString());
        people.edit();
        people.field(QStringLiteral("代号")).clear();
        people.submit();
    }
}

TEST_F(EditorsTest, AMemoRefusesWhatDoesNotFitAndKeepsTheRest)
{
    struct Case {
        const char* name;
        const char* before;
        int cursor;
        bool paste;
        const char* input;
        const char* after;
    } cases[] = {
        {"typing at the end", "abcd", 4, false, "xyz", "abcdx"},
        {"typing in the middle", "abcd", 1, false, "XY", "aXbcd"},
        {"pasting at the end", "ab", 2, true, "123456", "ab123"},
        {"pasting in the middle", "abcd", 2, true, "123", "ab1cd"},
        {"typing into a full memo", "abcde", 2, false, "q", "abcde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DBMemo memo;
        // With a limit of five, typing or pasting keeps only what fits at the cursor. With abcd
        // and the cursor at 1, only X of XY fits, giving aXbcd. Pasting 123456 after ab keeps 123.
        // A full memo takes nothing.
        memo.setMaxLength(5);
        memo.setDataBinding(&source, QStringLiteral("简介"));
        // setPlainText clears the undo history, so the undo loop below stops at before.
        memo.setPlainText(QString::fromUtf8(c.before));
        QTextCursor cursor = memo.textCursor();
        cursor.setPosition(c.cursor);
        memo.setTextCursor(cursor);
        if (c.paste) {
            QApplication::clipboard()->setText(QString::fromUtf8(c.input));
            QTest::keyClick(&memo, Qt::Key_V, Qt::ControlModifier);
        } else {
            QTest::keyClicks(&memo, c.input);
        }
        EXPECT_EQ(memo.toPlainText(), QString::fromUtf8(c.after));
        // The tooltip states the limit and the present count. The limitHint label shows the same
        // text, possibly broken over lines, hence the newline removal.
        EXPECT_EQ(memo.toolTip(), QStringLiteral("最多 5 字，已输入 %1 字").arg(memo.toPlainText().size()));
        auto* hint = memo.findChild<QLabel*>(QStringLiteral("limitHint"));
        ASSERT_NE(hint, nullptr) << "the hint is shown beside the text";
        EXPECT_EQ(hint->text().remove(QLatin1Char('\n')), memo.toolTip());
        // What was accepted can be undone step by step, down to the text before.
        EXPECT_TRUE(memo.document()->isUndoAvailable() || QString::fromUtf8(c.before) == memo.toPlainText());
        while (memo.document()->isUndoAvailable())
            memo.undo();
        EXPECT_EQ(memo.toPlainText(), QString::fromUtf8(c.before));
        // Accepted input puts the dataset into Edit, and revert returns it to Browse for the next
        // case.
        people.revert();
    }
}

TEST_F(EditorsTest, AMemoShownItsOwnValueAgainKeepsItsPlaceAndShowsANewValue)
{
    // Every editor of a row is shown its value again when another field of the row changes.
    people.edit();
    people.field(QStringLiteral("简介")).setValue(QStringLiteral("第一行\n第二行"));
    people.submit();
    DBMemo memo;
    memo.setMaxLength(20);
    memo.setDataBinding(&source, QStringLiteral("简介"));
    DBTextEdit name;
    name.setDataBinding(&source, QStringLiteral("姓名"));
    QTextCursor cursor = memo.textCursor();
    // Position 5 lies inside the second line. 第一行 takes positions 0 to 2 and the newline position
    // 3, so the cursor sits after the second line's first character.
    cursor.setPosition(5);
    memo.setTextCursor(cursor);

    // Typing into name changes another field of the row, so the post shows the memo its own value
    // again. The cursor must stay put, and the memo must not count as modified.
    QTest::keyClicks(&name, "x");
    people.submit();
    EXPECT_EQ(memo.textCursor().position(), 5) << "the cursor went back to the start";
    EXPECT_FALSE(memo.editModified());

    people.edit();
    // Setting the field directly, with no keys, updates the memo's text, tooltip and hint at once.
    people.field(QStringLiteral("简介")).setValue(QStringLiteral("新"));
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("新"));
    EXPECT_EQ(memo.toolTip(), QStringLiteral("最多 20 字，已输入 1 字"));
    auto* hint = memo.findChild<QLabel*>(QStringLiteral("limitHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text().remove(QLatin1Char('\n')), memo.toolTip());
    people.revert();
    // revert brings back the stored two lines, seven characters counting the newline, and the
    // counts follow.
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("第一行\n第二行"));
    EXPECT_EQ(memo.toolTip(), QStringLiteral("最多 20 字，已输入 7 字"));
}

TEST_F(EditorsTest, DatesShowWithSlashesAndAcceptTheUsualForms)
{
    people.edit();
    people.field(QStringLiteral("生日")).setValue(QDateTime(QDate(2001, 2, 3), QTime(0, 0)));
    people.submit();
    DBDateEdit birthday;
    birthday.setDataBinding(&source, QStringLiteral("生日"));
    // A stored date is shown as year/month/day with slashes and two-digit month and day.
    EXPECT_EQ(birthday.lineEdit()->text(), QStringLiteral("2001/02/03"));

    // Slashes, dashes, dots, eight digits with no separator, unpadded parts and surrounding spaces
    // are all accepted. Each form is committed by Return, stored as the same day and shown again
    // in the slashed form.
    const char* typed[] = {"1999/7/9", "1999-07-09", "1999.7.9", "19990709", " 1999/07/09 "};
    for (const char* t : typed) {
        SCOPED_TRACE(t);
        birthday.lineEdit()->clear();
        QTest::keyClicks(birthday.lineEdit(), t);
        QTest::keyClick(birthday.lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(messages.isEmpty());
        EXPECT_EQ(people.field(QStringLiteral("生日")).asDateTime().date(), QDate(1999, 7, 9));
        EXPECT_EQ(birthday.lineEdit()->text(), QStringLiteral("1999/07/09"));
        // revert puts the dataset back in Browse with the field null before the next form.
        people.revert();
    }
}

TEST_F(EditorsTest, ABadDateKeepsTheFocusWithTheTypedTextSelected)
{
    FocusWindow window;
    // The editor is made with new and parented to the window, which deletes it.
    auto& birthday = *new DBDateEdit(&window.window);
    window.add(&birthday);
    ASSERT_TRUE(window.show());
    birthday.setDataBinding(&source, QStringLiteral("生日"));
    // Each entry is impossible or unreadable: a day past the month's end, a month of 13, a missing
    // day, letters, or nine digits.
    const char* typed[] = {"2010/02/30", "20100230", "2010-13-01", "2010/2", "abc", "201002301"};
    for (const char* t : typed) {
        SCOPED_TRACE(t);
        messages.clear();
        birthday.lineEdit()->setFocus();
        birthday.lineEdit()->clear();
        QTest::keyClicks(birthday.lineEdit(), t);
        // Tab would move the focus to the window's next line edit. A bad date must stop that, show
        // the message once, leave the field null and select the whole typed text.
        QTest::keyClick(birthday.lineEdit(), Qt::Key_Tab);
        // Lets any events posted by the Tab be handled before the checks.
        QCoreApplication::processEvents();
        EXPECT_EQ(messages, QStringList{QString::fromUtf8(kDateInvalidMessage)});
        EXPECT_TRUE(people.field(QStringLiteral("生日")).isNull());
        EXPECT_EQ(QApplication::focusWidget(), birthday.lineEdit());
        EXPECT_EQ(birthday.lineEdit()->text(), QString::fromLatin1(t));
        EXPECT_EQ(birthday.lineEdit()->selectedText(), QString::fromLatin1(t));
    }
}

TEST_F(EditorsTest, TheCalendarChangesNothingOnEscapeAndTakesADateOnEnter)
{
    struct Case {
        const char* name;
        QVariant stored;
    } cases[] = {{"empty", QVariant()}, {"a date", QDateTime(QDate(2001, 2, 3), QTime(0, 0))}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        people.edit();
        people.field(QStringLiteral("生日")).setValue(c.stored);
        people.submit();
        FocusWindow window;
        auto& birthday = *new DBDateEdit(&window.window);
        window.add(&birthday);
        ASSERT_TRUE(window.show());
        birthday.setDataBinding(&source, QStringLiteral("生日"));
        // The shown text is kept to prove that Escape changes nothing visible either.
        const QString shown = birthday.lineEdit()->text();
        // The editor's tool button opens the calendar popup.
        QTest::mouseClick(birthday.findChild<QToolButton*>(), Qt::LeftButton);
        ASSERT_TRUE(birthday.popupVisible());
        auto* calendar = QApplication::activePopupWidget()->findChild<QCalendarWidget*>();
        ASSERT_NE(calendar, nullptr);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        EXPECT_FALSE(birthday.popupVisible());
        EXPECT_EQ(people.state(), DataSetState::Browse);
        // The value equals the old value only when Escape wrote nothing, including a null over a
        // null.
        EXPECT_TRUE(data::sameValue(people.field(QStringLiteral("生日")).value(),
                                    people.field(QStringLiteral("生日")).oldValue()));
        EXPECT_EQ(people.field(QStringLiteral("生日")).isNull(), c.stored.isNull());
        EXPECT_EQ(birthday.lineEdit()->text(), shown);
        EXPECT_FALSE(birthday.editModified());

        // Chosen with the keyboard: the next day, then Enter.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::mouseClick(birthday.findChild<QToolButton*>(), Qt::LeftButton);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        calendar = QApplication::activePopupWidget()->findChild<QCalendarWidget*>();
        // The calendar's day table takes Right as one day on and Return as the choice, so the
        // field must end holding the selected date plus one day.
        const QDate next = calendar->selectedDate().addDays(1);
        QWidget* days = calendar->findChild<QTableView*>();
        ASSERT_NE(days, nullptr);
        QTest::keyClick(days, Qt::Key_Right);
        QTest::keyClick(days, Qt::Key_Return);
        EXPECT_EQ(people.field(QStringLiteral("生日")).asDateTime().date(), next);
        EXPECT_EQ(birthday.lineEdit()->text(), dateText(next));
        // revert leaves the stored value as this case posted it.
        people.revert();
    }
}

TEST_F(EditorsTest, AnOptionalListOffersAnEmptyChoiceThatClearsTheField)
{
    Query divisions(db.get());
    divisions.setSql(QStringLiteral("SELECT * FROM 学部"));
    divisions.open();
    DataSource list(&divisions);
    // required is set on the field before the box is bound. The list offers an empty first item
    // only when the field is optional: two divisions plus the empty choice make three.
    for (const bool required : {false, true}) {
        SCOPED_TRACE(required ? "required" : "optional");
        people.field(QStringLiteral("学部ID")).required = required;
        DBLookupComboBox division;
        division.setDataBinding(&source, QStringLiteral("学部ID"));
        division.setListSource(&list, QStringLiteral("ID"), QStringLiteral("名称"));
        EXPECT_EQ(division.count(), required ? 2 : 3);
        if (required)
            continue;
        EXPECT_EQ(division.itemText(0), QString());
        EXPECT_EQ(division.currentText(), QStringLiteral("机械"));
        // Chosen with the keyboard: Home picks the first item.
        QTest::keyClick(&division, Qt::Key_Home);
        EXPECT_EQ(division.currentText(), QString());
        // Picking the empty item writes null, and the post stores NULL in the table.
        EXPECT_TRUE(people.field(QStringLiteral("学部ID")).isNull());
        people.submit();
        EXPECT_TRUE(db->scalar(QStringLiteral("SELECT 学部ID FROM 人员 WHERE ID = 1")).isNull());
    }
    people.field(QStringLiteral("学部ID")).required = false;
}

TEST_F(EditorsTest, DropDownsAreWideEnoughForTheirLongestItem)
{
    // Items arrive after the first layout, as the lists of a page do when their data opens.
    Query divisions(db.get());
    divisions.setSql(QStringLiteral("SELECT * FROM 学部"));
    // divisions is not opened here. It is opened only after the window is shown, so the lookup's
    // items arrive after the first layout.
    DataSource list(&divisions);
    QWidget window;
    auto& choice = *new DBComboBox(false, &window);
    auto& lookup = *new DBLookupComboBox(&window);
    lookup.setListSource(&list, QStringLiteral("ID"), QStringLiteral("名称"));
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(&choice);
    layout->addWidget(&lookup);
    layout->addStretch();
    window.show();
    QCoreApplication::processEvents();
    choice.addItems({QStringLiteral("男"), QStringLiteral("国务院有关部门")});
    db->execute(QStringLiteral("INSERT INTO 学部 VALUES (3, '单位材料审查负责人所在学部')"));
    divisions.open();
    window.adjustSize();
    QCoreApplication::processEvents();
    for (QComboBox* box : {static_cast<QComboBox*>(&choice), static_cast<QComboBox*>(&lookup)}) {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.rect = box->rect();
        // The edit field is the part of the box where text is drawn, without the arrow, so it must
        // hold the widest item text.
        const QRect field
            = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        int longest = 0;
        for (int i = 0; i < box->count(); ++i)
            longest = std::max(longest, box->fontMetrics().horizontalAdvance(box->itemText(i)));
        EXPECT_GE(field.width(), longest) << box->metaObject()->className();
    }
    // Two one-character items still leave room for the caption's width of two characters.
    DBComboBox gender;
    gender.addItems({QStringLiteral("男"), QStringLiteral("女")});
    EXPECT_GE(gender.minimumSizeHint().width(), gender.fontMetrics().horizontalAdvance(QStringLiteral("男男男男")));

    // What changes later is measured again: never narrower than a new box of the same items.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"an item renamed longer", [&] { gender.setItemText(1, QStringLiteral("国务院有关部门和直属机构")); }},
        {"a larger font",
         [&] {
             QFont larger = gender.font();
             larger.setPixelSize(24);
             gender.setFont(larger);
         }},
        {"the long item gone", [&] { gender.removeItem(1); }},
        {"every item gone", [&] { gender.clear(); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // before only appears in the failure message.
        const QSize before = gender.sizeHint();
        c.change();
        // A fresh box with the same font and items asks for the size measured from scratch. The
        // changed box must ask for no less.
        DBComboBox fresh;
        fresh.setFont(gender.font());
        for (int i = 0; i < gender.count(); ++i)
            fresh.addItem(gender.itemText(i));
        EXPECT_GE(gender.sizeHint().width(), fresh.sizeHint().width()) << "was " << before.width();
        EXPECT_GE(gender.minimumSizeHint().width(), fresh.minimumSizeHint().width());
    }
}
