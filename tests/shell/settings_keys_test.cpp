/*
 * Drives the settings dialog from the keyboard, opened as the main window's 系统设置 dialog. For each
 * case, a dialog hook focuses the kept-backups spin box, may type a new value, presses Esc or
 * Ctrl+S and reports how the dialog ended. The test then checks what showDialog returned, the
 * kept-backup count stored in the database, and how many questions were shown. Answers to those
 * questions come from the fixture's queue, set through answer; what was shown is recorded in
 * messages.
 */
#include "data/backup.h"
#include "shell/main_window.h"
#include "support/child_widgets.h"
#include "support/shell_fixture.h"
#include "widgets/dialogs.h"

#include <QDialog>
#include <QSpinBox>
#include <QTest>

using namespace qvr;
using namespace qvr::testing;

namespace {

// Adds nothing: setSetting, scalar, answer, messages and dataModule all come from ShellFixture.
class SettingsKeysTest : public ShellFixture { };

} // namespace

TEST_F(SettingsKeysTest, CtrlSSavesAndEscCancelsTheSettingsDialog)
{
    // Channel 3 is stored together with its first department in code order, so the dialog opens on
    // a department that belongs to that channel.
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    setSetting(
        QStringLiteral("遴选部门ID"),
        scalar(QStringLiteral("SELECT ID FROM 视图省市部委 WHERE 提名渠道ID = 3 ORDER BY 编码 LIMIT 1")).toString());
    using widgets::MessageResult;
    // In each case, result is what showDialog should return, with -1 meaning the key left the
    // dialog open, and kept is the count expected in storage afterwards. With 取消 the dialog stays
    // open and nothing is stored. Ctrl+S saves without asking, so its answer is never used.
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* typed; // into 自动备份保留, or nothing
        MessageResult answer; // to the question that Esc asks about what was typed
        int result;
        int kept;
    } cases[] = {
        {"Esc with nothing changed",
         Qt::Key_Escape,
         {},
         nullptr,
         MessageResult::Cancel,
         QDialog::Rejected,
         data::kDefaultKeptBackups},
        {"Esc, 取消", Qt::Key_Escape, {}, "5", MessageResult::Cancel, -1, data::kDefaultKeptBackups},
        {"Esc, 不保存", Qt::Key_Escape, {}, "5", MessageResult::Discard, QDialog::Rejected, data::kDefaultKeptBackups},
        {"Esc, 保存", Qt::Key_Escape, {}, "5", MessageResult::Save, QDialog::Accepted, 5},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, "6", MessageResult::Cancel, QDialog::Accepted, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Records and queued choices from the previous case are cleared so that each case counts
        // only its own questions.
        messages.clear();
        m_choices.clear();
        answer({c.answer});
        // The hook stands in for running the dialog. Its return value is what the case expects
        // showDialog to pass back.
        widgets::setDialogHook([&](QDialog& dialog) {
            dialog.activateWindow();
            // Key clicks go to the active window, so the test waits until the dialog has become
            // active.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            auto* kept = child<QSpinBox>(dialog, "keptBackupsEdit");
            kept->setFocus();
            if (c.typed) {
                // Selecting all first makes the typed digits replace the current value instead of
                // being added to it.
                kept->selectAll();
                QTest::keyClicks(kept, QString::fromLatin1(c.typed));
            }
            QTest::keyClick(kept, c.key, c.modifiers);
            // Visibility is checked because a dialog that is still open has no final result yet.
            return dialog.isVisible() ? -1 : dialog.result(); // -1: the key left it open
        });
        // A fresh window per case keeps one case's dialog state out of the next.
        MainWindow window;
        EXPECT_EQ(window.showDialog(QStringLiteral("系统设置")), c.result);
        EXPECT_EQ(data::keptBackupCount(*dataModule->connection()), c.kept);
        // A question is expected only when Esc meets a typed change. Esc with nothing changed asks
        // nothing, and so does Ctrl+S.
        EXPECT_EQ(messages.size(), c.typed && c.key == Qt::Key_Escape ? 1 : 0) << messages.join(u'|').toStdString();
    }
}
