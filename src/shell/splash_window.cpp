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
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint), Image1(new QLabel(this))
{
    setWindowTitle(widgets::applicationTitle());
    setFixedSize(573, 365);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Image1->setScaledContents(true);
    Image1->setPixmap(widgets::splashPicture());
    layout->addWidget(Image1);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    mainWindows().clear();
    mainWindows().reserve(4);

    TimerSplash.setInterval(5000);
    connect(&TimerSplash, &QTimer::timeout, this, &SplashWindow::TimerSplashTimer);
    TimerSplash.start();
    TimerClose.setInterval(1000);
    connect(&TimerClose, &QTimer::timeout, this, &SplashWindow::TimerCloseTimer);
}

void SplashWindow::TimerSplashTimer()
{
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
    TimerSplash.stop();
    TimerClose.start();
}

void SplashWindow::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    Image1Click();
}

void SplashWindow::TimerCloseTimer()
{
    auto& windows = mainWindows();
    for (auto it = windows.begin(); it != windows.end();) {
        if (!*it || !(*it)->isVisible()) {
            delete it->data();
            it = windows.erase(it);
        } else {
            ++it;
        }
    }
    if (windows.empty()) {
        close();
        TimerClose.stop();
        emit programEnd();
    }
}

} // namespace qvr
