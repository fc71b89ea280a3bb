// The desktop program: splash, month picker, data module, pages, main window.
#include "core/files.h"
#include "core/time_zone.h"
#include "data/backup.h"
#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/engine_error.h"
#include "exchange/candidate_identity.h"
#include "office/office_process.h"
#include "pages/page_table.h"
#include "shell/main_window.h"
#include "shell/page_registry.h"
#include "shell/splash_window.h"
#include "widgets/backup_progress.h"
#include "widgets/message_box.h"
#include "widgets/month_popup.h"
#include "widgets/shared_look.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QTimer>
#include <cstdio>

using namespace qvr;

namespace {

const char* const kUsage
    = "用法：qvr [--db 数据库文件] [Qt 选项...]\n"
      "  --db 文件    使用这个数据库文件（不存在时由随系统提供的数据库复制而来）\n"
      "  --version    显示版本号\n"
      "  --help       显示本帮助\n"
      "未给出 --db 时，依次使用：环境变量 QVR_DB_PATH 指定的文件；当前文件夹中的 qvr2011.mdb（若有）；\n"
      "个人数据文件夹中的 qvr2011.mdb（如 ~/.local/share/qvr/qvr2011.mdb，首次启动时复制）。\n"
      "备份保存在数据库旁的“备份”文件夹中。数据库密码取自环境变量 QVR_DB_PASSWORD。\n";

// The program's own options; Qt's (-platform, -style ...) are left for QApplication.
struct ProgramOptions {
    bool version = false;
    bool help = false;
    QString database;
    QString error;
};

ProgramOptions readProgramOptions(int argc, char* argv[])
{
    ProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--version")
            options.version = true;
        else if (argument == "--help" || argument == "-h")
            options.help = true;
        else if (argument == "--db" && i + 1 < argc)
            options.database = QString::fromLocal8Bit(argv[++i]);
        else if (argument == "--db")
            options.error = QStringLiteral("--db 缺少取值");
        else if (argument.startsWith("--db="))
            options.database = QString::fromLocal8Bit(argument.mid(5));
    }
    return options;
}

bool haveDisplay()
{
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// The splash stays on top of every window: it steps aside while a message is shown.
widgets::MessageResult showBesideSplash(SplashWindow& splash, const QString& text, widgets::MessageIcon icon,
                                        widgets::MessageButtons buttons = widgets::MessageButtons::Ok)
{
    splash.stepAside();
    const widgets::MessageResult result = widgets::showMessage(text, icon, buttons);
    splash.comeBack();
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
    splash.stepAside();
    widgets::showMessage(check.message, widgets::MessageIcon::Error);
    return false;
}

// A database whose tables cannot be read would leave every page failing: the program
// says so and ends instead of going on into the main window.
QString unreadableDatabaseMessage(const QString& databasePath, QStringList errors)
{
    errors.removeDuplicates();
    return QStringLiteral(
               "数据库 %1 不能使用：\n%2\n程序将退出。可以用 qvr-batch restore 从“备份”文件夹中的备份恢复数据库，"
               "或与系统管理员联系。")
        .arg(databasePath, errors.mid(0, 3).join(QLatin1Char('\n')));
}

// The first start of a day keeps a copy of the database, taken while the splash goes on
// painting; a failure is told, and the program goes on.
void takeDailyBackup(data::DataModule& dataModule, const QString& databasePath, SplashWindow& splash)
{
    if (!dataModule.connection() || data::hasBackupOfDay(databasePath, QDate::currentDate()))
        return;
    try {
        widgets::writeDatedBackupShowingProgress(&splash, dataModule.connection()->path(), data::databasePassword());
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
    qvr::settleLocalTimeZone();
    const ProgramOptions options = readProgramOptions(argc, argv);
    if (options.version) {
        std::fputs("qvr " QVR_VERSION "\n", stdout);
        return 0;
    }
    if (options.help || !options.error.isEmpty()) {
        if (!options.error.isEmpty())
            std::fprintf(stderr, "%s\n", options.error.toUtf8().constData());
        std::fputs(kUsage, options.help ? stdout : stderr);
        return options.help ? 0 : 2;
    }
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
    files::removeFoldersOfEndedRuns();

    // Documents the user still has open when the program ends stay open in LibreOffice.
    office::OfficeSession officeSession(office::OfficeEnding::KeepUserDocuments);

    SplashWindow splash;
    splash.show();
    MonthPopup monthPicker;
    splash.repaint();

    data::DataModule dataModule;
    QString databasePath;
    try {
        databasePath = data::ensureDatabaseFile(data::workingDatabasePath(options.database, QDir::currentPath()),
                                                data::deliveredDatabasePath());
    } catch (const data::EngineError& e) {
        splash.stepAside();
        widgets::showMessage(e.message(), widgets::MessageIcon::Error);
        return 1;
    }
    if (!databasePath.isEmpty() && !checkDatabaseBeforeUse(databasePath, splash))
        return 1;
    if (const QStringList errors = dataModule.open(databasePath, data::databasePassword()); !errors.isEmpty()) {
        splash.stepAside();
        widgets::showMessage(unreadableDatabaseMessage(databasePath, errors), widgets::MessageIcon::Error);
        return 1;
    }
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
