// What the user reads: Qt's own texts in Chinese, failures told in a Chinese sentence first,
// and message boxes wide enough for their title in the program's font.
#include "core/files.h"
#include "core/paths.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "shell/base_page.h"
#include "support/test_databases.h"
#include "widgets/dialogs.h"
#include "widgets/message_box.h"
#include "widgets/shared_look.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

using namespace qvr;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// Starts `open`, which shows a modal window or pops up a menu, hands that window to `look`
// once it is up, and closes it. False when nothing came up.
bool whileShown(const std::function<void()>& open, const std::function<void(QWidget&)>& look)
{
    // Set by the timer callback once a window has been handed to look; it is the function's
    // result.
    bool seen = false;
    QTimer poll;
    poll.setInterval(10);
    // Every 10 ms this looks for an active popup (a menu) first, then a modal window. The first
    // visible one is handed to look and then closed, and closing a modal dialog lets the call
    // inside open return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* shown = QApplication::activePopupWidget();
        if (!shown)
            shown = QApplication::activeModalWidget();
        if (!shown || !shown->isVisible())
            return;
        // The timer stops before look runs, so the same window cannot be handed over twice while
        // look is still busy.
        poll.stop();
        seen = true;
        look(*shown);
        shown->close();
    });
    poll.start();
    // Polling gives up after 5 seconds; if nothing was seen by then, whileShown returns false.
    QTimer::singleShot(5000, &poll, &QTimer::stop);
    // A modal dialog runs its own event loop inside this call, and the timer fires within that
    // loop.
    open();
    // A context menu pops up without a loop of its own.
    for (int waited = 0; !seen && poll.isActive() && waited < 5000; waited += 10)
        QTest::qWait(10);
    // Stopped here as well for the case where the wait loop ran out of time while the timer was
    // still active.
    poll.stop();
    return seen;
}

// Collects the texts of every label and button below the window, plus the window's own actions. A
// menu's entries are its actions, which is how a context menu yields its items.
QStringList texts(const QWidget& window)
{
    QStringList found;
    for (const QLabel* label : window.findChildren<QLabel*>())
        found << label->text();
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        found << button->text();
    for (const QAction* action : window.actions())
        found << action->text();
    return found;
}

bool startsWithChinese(const QString& text)
{
    // Only the CJK Unified Ideographs block, U+4E00 to U+9FFF, counts. A message beginning with a
    // Latin word or punctuation, such as "Error: 无法…", returns false, and so does an empty text.
    return !text.isEmpty() && text.front().unicode() >= 0x4E00 && text.front().unicode() <= 0x9FFF;
}

// The message of what the action threw; empty when it did not fail.
QString failureOf(const std::function<void()>& action)
{
    // EngineError is caught first and read through message(); any other standard exception gives
    // its what() text decoded as UTF-8. Other thrown types are not caught here.
    try {
        action();
    } catch (const data::EngineError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// One window built by Qt to check: a name for failure output, a function that shows the window and
// returns its texts, and Chinese fragments that must each appear in one of those texts.
struct QtTextCase {
    const char* name;
    std::function<QStringList()> shownTexts;
    QStringList expected;
};

QStringList fileDialogTexts(bool saving)
{
    QStringList found;
    const auto open = [saving] {
        // The filter is written in the program's "label|pattern|label|pattern" form, which the
        // dialog helpers take.
        const QString filter = QStringLiteral("数据文件 (*.mdb)|*.mdb|全部文件 (*.*)|*.*");
        // The returned file name is discarded; only the dialog's texts are checked.
        saving ? chooseSaveFile(QStringLiteral("导出"), filter) : chooseOpenFile(QStringLiteral("导入"), filter);
    };
    EXPECT_TRUE(whileShown(open, [&found](QWidget& dialog) {
        EXPECT_TRUE(qobject_cast<QFileDialog*>(&dialog));
        found = texts(dialog);
    }));
    return found;
}

QStringList calendarTexts()
{
    QCalendarWidget calendar;
    // A fixed date in March makes the month button read 三月, whatever today's date is.
    calendar.setSelectedDate(QDate(2024, 3, 1));
    calendar.show();
    QStringList found;
    for (const QToolButton* button : calendar.findChildren<QToolButton*>())
        found << button->text();
    // Row 0 of the calendar view's model is read as the weekday header row, where 周一 and 周日 are
    // expected.
    const QAbstractItemModel* days = calendar.findChild<QTableView*>()->model();
    for (int column = 0; column < days->columnCount(); ++column)
        found << days->data(days->index(0, column)).toString();
    return found;
}

QStringList lineEditMenuTexts()
{
    QLineEdit edit;
    edit.setText(QStringLiteral("张三"));
    edit.show();
    QStringList found;
    EXPECT_TRUE(whileShown(
        [&edit] {
            // A mouse-reason context menu event at a point inside the edit, sent directly as a
            // right click would cause.
            QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), edit.mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(&edit, &event);
        },
        [&found](QWidget& menu) {
            EXPECT_TRUE(qobject_cast<QMenu*>(&menu));
            found = texts(menu);
        }));
    return found;
}

QStringList standardButtonTexts()
{
    QMessageBox box;
    // All four standard buttons are added so their texts can be read without showing the box.
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Ok | QMessageBox::Cancel);
    return texts(box);
}

// Matches a fragment anywhere in any text, so an accelerator such as "(&Y)" or surrounding words
// do not affect the result.
bool containsPart(const QStringList& texts, const QString& part)
{
    for (const QString& text : texts)
        if (text.contains(part))
            return true;
    return false;
}

} // namespace

// Each case's texts are gathered first, then every expected fragment must appear in one of them. A
// failure names the case and lists everything that was shown.
TEST(ChineseTexts, QtsOwnTextsAreChinese)
{
    const QtTextCase cases[] = {
        {"open file dialog",
         [] { return fileDialogTexts(false); },
         {QStringLiteral("查找范围"), QStringLiteral("文件名"), QStringLiteral("打开"), QStringLiteral("取消")}},
        {"save file dialog",
         [] { return fileDialogTexts(true); },
         {QStringLiteral("查找范围"), QStringLiteral("文件名"), QStringLiteral("保存"), QStringLiteral("取消")}},
        {"calendar", calendarTexts, {QStringLiteral("三月"), QStringLiteral("周一"), QStringLiteral("周日")}},
        {"line edit context menu",
         lineEditMenuTexts,
         {QStringLiteral("撤消"), QStringLiteral("剪切"), QStringLiteral("复制"), QStringLiteral("粘贴"),
          QStringLiteral("全选")}},
        {"message box standard buttons",
         standardButtonTexts,
         {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("确定"), QStringLiteral("取消")}},
    };
    for (const QtTextCase& c : cases) {
        const QStringList shown = c.shownTexts();
        for (const QString& part : c.expected)
            EXPECT_TRUE(containsPart(shown, part))
                << c.name << ": no " << part.toStdString() << " in " << shown.join(QStringLiteral(" | ")).toStdString();
    }
}

TEST(ChineseTexts, FailuresAreToldInChineseFirst)
{
    struct FailureCase {
        const char* name;
        std::function<QString(const TempFolder&)> message;
        QString explanation; // the Chinese part that tells what failed or what to do
    };
    const FailureCase cases[] = {
        {"folder under a read-only parent",
         [](const TempFolder& folder) {
             // The folder can be read and entered by its owner but not written. It is made HOME,
             // so nothing can be created beneath it.
             const QString home = folder.path(QStringLiteral("locked"));
             QDir().mkpath(home);
             QFile::setPermissions(home, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
             if (::geteuid() == 0) // the superuser writes anywhere: a file stands in the way instead
                 QFile(home + QStringLiteral("/Documents")).open(QIODevice::WriteOnly);
             // HOME is restored right after the call, so later cases and tests see the original
             // value.
             const QByteArray previous = qgetenv("HOME");
             qputenv("HOME", home.toLocal8Bit());
             const QString message = failureOf([] { paths::personalFolder(); });
             qputenv("HOME", previous);
             return message;
         },
         QStringLiteral("无法创建文件夹")},
        {"temporary file in a missing folder",
         [](const TempFolder& folder) {
             // Temp points at a folder that does not exist, and it is unset again afterwards.
             qputenv("Temp", folder.path(QStringLiteral("missing")).toLocal8Bit());
             const QString message = failureOf([] { files::createTemporaryFile(QStringLiteral(".doc")); });
             qunsetenv("Temp");
             return message;
         },
         QStringLiteral("临时文件")},
        {"a file that is no database",
         [](const TempFolder& folder) {
             QFile file(folder.path(QStringLiteral("notes.mdb")));
             file.open(QIODevice::WriteOnly);
             // A file of 5000 'x' bytes, so the opening has content to read but finds no database
             // in it.
             file.write(QByteArray(5000, 'x'));
             file.close();
             return failureOf([&file] { data::Connection::open(file.fileName(), kTestPassword); });
         },
         QStringLiteral("不是本系统的数据库，或密码不符")},
        {"a wrong key",
         [](const TempFolder& folder) {
             // The delivered database opened with a wrong password must be reported with the same
             // sentence as a file that is no database.
             const QString path = copyDeliveredDatabase(folder);
             return failureOf([&path] { data::Connection::open(path, QStringLiteral("wrong")); });
         },
         QStringLiteral("不是本系统的数据库，或密码不符")},
        {"an unforeseen error in a user command",
         [](const TempFolder&) {
             QString shown;
             // A hook replaces the message box to capture the text runGuarded shows. It is removed
             // before returning, so no later code reaches it.
             setMessageHook([&shown](const QString& text, MessageIcon, MessageButtons) {
                 shown = text;
                 return MessageResult::Ok;
             });
             // The thrown text is English, so the case passes only if the shown message leads with
             // a Chinese sentence of its own.
             runGuarded([] { throw std::runtime_error("std::bad_alloc"); });
             setMessageHook({});
             return shown;
         },
         QStringLiteral("操作没有完成")},
    };
    for (const FailureCase& c : cases) {
        // Each case gets a fresh temporary folder, which is removed when the case ends.
        const TempFolder folder;
        const QString message = c.message(folder);
        // Two checks: the first character is a CJK ideograph, and the expected explanation appears
        // somewhere in the message.
        EXPECT_TRUE(startsWithChinese(message)) << c.name << ": " << message.toStdString();
        EXPECT_TRUE(message.contains(c.explanation)) << c.name << ": " << message.toStdString();
    }
}

TEST(ChineseTexts, MessageBoxesHoldTheirTitleInTheProgramsFont)
{
    // The last caption is much longer than the one-word message text, so the box's width must come
    // from its title.
    const QString captions[] = {
        applicationTitle(),
        QStringLiteral("创建 Word 对象失败"),
        QStringLiteral("打印《候选人提名书》失败：文档无法保存到所选的文件夹"),
    };
    const QFontMetrics metrics(mainWindowFont());
    for (const QString& caption : captions) {
        const bool shown = whileShown(
            [&caption] { showMessage(caption, QStringLiteral("好"), MessageIcon::Information); },
            [&](QWidget& window) {
                auto* box = qobject_cast<QMessageBox*>(&window);
                ASSERT_TRUE(box);
                EXPECT_EQ(box->windowTitle(), caption);
                // The box must be at least as wide as the caption measured in the main window
                // font.
                EXPECT_GE(box->width(), metrics.horizontalAdvance(caption)) << caption.toStdString();
                EXPECT_EQ(box->font().toString().toStdString(), mainWindowFont().toString().toStdString())
                    << caption.toStdString();
                // Every child widget, and not only the box itself, must carry the program's font.
                for (const QWidget* part : box->findChildren<QWidget*>())
                    EXPECT_EQ(part->font().toString().toStdString(), mainWindowFont().toString().toStdString())
                        << caption.toStdString() << ": " << part->metaObject()->className();
            });
        EXPECT_TRUE(shown) << caption.toStdString();
    }
}

TEST(ChineseTexts, ThreeAnswerBoxesSayWhatEachButtonDoesAndAnswerByTheButtonClicked)
{
    const auto saveQuestion = [] {
        return showMessage(QStringLiteral("尚未保存"), MessageIcon::Warning, MessageButtons::SaveDiscardCancel);
    };
    const auto applyQuestion = [] {
        return askYesNoCancel(QStringLiteral("应用吗？"), MessageIcon::Warning, QStringLiteral("应用到所有候选人"),
                              QStringLiteral("只保存设置"), QStringLiteral("返回修改"));
    };
    const struct {
        std::function<MessageResult()> ask;
        // Names the button that is clicked; nullptr means the box is closed instead.
        const char* button; // clicked; none: the box is closed
        MessageResult answer;
    } cases[] = {
        {saveQuestion, "保存(&S)", MessageResult::Save},         {saveQuestion, "不保存(&N)", MessageResult::Discard},
        {saveQuestion, "取消", MessageResult::Cancel},           {saveQuestion, nullptr, MessageResult::Cancel},
        {applyQuestion, "应用到所有候选人", MessageResult::Yes}, {applyQuestion, "只保存设置", MessageResult::No},
        {applyQuestion, "返回修改", MessageResult::Cancel},      {applyQuestion, nullptr, MessageResult::Cancel},
    };
    // For each case the push buttons' texts are recorded, the named one is clicked, and the
    // returned answer is compared. When no button is named, whileShown closes the box, and both
    // questions must then answer Cancel.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "closed");
        MessageResult answer = MessageResult::Ok;
        QStringList buttons;
        const bool shown = whileShown([&] { answer = c.ask(); },
                                      [&](QWidget& window) {
                                          for (QPushButton* button : window.findChildren<QPushButton*>()) {
                                              buttons << button->text();
                                              if (c.button && button->text() == QString::fromUtf8(c.button))
                                                  QTest::mouseClick(button, Qt::LeftButton);
                                          }
                                      });
        ASSERT_TRUE(shown);
        // Each question must show exactly three push buttons.
        EXPECT_EQ(buttons.size(), 3) << buttons.join(u',').toStdString();
        EXPECT_EQ(answer, c.answer);
    }
}

TEST(ChineseTexts, TheQuestionForEachOfSeveralItemsOffersAnAnswerForAllTheRest)
{
    const struct {
        const char* button; // clicked; none: the box is closed
        MessageResult answer;
    } cases[] = {
        {"是(&Y)", MessageResult::Yes},
        {"否(&N)", MessageResult::No},
        {"全部替换(&A)", MessageResult::YesToAll},
        {"全部保留(&K)", MessageResult::NoToAll},
        {nullptr, MessageResult::No},
    };
    // The four buttons are checked the same way. Closing the box without a click must answer No.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "closed");
        MessageResult answer = MessageResult::Ok;
        QStringList buttons;
        const bool shown = whileShown(
            [&] {
                answer = showMessage(QStringLiteral("替换吗？"), MessageIcon::Question, MessageButtons::YesNoToAll);
            },
            [&](QWidget& window) {
                for (QPushButton* button : window.findChildren<QPushButton*>()) {
                    buttons << button->text();
                    if (c.button && button->text() == QString::fromUtf8(c.button))
                        QTest::mouseClick(button, Qt::LeftButton);
                }
            });
        ASSERT_TRUE(shown);
        // Both lists are sorted, so the comparison ignores the order in which the buttons were
        // laid out.
        buttons.sort();
        QStringList expected{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"), QStringLiteral("全部替换(&A)"),
                             QStringLiteral("全部保留(&K)")};
        expected.sort();
        EXPECT_EQ(buttons, expected);
        EXPECT_EQ(answer, c.answer);
    }
}

// On a machine without a Chinese locale Qt's file list would say "Folder" and "18 Dec": it
// names types, sizes and dates as the program does, and its columns show them whole.
TEST(ChineseTexts, TheFileListNamesTypesSizesAndDatesInChinese)
{
    TempFolder folder;
    // One subfolder and one 3000-byte file give exactly two rows to read.
    ASSERT_TRUE(QDir().mkpath(folder.path(QStringLiteral("旧文件"))));
    {
        QFile file(folder.path(QStringLiteral("某单位-候选人数据.mdb")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(3000, 'x'));
    }
    QFileDialog dialog;
    // The start folder is the parent of 旧文件, which is the temporary folder itself, so both entries
    // are listed.
    prepareFileDialog(dialog, QStringLiteral("数据文件 (*.mdb)|*.mdb|全部文件 (*.*)|*.*"),
                      QFileInfo(folder.path(QStringLiteral("旧文件"))).path());
    dialog.show();
    // treeView is the object name of the dialog's detail view in Qt's own file dialog.
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_TRUE(details);
    const QAbstractItemModel* list = details->model();
    // The file list fills its rows asynchronously, so this waits up to 5 seconds for both to
    // appear.
    for (int waited = 0; list->rowCount(details->rootIndex()) < 2 && waited < 5000; waited += 20)
        QTest::qWait(20);
    ASSERT_EQ(list->rowCount(details->rootIndex()), 2);
    QHash<QString, QStringList> rows;
    for (int row = 0; row < 2; ++row) {
        QStringList cells;
        for (int column = 0; column < 4; ++column)
            cells << list->index(row, column, details->rootIndex()).data().toString();
        // Rows are keyed by their name cell; the remaining cells are size, type and date.
        rows.insert(cells.takeFirst(), cells);
    }
    const QRegularExpression date(QStringLiteral("^\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}$"));
    ASSERT_TRUE(rows.contains(QStringLiteral("旧文件")));
    EXPECT_EQ(rows[QStringLiteral("旧文件")][1], QStringLiteral("文件夹"));
    EXPECT_TRUE(date.match(rows[QStringLiteral("旧文件")][2]).hasMatch())
        << rows[QStringLiteral("旧文件")][2].toStdString();
    const QStringList file = rows.value(QStringLiteral("某单位-候选人数据.mdb"));
    // 3000 bytes must show as "3 KB". The date cell is copied from the row itself and is checked
    // against the pattern below.
    EXPECT_EQ(file, (QStringList{QStringLiteral("3 KB"), QStringLiteral("MDB 文件"), file.value(2)}));
    EXPECT_TRUE(date.match(file.value(2)).hasMatch()) << file.value(2).toStdString();
    // Columns 1 to 3 (size, type and date) must be at least as wide as their size hint, so none of
    // their texts is cut off.
    for (int column = 1; column < 4; ++column)
        EXPECT_GE(details->header()->sectionSize(column), details->header()->sectionSizeHint(column));
    // The program's filter string must have become two Qt name filters, one for each label and
    // pattern pair.
    const QStringList filters = dialog.nameFilters();
    EXPECT_EQ(filters, (QStringList{QStringLiteral("数据文件 (*.mdb)"), QStringLiteral("全部文件 (*.*)")}));
}
