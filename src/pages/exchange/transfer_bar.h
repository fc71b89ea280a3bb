#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace qvr {

// A file on its way to or from the server: what is going on, how far it is and 取消. Hidden
// while nothing moves; the window stays usable meanwhile.
class TransferBar : public QWidget {
    Q_OBJECT
public:
    explicit TransferBar(QWidget* parent = nullptr);

    void start(const QString& what);
    void showProgress(qint64 done, qint64 total);
    void finish();

signals:
    void cancelRequested();

private:
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_cancelButton;
};

} // namespace qvr
