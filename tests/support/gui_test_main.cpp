// Test entry for widget tests: a QApplication on the offscreen platform with the
// program's look and Qt's Chinese texts, as the user sees them.
#include "widgets/shared_look.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // CTest runs the tests of one program side by side, each in a process of its own: each
    // keeps the user's settings (the window's place among them) and documents in a home of
    // its own, so no test sees what another left there.
    const QTemporaryDir home;
    if (home.isValid()) {
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    qvr::widgets::applySharedLook(app);
    qvr::widgets::applyChineseTexts(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
