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

class SettingsKeysTest : public ShellFixture { };

} // namespace

TEST_F(SettingsKeysTest, CtrlSSavesAndEscCancelsTheSettingsDialog)
{
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    setSetting(
        QStringLiteral("遴选部门ID"),
        scalar(QStringLiteral("SELECT ID FROM 视图省市部委 WHERE 提名渠道ID = 3 ORDER BY 编码 LIMIT 1")).toString());
    const struct {
        const char* what;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int result;
        int kept;
    } cases[] = {
        {"Esc", Qt::Key_Escape, {}, QDialog::Rejected, data::kDefaultKeptBackups},
        {"Ctrl+S", Qt::Key_S, Qt::ControlModifier, QDialog::Accepted, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        messages.clear();
        widgets::setDialogHook([&](QDialog& dialog) {
            dialog.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
            auto* kept = child<QSpinBox>(dialog, "keptBackupsEdit");
            kept->setFocus();
            kept->selectAll();
            QTest::keyClicks(kept, QStringLiteral("5"));
            QTest::keyClick(kept, c.key, c.modifiers);
            return dialog.isVisible() ? -1 : dialog.result(); // -1: the key left it open
        });
        MainWindow window;
        EXPECT_EQ(window.showDialog(QStringLiteral("系统设置")), c.result);
        EXPECT_EQ(data::keptBackupCount(*dataModule->connection()), c.kept);
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    }
}
