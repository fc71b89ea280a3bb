// The desktop program: splash, month picker, data module, pages, main window.
#include "app/page_table.h"
#include "data/database_files.h"
#include "data/engine/engine_error.h"
#include "data/data_module.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"
#include "shell/month_popup.h"
#include "shell/page_registry.h"
#include "widgets/message_box.h"
#include "widgets/shared_look.h"

#include <QApplication>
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

    SplashWindow splash;
    splash.show();
    MonthPopup monthPicker;
    splash.repaint();

    data::DataModule dataModule;
    QString databasePath;
    try {
        databasePath = data::ensureLocalDatabase(QDir::currentPath(), data::deliveredDatabasePath());
    } catch (const data::EngineError& e) {
        widgets::showMessage(e.message(), widgets::MessageIcon::Error);
    }
    for (const QString& message : dataModule.open(databasePath, data::databasePassword()))
        widgets::showMessage(message, widgets::MessageIcon::Error);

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
