// Drives the real desktop program from inside, as a user would, for the tests of its exit:
// loaded into `qvr` as a Qt generic plugin (QT_QPA_GENERIC_PLUGINS=qvrdesktopdriver), it
// answers the first-run settings with 保存, opens 打印提名书, clicks the first candidate,
// prints the personal information document and closes the main window. It knows the
// program only by what is on the screen (captions and widget kinds), never by its classes.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QGenericPlugin>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

void report(const char* step)
{
    std::printf("%s\n", step);
    std::fflush(stdout);
}

QAbstractButton* visibleButton(QWidget* within, const QString& caption)
{
    for (QAbstractButton* button : within->findChildren<QAbstractButton*>())
        if (button->isVisible() && button->isEnabled() && button->text().remove(QLatin1Char('&')) == caption)
            return button;
    return nullptr;
}

class DesktopDriver : public QObject {
public:
    DesktopDriver()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] { step(); });
        m_timer.start(300);
    }

private:
    enum class Stage { OpenPage, PickCandidate, Print, Close, Done };

    void step()
    {
        // Whatever asks first: a message is answered with its default, the first-run
        // settings with 保存.
        if (QWidget* modal = QApplication::activeModalWidget()) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                report(qPrintable(QStringLiteral("message: ") + box->text()));
                QAbstractButton* answer = box->defaultButton();
                if (!answer)
                    answer = box->buttons().value(0);
                if (answer)
                    answer->click();
            } else if (QAbstractButton* save = visibleButton(modal, QStringLiteral("保存"))) {
                save->click();
            }
            return;
        }
        // The main window is the one with the navigation item.
        if (!m_window) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->isVisible() && visibleButton(top, QStringLiteral("打印提名书")))
                    m_window = top;
            if (!m_window)
                return;
            report("main window");
        }
        QWidget* window = m_window;
        switch (m_stage) {
        case Stage::OpenPage:
            if (QAbstractButton* item = visibleButton(window, QStringLiteral("打印提名书"))) {
                item->click();
                m_stage = Stage::PickCandidate;
            }
            break;
        case Stage::PickCandidate:
            for (QAbstractItemView* grid : window->findChildren<QAbstractItemView*>()) {
                if (!grid->isVisible() || !grid->model() || grid->model()->rowCount() == 0)
                    continue;
                const QRect cell = grid->visualRect(grid->model()->index(0, 0));
                QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
                m_stage = Stage::Print;
                break;
            }
            break;
        case Stage::Print:
            if (QAbstractButton* print = visibleButton(window, QStringLiteral("打印个人信息"))) {
                print->click();
                report("printed");
                m_stage = Stage::Close;
            }
            break;
        case Stage::Close:
            m_stage = Stage::Done;
            report("closing");
            window->close();
            break;
        case Stage::Done:
            break;
        }
    }

    QTimer m_timer;
    QPointer<QWidget> m_window;
    Stage m_stage = Stage::OpenPage;
};

} // namespace

class DesktopDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "desktop_driver.json")
public:
    QObject* create(const QString&, const QString&) override { return new DesktopDriver; }
};

#include "desktop_driver_plugin.moc"
