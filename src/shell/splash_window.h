#pragma once

#include <QTimer>
#include <QWidget>

class QLabel;

namespace qvr {

// The first window of the program: shows the splash picture while the database opens,
// hands over to the main window, and ends the program once no main window is left.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(QWidget* parent = nullptr);

    QTimer TimerSplash;
    QTimer TimerClose;

    // Hides the splash window and shows the main window, when there is one.
    void TimerSplashTimer();
    void Image1Click() { TimerSplashTimer(); }
    // Destroys main windows that are no longer visible; closes the splash window (which
    // ends the program) when none is left.
    void TimerCloseTimer();

signals:
    void programEnd();

protected:
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* Image1;
};

} // namespace qvr
