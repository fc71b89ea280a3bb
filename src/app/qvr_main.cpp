// The desktop program: splash, month picker, data module, pages, main window.
#include "app/page_table.h"
#include "data/backup.h"
#include "data/database_files.h"
#include "data/engine/engine_error.h"
#include "data/data_module.h"
#include "exchange/candidate_identity.h"
#include "printing/office/office_process.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"
#include "shell/month_popup.h"
#include "shell/page_registry.h"
#include "widgets/message_box.h"
#include "widgets/shared_look.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTimer>
#include <cstdio>

using namespace qvr;

namespace {

bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
           || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The splash stays on top of every window: it steps aside while a message is shown.
widgets::MessageResult showBesideSplash(SplashWindow& splash, const QString& text, widgets::MessageIcon icon,
                                        widgets::MessageButtons buttons = widgets::MessageButtons::Ok)
{
    splash.hide();
    const widgets::MessageResult result = widgets::showMessage(text, icon, buttons);
    splash.show();
    return result;
}

// A damaged database is not used: the newest sound backup is offered instead, or the
// program ends. False when it has to end.
bool checkDatabaseBeforeUse(const QString& databasePath, SplashWindow& splash)
{
    const data::StartupCheck check = data::checkDatabaseAtStart(
        databasePath, data::databasePassword(), data::deliveredDatabasePath(), [&splash](const QString& question) {
            return showBesideSplash(splash, question, widgets::MessageIcon::Warning, widgets::MessageButtons::YesNo)
                   == widgets::MessageResult::Yes;
        });
    switch (check.outcome) {
    case data::StartupCheck::Outcome::Sound:
        return true;
    case data::StartupCheck::Outcome::Restored:
        showBesideSplash(splash, check.message, widgets::MessageIcon::Information);
        return true;
    case data::StartupCheck::Outcome::Unusable:
        break;
    }
    splash.hide();
    widgets::showMessage(check.message, widgets::MessageIcon::Error);
    return false;
}

// The first start of a day keeps a copy of the database; a failure is told, and the
// program goes on.
void takeDailyBackup(data::DataModule& dataModule, const QString& databasePath, SplashWindow& splash)
{
    if (!dataModule.connection() || data::hasBackupOfDay(databasePath, QDate::currentDate()))
        return;
    try {
        data::writeDatedBackup(*dataModule.connection(), data::databasePassword());
    } catch (const data::BackupError& e) {
        showBesideSplash(splash, QStringLiteral("今天的自动备份没有完成：%1\n程序照常运行。").arg(e.message()),
                         widgets::MessageIcon::Warning);
    }
}

// Candidates sharing one identity are given their own, and the user is told once.
void repairSharedIdentities(data::DataModule& dataModule, SplashWindow& splash)
{
    if (!dataModule.connection())
        return;
    try {
        if (const int repaired = exchange::repairSharedCandidateUuids(*dataModule.connection()))
            showBesideSplash(splash, exchange::repairedIdentitiesMessage(repaired), widgets::MessageIcon::Information);
    } catch (const data::EngineError& e) {
        showBesideSplash(splash, e.message(), widgets::MessageIcon::Error);
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (!haveDisplay()) {
        std::fputs("没有可用的图形显示。请在桌面环境中运行本程序，或在虚拟显示中运行：\n"
                   "  xvfb-run -a ./run.sh\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName(widgets::applicationTitle());
    QApplication::setApplicationDisplayName(widgets::applicationTitle());
    widgets::applySharedLook(app);
    widgets::applyChineseTexts(app);

    // Documents the user still has open when the program ends stay open in LibreOffice.
    office::OfficeSession officeSession(office::OfficeEnding::KeepUserDocuments);

    SplashWindow splash;
    splash.show();
    MonthPopup monthPicker;
    splash.repaint();

    data::DataModule dataModule;
    QString databasePath;
    try {
        databasePath = data::ensureLocalDatabase(QDir::currentPath(), data::deliveredDatabasePath());
    } catch (const data::EngineError& e) {
        showBesideSplash(splash, e.message(), widgets::MessageIcon::Error);
    }
    if (!databasePath.isEmpty() && !checkDatabaseBeforeUse(databasePath, splash))
        return 1;
    for (const QString& message : dataModule.open(databasePath, data::databasePassword()))
        showBesideSplash(splash, message, widgets::MessageIcon::Error);
    takeDailyBackup(dataModule, databasePath, splash);
    repairSharedIdentities(dataModule, splash);

    registerAllPages();
    auto* mainWindow = new MainWindow;
    QObject::connect(mainWindow, &MainWindow::applicationEndRequested, &app, &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(mainWindow, &MainWindow::splashRequested, &splash, [&splash] {
        splash.show();
        splash.raise();
    });
    QObject::connect(&splash, &SplashWindow::programEnd, &app, &QApplication::quit, Qt::QueuedConnection);

    const int result = app.exec();
    delete MainWindow::instance();
    clearPageRegistry();
    return result;
}
