// The editor on a 1366×768 screen: the window never needs more than the screen, drop-downs
// and the findings window stay on it, and the findings never cover the editor's buttons.
#include "pages/candidate/candidate_findings_panel.h"
#include "shell/main_window.h"
#include "support/candidate_fixture.h"
#include "widgets/action.h"
#include "widgets/popup_editors.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

using namespace qvr;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// A 1366×768 screen less a 40-pixel panel and a title bar of 30.
const QSize kSmallScreenClient(1366, 768 - 40 - 30);

// Builds on CandidateFixture, whose editor, candidateId and child lookup the tests use, and adds
// two helpers that compare widgets in screen coordinates.
class SmallScreenTest : public CandidateFixture {
protected:
    // Maps the widget's top-left corner to global coordinates and keeps its size. This lets rects
    // from different parents, or from the window and its page, be compared with contains and
    // intersects.
    static QRect globalRect(const QWidget* widget) { return {widget->mapToGlobal(QPoint(0, 0)), widget->size()}; }
    // 检查, 保存 and 取消.
    static QList<QRect> buttonRects(const CandidateEditPage& page)
    {
        QList<QRect> rects;
        // Only direct children of the page are collected, so action buttons nested inside the tab
        // sheets are not counted. The first test expects exactly three.
        for (const ActionButton* button : page.findChildren<ActionButton*>(Qt::FindDirectChildrenOnly))
            rects << globalRect(button);
        return rects;
    }
};

} // namespace

TEST_F(SmallScreenTest, TheWindowWithTheEditorFitsTheScreenOnEveryTabWithItsButtonsAndStatusBarInView)
{
    // Test mode moves QStandardPaths to a separate location, and the settings are then cleared. A
    // window place saved by an earlier run therefore cannot restore some other size before the
    // resize below.
    QStandardPaths::setTestModeEnabled(true); // the window's place is kept in the user's settings
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("qvr"), QStringLiteral("qvr")).clear();
    // The fixture's own editor is released. The editor under test is the one the main window opens
    // below.
    editor.reset();
    MainWindow window;
    window.show();
    // showNormal leaves the window neither maximised nor minimised, so the resize that follows
    // sets its size.
    window.showNormal();
    window.resize(kSmallScreenClient);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.openPage(QStringLiteral("编辑候选人"), candidateId, false);
    QCoreApplication::processEvents();
    auto* page = qobject_cast<CandidateEditPage*>(window.currentPage());
    ASSERT_NE(page, nullptr);
    auto* sheets = child<QTabWidget>(page, "tabWidget");
    // Each tab is made current in turn, because each sheet's layout can ask for a different
    // minimum size.
    for (int i = 0; i < sheets->count(); ++i) {
        SCOPED_TRACE(sheets->tabText(i).toStdString());
        sheets->setCurrentIndex(i);
        QCoreApplication::processEvents();
        // The window's minimum size hint is taken with the current tab showing, and it must fit
        // within 1366×658 in both directions.
        const QSize needed = window.minimumSizeHint();
        EXPECT_LE(needed.width(), kSmallScreenClient.width());
        EXPECT_LE(needed.height(), kSmallScreenClient.height());
        // The window was resized to exactly the client size, so any other size means a layout
        // pushed it larger.
        EXPECT_EQ(window.size(), kSmallScreenClient) << "the window grew";
        const QRect inside = globalRect(&window);
        // The assertion ends the checks before containment is tested if the page does not have
        // exactly three direct button children.
        ASSERT_EQ(buttonRects(*page).size(), 3);
        for (const QRect& button : buttonRects(*page))
            EXPECT_TRUE(inside.contains(button)) << "a button is cut off";
        const QStatusBar* status = window.findChild<QStatusBar*>();
        ASSERT_TRUE(status);
        EXPECT_TRUE(status->isVisible());
        EXPECT_TRUE(inside.contains(globalRect(status))) << "the status bar is cut off";
    }
}

TEST(PopupGeometryTest, ADropDownStaysOnTheScreenBelowOrAboveItsEditor)
{
    const QRect screen(0, 0, 1366, 728);
    // Worked cases on a 1366×728 screen. In the second, the anchor ends at 660 and 660 + 200
    // passes 728, so the list goes above at 630 − 200 = 430. In the third, 1200 + 260 passes 1366,
    // so x becomes 1366 − 260 = 1106. In the fourth, there are 300 rows above and 728 − 330 = 398
    // below, so the list is cut to 398 and placed below. In the last, the width is capped to the
    // screen's 1366.
    const struct {
        const char* what;
        QRect anchor;
        QSize size;
        QRect expected;
    } cases[] = {
        {"room below", {300, 100, 400, 30}, {260, 200}, {300, 130, 260, 200}},
        {"no room below: above", {300, 630, 400, 30}, {260, 200}, {300, 430, 260, 200}},
        {"at the right edge: moved left", {1200, 100, 160, 30}, {260, 200}, {1106, 130, 260, 200}},
        {"taller than either side: cut to the larger", {300, 300, 400, 30}, {260, 600}, {300, 330, 260, 398}},
        {"wider than the screen", {0, 100, 400, 30}, {2000, 100}, {0, 130, 1366, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QRect placed = popupGeometry(c.anchor, c.size, screen);
        EXPECT_EQ(placed, c.expected);
        EXPECT_TRUE(screen.contains(placed));
        // Besides matching the exact rect, every placement must stay clear of the anchor itself.
        EXPECT_FALSE(placed.intersects(c.anchor)) << "the drop-down covers its editor";
    }
}

TEST_F(SmallScreenTest, TheYearsListAndTheFindingsWindowOpenOnTheScreenClearOfTheButtons)
{
    const QRect screen = editor->screen()->availableGeometry();
    // The editor fills the available screen except for 20 pixels at the bottom, so the low history
    // box lies near the screen's lower edge.
    editor->setGeometry(screen.adjusted(0, 0, 0, -20));
    editor->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(editor.get()));

    // The history of Qelmar nominations sits low on the basic tab: its years open above it.
    auto* history = editor->findChild<DBCheckComboBox*>(QStringLiteral("qelmarHistoryBox"));
    ASSERT_TRUE(history);
    auto* scroller = qobject_cast<QScrollArea*>(child<QTabWidget>(editor.get(), "tabWidget")->currentWidget());
    ASSERT_TRUE(scroller);
    // The sheet is scrolled so the box is on screen before its popup opens, because the popup is
    // placed relative to where the box stands.
    scroller->ensureWidgetVisible(history);
    history->showPopup();
    // The shown list is found as the application's active popup, not through the combo box.
    QWidget* popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup);
    EXPECT_TRUE(screen.contains(popup->geometry())) << "the years run off the screen";
    history->closePopup();

    history->lineEdit()->setFocus();
    // The test expects F7, pressed in an editor field, to show the findings panel.
    QTest::keyClick(history->lineEdit(), Qt::Key_F7);
    CandidateFindingsPanel* findings = editor->findingsPanel();
    ASSERT_TRUE(findings->isVisible());
    // frameGeometry includes the window frame, so the whole window, title bar included, must lie
    // on the screen.
    EXPECT_TRUE(screen.contains(findings->frameGeometry()));
    for (const QRect& button : buttonRects(*editor))
        EXPECT_FALSE(findings->frameGeometry().intersects(button)) << "the findings cover a button";
}
