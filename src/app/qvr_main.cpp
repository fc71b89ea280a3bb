// The desktop program: splash, month picker, data module, pages, main window.
#include "app/page_table.h"
#include "data/database_files.h"
#include "data/engine/engine_error.h"
#include "data/global_data.h"
#include "shell/form_main.h"
#include "shell/form_splash.h"
#include "shell/month_picker.h"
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

    TFormSplash splash;
    splash.show();
    TPopUpMonthEdit monthPicker;
    splash.repaint();

    data::TGlobalData globalData;
    QString databasePath;
    try {
        databasePath = data::ensureLocalDatabase(QDir::currentPath(), data::deliveredDatabasePath());
    } catch (const data::EngineError& e) {
        widgets::showMessage(e.message(), widgets::MessageIcon::Error);
    }
    for (const QString& message : globalData.DataModuleCreate(databasePath, data::databasePassword()))
        widgets::showMessage(message, widgets::MessageIcon::Error);

    RegisterAllPages();
    auto* mainWindow = new TFormMain;
    QObject::connect(mainWindow, &TFormMain::applicationEndRequested, &app, &QApplication::quit, Qt::QueuedConnection);
    QObject::connect(mainWindow, &TFormMain::splashRequested, &splash, [&splash] {
        splash.show();
        splash.raise();
    });
    QObject::connect(&splash, &TFormSplash::programEnd, &app, &QApplication::quit, Qt::QueuedConnection);

    const int result = app.exec();
    delete FormMain;
    ClearPageRegistry();
    return result;
}
