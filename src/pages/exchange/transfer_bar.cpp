/*
 * A strip that is hidden until start is called and shows a label, a progress bar and a cancel
 * button. start shows it busy, showProgress turns byte counts into thousandths, and finish hides
 * it again. The cancel button only emits cancelRequested; whoever connects to it must stop the
 * transfer.
 */
#include "transfer_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace qvr {

TransferBar::TransferBar(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel(this);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("transferProgress"));
    m_cancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_cancelButton->setObjectName(QStringLiteral("cancelTransferButton"));
    layout->addWidget(m_label);
    layout->addWidget(m_bar, 1);
    layout->addWidget(m_cancelButton);
    connect(m_cancelButton, &QPushButton::clicked, this, &TransferBar::cancelRequested);
    hide();
}

void TransferBar::start(const QString& what)
{
    m_label->setText(what);
    // Busy until the first figures come.
    m_bar->setRange(0, 0);
    show();
}

void TransferBar::showProgress(qint64 done, qint64 total)
{
    // An unknown or zero total keeps the bar busy, and the division below never sees zero.
    if (total <= 0) {
        m_bar->setRange(0, 0);
        return;
    }
    // In thousandths: the bar's int would overflow on bytes of large files.
    m_bar->setRange(0, 1000);
    // 3 GB done of 4 GB gives 750; the min keeps a done past total at 1000.
    m_bar->setValue(int(std::min<qint64>(1000, done * 1000 / total)));
}

void TransferBar::finish()
{
    hide();
}

} // namespace qvr
