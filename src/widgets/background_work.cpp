/*
 * Runs a function on a new QThread while the calling GUI thread spins a local event loop, so the
 * window keeps repainting and timers keep firing. The worker writes its progress into a
 * mutex-guarded record shared with a GUI-thread timer, which reads it every 50 ms and creates the
 * modal dialog only once the work has run 300 ms. An application-wide event filter drops input and
 * close events until the loop quits on the thread's finished signal. An exception caught on the
 * worker is stored and rethrown on the caller's thread after the thread has been joined.
 */
#include "background_work.h"

#include "message_box.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMutex>
#include <QProgressDialog>
#include <QThread>
#include <QTimer>
#include <exception>
#include <memory>

namespace qvr::widgets {

namespace {

// While the work runs, what the user does goes nowhere: no second command starts, no window
// closes, and nothing waits to happen once the work is done.
class InputSwallower : public QObject {
public:
    // Installed on the application object, so it sees the events of every object in the program
    // for as long as the swallower lives.
    InputSwallower() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputSwallower() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    // Returning true stops the event; only input, shortcuts and close requests are dropped, so
    // paint, timer and queued events still run.
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
        case QEvent::Close:
            return true;
        default:
            return false;
        }
    }
};

QProgressDialog* newWorkDialog(const QString& label, QWidget* parent)
{
    // A range of 0..0 makes the bar a busy indicator until a total is known; with no cancel text
    // and no cancel button there is no way to stop the work.
    auto* dialog = new QProgressDialog(label, QString(), 0, 0, parent);
    dialog->setWindowTitle(applicationTitle());
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setCancelButton(nullptr);
    // Reaching the maximum must not hide or rewind the dialog while the work goes on; it is
    // destroyed only when the work ends.
    dialog->setAutoClose(false);
    dialog->setAutoReset(false);
    dialog->setMinimumWidth(360);
    return dialog;
}

// What the work last told, read by the GUI thread's timer.
struct Progress {
    QMutex mutex;
    QString label;
    qint64 done = 0;
    qint64 total = 0;
};

constexpr int kShowAfterMs = 300;
constexpr int kRefreshMs = 50;

} // namespace

void runInBackground(QWidget* parent, const QString& label, const std::function<void(const WorkProgress&)>& work)
{
    auto progress = std::make_shared<Progress>();
    progress->label = label;
    std::exception_ptr failure;
    // `work` and `failure` are captured by reference, which relies on this function waiting for
    // the thread before either goes out of scope.
    std::unique_ptr<QThread> thread(QThread::create([&work, &failure, progress] {
        try {
            work([progress](const QString& text, qint64 done, qint64 total) {
                const QMutexLocker lock(&progress->mutex);
                // An empty text keeps the previous label, so the work may report only numbers.
                if (!text.isEmpty())
                    progress->label = text;
                progress->done = done;
                progress->total = total;
            });
        } catch (...) {
            failure = std::current_exception();
        }
    }));

    // Created before the loop runs, and its destructor removes the filter on every exit, including
    // the rethrow below.
    const InputSwallower swallower;
    std::unique_ptr<QProgressDialog> dialog;
    QEventLoop loop;
    QTimer refresh;
    refresh.setInterval(kRefreshMs);
    QElapsedTimer running;
    running.start();
    QObject::connect(&refresh, &QTimer::timeout, &loop, [&] {
        // Work that ends within 300 ms never shows a dialog at all.
        if (!dialog && running.elapsed() < kShowAfterMs)
            return;
        if (!dialog) {
            dialog.reset(newWorkDialog(label, parent));
            dialog->show();
        }
        const QMutexLocker lock(&progress->mutex);
        dialog->setLabelText(progress->label);
        // A busy bar while the total is unknown; percents otherwise (totals beyond int).
        dialog->setMaximum(progress->total > 0 ? 100 : 0);
        // The percentage is computed in qint64 before narrowing: 3,000,000,000 done of
        // 6,000,000,000 gives 50.
        dialog->setValue(progress->total > 0 ? int(progress->done * 100 / progress->total) : 0);
    });
    // finished comes from the worker thread; the connection is queued, so quit runs in this
    // thread's loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    refresh.start();
    thread->start();
    loop.exec();
    // Guarantees the thread function has returned and `failure` is written before it is read.
    thread->wait();
    refresh.stop();
    dialog.reset();
    if (failure)
        std::rethrow_exception(failure);
}

} // namespace qvr::widgets
