/*
 * Shows a modal progress dialog only when the work is larger than the threshold; otherwise no
 * dialog exists and callback() returns an empty function. While the work runs, the callback
 * rescales the bar to each reported total and pumps events so the dialog can repaint and its
 * cancel button can react.
 */
#include "progress.h"

#include "message_box.h"

#include <QCoreApplication>

namespace qvr::widgets {

ProgressWindow::ProgressWindow(QWidget* parent, const QString& label, int items, int showFrom)
{
    if (items <= showFrom)
        return;
    m_dialog = new QProgressDialog(label, QStringLiteral("取消"), 0, 100, parent);
    m_dialog->setWindowTitle(applicationTitle());
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setMinimumDuration(300);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
}

ProgressWindow::~ProgressWindow()
{
    delete m_dialog;
}

std::function<bool(int, int)> ProgressWindow::callback()
{
    if (!m_dialog)
        return {};
    // The lambda holds a guarded copy, so a call made after the window has been destroyed finds
    // null and lets the work go on.
    QPointer<QProgressDialog> dialog = m_dialog;
    return [dialog](int done, int total) {
        if (!dialog)
            return true;
        dialog->setMaximum(std::max(total, 1));
        dialog->setValue(std::min(done, std::max(total, 1)));
        QCoreApplication::processEvents();
        return !dialog->wasCanceled();
    };
}

} // namespace qvr::widgets
