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

    // Hides the splash window and shows the main window, when there is one (five seconds
    // after start, or at a click on the picture).
    void handOverToMainWindow();
    // Destroys main windows that are no longer visible; closes the splash window (which
    // ends the program) when none is left. Runs every second once the splash is hidden.
    void closeWhenNoMainWindowIsLeft();
    bool watchingMainWindows() const { return m_mainWindowWatch.isActive(); }

    // While the program tells the user something before the main window: the splash, kept
    // above every window, steps out of the way of the message box and comes back after it,
    // then hands over after the full delay. Stepping aside is no hand-over.
    void stepAside();
    void comeBack();

signals:
    void programEnd();

protected:
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_picture;
    QTimer m_handOverTimer;
    QTimer m_mainWindowWatch;
    bool m_steppedAside = false;
};

} // namespace qvr
