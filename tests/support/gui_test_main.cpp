// Test entry for widget tests: a QApplication on the offscreen platform with the
// program's look and Qt's Chinese texts, as the user sees them.
#include "widgets/shared_look.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app.setQuitOnLastWindowClosed(false);
    qvr::widgets::applySharedLook(app);
    qvr::widgets::applyChineseTexts(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
