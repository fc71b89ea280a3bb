#pragma once

// Long work run on a thread of its own while the window goes on repainting, with a
// progress dialog the user cannot close before the work is done.
#include <QString>
#include <functional>

class QWidget;

namespace qvr::widgets {

// What the work tells its dialog, from its own thread: a label, and the steps done of
// `total` (a total of 0 shows a busy bar).
using WorkProgress = std::function<void(const QString& label, qint64 done, qint64 total)>;

// Runs `work` on a new thread and waits for it in an event loop of the caller's (GUI)
// thread, so that timers fire and windows repaint meanwhile; clicks, keys and window closes
// are dropped until it ends. A dialog with the label and the progress appears when the
// work takes longer than a moment; it has no cancel button. The work must not touch
// widgets, nor a connection that the GUI thread uses. An exception of the work is thrown
// again here.
void runInBackground(QWidget* parent, const QString& label, const std::function<void(const WorkProgress&)>& work);

} // namespace qvr::widgets
