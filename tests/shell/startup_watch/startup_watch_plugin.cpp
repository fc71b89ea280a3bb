// Watches the start of the real desktop program from inside, as a user sitting in front of
// it would: loaded into `qvr` as a Qt generic plugin (QT_QPA_GENERIC_PLUGINS=qvrstartupwatch),
// it prints each message box with whether the splash picture is on the screen beside it and
// answers it after QVR_WATCH_ANSWER_MS, as a reader would, with the button QVR_WATCH_ANSWER
// begins with (否 unless told; else the box's first button). It says when a main window
// comes to exist and when it is shown, and then ends the program with status 3. It knows
// the program only by what is on the screen (captions and widget kinds), never by its classes.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace {

void report(const QString& line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The splash: a frameless picture kept above every other window.
bool splashShown(const QWidget* besides)
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top != besides && top->isVisible() && top->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

// The main window is the one with the navigation item 打印提名书, shown or not.
QWidget* mainWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        for (QAbstractButton* button : top->findChildren<QAbstractButton*>())
            if (button->text().remove(QLatin1Char('&')) == QStringLiteral("打印提名书"))
                return top;
    return nullptr;
}

class StartupWatch : public QObject {
public:
    StartupWatch()
    {
        m_answerAfter = qEnvironmentVariableIntValue("QVR_WATCH_ANSWER_MS");
        m_answer = qEnvironmentVariable("QVR_WATCH_ANSWER", QStringLiteral("否"));
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(50);
    }

private:
    void look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A box that went away before anyone answered it was never read.
        if (m_waiting && (!m_box || m_box != box)) {
            m_waiting = false;
            report(QStringLiteral("closed unanswered"));
        }
        if (box) {
            if (box != m_box) {
                m_box = box;
                m_waiting = true;
                m_shownFor.start();
                report(QStringLiteral("message: ") + box->text().replace(QLatin1Char('\n'), QLatin1Char(' ')));
                report(splashShown(box) ? QStringLiteral("splash shown") : QStringLiteral("splash hidden"));
            } else if (m_waiting && m_shownFor.elapsed() >= m_answerAfter) {
                m_waiting = false;
                answer(*box);
            }
            return;
        }
        // The splash hands over to the main window by itself after a few seconds.
        if (QWidget* window = mainWindow()) {
            if (!m_mainWindowSeen) {
                m_mainWindowSeen = true;
                report(QStringLiteral("main window"));
            }
            if (window->isVisible()) {
                report(QStringLiteral("main window shown"));
                m_timer.stop();
                QCoreApplication::exit(3);
            }
        }
    }

    void answer(QMessageBox& box)
    {
        QAbstractButton* chosen = box.buttons().value(0);
        for (QAbstractButton* button : box.buttons())
            if (button->text().startsWith(m_answer))
                chosen = button;
        if (chosen)
            chosen->click();
    }

    QTimer m_timer;
    QPointer<QMessageBox> m_box;
    bool m_waiting = false;
    bool m_mainWindowSeen = false;
    QElapsedTimer m_shownFor;
    int m_answerAfter = 0;
    QString m_answer;
};

} // namespace

class StartupWatchPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "startup_watch.json")
public:
    QObject* create(const QString&, const QString&) override { return new StartupWatch; }
};

#include "startup_watch_plugin.moc"
