#pragma once

#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <functional>

namespace qvr::widgets {

// A progress dialog with a cancel button for long work: shown only when the work is
// larger than `showFrom` items. `callback()` gives the function the work calls with the
// steps done and in all; it returns false once the user has cancelled.
class ProgressWindow {
public:
    ProgressWindow(QWidget* parent, const QString& label, int items, int showFrom = 5);
    ~ProgressWindow();
    std::function<bool(int done, int total)> callback();

private:
    QPointer<QProgressDialog> m_dialog;
};

} // namespace qvr::widgets
