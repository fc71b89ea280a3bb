// Draws the main window and the system settings dialog of a fresh installation into PNG
// files, for the documentation:  shell_screenshot OUTPUT_FOLDER
// Runs on the offscreen platform; works on a private copy of the delivered database.
#include "app/page_table.h"
#include "data/database_files.h"
#include "data/global_data.h"
#include "shell/form_main.h"
#include "shell/month_picker.h"
#include "shell/page_registry.h"
#include "shell/page_setup.h"
#include "widgets/dialogs.h"
#include "widgets/shared_look.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>

using namespace qvr;

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    widgets::applySharedLook(app);
    if (argc != 2)
        return 2;
    const QDir output(QString::fromLocal8Bit(argv[1]));
    QTemporaryDir folder;
    const QString database = data::ensureLocalDatabase(folder.path(), data::deliveredDatabasePath());

    TPopUpMonthEdit monthPicker;
    data::TGlobalData globalData;
    globalData.DataModuleCreate(database, data::databasePassword());
    globalData.SetSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    RegisterAllPages();

    // The settings dialog as the first start shows it, then the main window.
    TFormMain window;
    widgets::setDialogHook([&](QDialog& dialog) {
        dialog.grab().save(output.filePath(QStringLiteral("settings-dialog.png")));
        return int(QDialog::Rejected);
    });
    window.show();
    window.ShowDialog(QStringLiteral("系统设置"));
    window.grab().save(output.filePath(QStringLiteral("main-window.png")));
    return 0;
}
