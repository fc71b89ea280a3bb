/*
 * Shows a frameless, always-on-top splash picture centred on the primary screen and hands over to
 * the main window after five seconds or on a click. Hiding the splash stops the handover timer
 * and, unless stepAside() hid it, starts a one-second watch over mainWindows(); when no visible
 * main window is left, the watch closes the splash and emits programEnd().
 */
#include "splash_window.h"

#include "main_window.h"
#include "page_registry.h"

#include "widgets/images.h"
#include "widgets/message_box.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

namespace qvr {

SplashWindow::SplashWindow(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), m_picture(new QLabel(this))
{
    setWindowTitle(widgets::applicationTitle());
    setFixedSize(573, 365);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_picture->setScaledContents(true);
    m_picture->setPixmap(widgets::splashPicture());
    layout->addWidget(m_picture);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    mainWindows().clear();
    mainWindows().reserve(4);

    m_handOverTimer.setInterval(5000);
    connect(&m_handOverTimer, &QTimer::timeout, this, &SplashWindow::handOverToMainWindow);
    m_handOverTimer.start();
    m_mainWindowWatch.setInterval(1000);
    connect(&m_mainWindowWatch, &QTimer::timeout, this, &SplashWindow::closeWhenNoMainWindowIsLeft);
}

void SplashWindow::handOverToMainWindow()
{
    // Nothing happens until a main window exists; the repeating timer tries again until hiding
    // stops it.
    if (!MainWindow::instance())
        return;
    hide();
    MainWindow::instance()->show();
    MainWindow::instance()->raise();
    MainWindow::instance()->activateWindow();
}

void SplashWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_handOverTimer.stop();
    // stepAside() sets the flag before it hides, so a temporary hide does not start the watch;
    // comeBack() restarts only the handover timer.
    if (!m_steppedAside)
        m_mainWindowWatch.start();
}

void SplashWindow::stepAside()
{
    m_steppedAside = true;
    hide();
}

void SplashWindow::comeBack()
{
    show();
    m_steppedAside = false;
    m_handOverTimer.start();
}

void SplashWindow::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    handOverToMainWindow();
}

void SplashWindow::closeWhenNoMainWindowIsLeft()
{
    auto& windows = mainWindows();
    for (auto it = windows.begin(); it != windows.end();) {
        // Entries that are gone or hidden are deleted and removed, so a hidden main window counts
        // as closed.
        if (!*it || !(*it)->isVisible()) {
            delete it->data();
            it = windows.erase(it);
        } else {
            ++it;
        }
    }
    if (windows.empty()) {
        close();
        m_mainWindowWatch.stop();
        // The watch is stopped first, so programEnd() is emitted once.
        emit programEnd();
    }
}

} // namespace qvr
