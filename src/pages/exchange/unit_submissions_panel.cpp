/*
 * Lets a nominating unit send an exchange file to the configured server and see the files it has
 * sent. submit asks the writeFile callback for a path, send starts a SubmissionClient on it, and
 * the client's sent or failed signal ends in showReceipt or sendFailed. Both drop the client, hide
 * the transfer bar and re-evaluate 上报, and a receipt also starts a refresh. refresh runs a second
 * client of its own that fills the table model. The two QPointer members are the shared state:
 * while m_sending is set 上报 stays off, and while m_listing is set further refreshes are ignored.
 */
#include "unit_submissions_panel.h"

#include "configured_server.h"
#include "submission_table_model.h"
#include "transfer_bar.h"

#include "data/server_settings.h"
#include "net/submission_client.h"
#include "widgets/action.h"
#include "widgets/message_box.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTime>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::widgets;

UnitSubmissionsPanel::UnitSubmissionsPanel(std::function<QString()> writeFile, std::function<QString()> whyNotReady,
                                           QWidget* parent)
    : QGroupBox(QStringLiteral("网上报送"), parent), m_writeFile(std::move(writeFile)),
      m_whyNotReady(std::move(whyNotReady))
{
    setObjectName(QStringLiteral("unitSubmissionsPanel"));
    auto* layout = new QVBoxLayout(this);
    auto* commands = new QHBoxLayout;
    m_submitAction = new Action(QStringLiteral("上报"), -1, this);
    m_submitAction->whenTriggered([this] { submit(); });
    // The enabled check also writes the reason into the label beside the buttons, so each
    // re-evaluation renews that text; an empty reason means enabled.
    m_submitAction->enabledWhen([this] {
        const QString reason = whySubmitIsOff();
        m_reasonLabel->setText(reason);
        return reason.isEmpty();
    });
    m_refreshAction = new Action(QStringLiteral("刷新"), -1, this);
    m_refreshAction->whenTriggered([this] { refresh(); });
    // Off while a listing runs, so a second click cannot start a second listing client.
    m_refreshAction->enabledWhen([this] { return !m_listing && configuredServer().has_value(); });
    auto* submitButton = new ActionButton(m_submitAction, this);
    submitButton->setObjectName(QStringLiteral("submitButton"));
    auto* refreshButton = new ActionButton(m_refreshAction, this);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    m_reasonLabel = new QLabel(this);
    m_reasonLabel->setObjectName(QStringLiteral("onlineReasonLabel"));
    commands->addWidget(submitButton);
    commands->addWidget(refreshButton);
    commands->addWidget(m_reasonLabel);
    commands->addStretch();
    layout->addLayout(commands);

    m_transfer = new TransferBar(this);
    connect(m_transfer, &TransferBar::cancelRequested, this, [this] {
        if (m_sending) {
            // Set before abort, so that if a failed signal follows, sendFailed reports a cancel
            // and not an error.
            m_cancelled = true;
            m_sending->abort();
        }
    });
    layout->addWidget(m_transfer);
    m_receiptLabel = new QLabel(this);
    m_receiptLabel->setObjectName(QStringLiteral("receiptLabel"));
    m_receiptLabel->setWordWrap(true);
    m_receiptLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_receiptLabel);

    m_listStateLabel = new QLabel(QStringLiteral("本单位上报的数据文件"), this);
    m_listStateLabel->setObjectName(QStringLiteral("listStateLabel"));
    layout->addWidget(m_listStateLabel);
    m_model = new SubmissionTableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("submissionsTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    // Only hidden in this view; the model still fills the column.
    m_table->setColumnHidden(SubmissionTableModel::Unit, true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumHeight(120);
    layout->addWidget(m_table, 1);
}

bool UnitSubmissionsPanel::isSending() const
{
    return !m_sending.isNull();
}

QString UnitSubmissionsPanel::whySubmitIsOff() const
{
    // Checked in order: no server wins over a running send, which wins over the page's own reason;
    // with no whyNotReady callback and nothing else in the way, 上报 is on.
    if (!configuredServer())
        return data::kServerNotConfigured;
    if (isSending())
        return QStringLiteral("正在上报……");
    return m_whyNotReady ? m_whyNotReady() : QString();
}

void UnitSubmissionsPanel::submit()
{
    // An empty path means nothing was written, and no send starts.
    const QString file = m_writeFile();
    if (!file.isEmpty())
        send(file);
}

void UnitSubmissionsPanel::send(const QString& file)
{
    // The server is read afresh for each send; without one a warning box is shown and no client is
    // made.
    const std::optional<net::ServerAccess> server = configuredServer();
    if (!server) {
        showMessage(data::kServerNotConfigured, MessageIcon::Warning);
        return;
    }
    // Reset for each send, so a cancel of an earlier send cannot mark this one.
    m_cancelled = false;
    // Parented to the panel and held by a QPointer, which clears itself if the client is deleted;
    // isSending reads that pointer.
    m_sending = new net::SubmissionClient(*server, this);
    connect(m_sending, &net::SubmissionClient::progress, m_transfer, &TransferBar::showProgress);
    connect(m_sending, &net::SubmissionClient::sent, this,
            [this, file](const net::Submission& submission) { showReceipt(file, submission); });
    connect(m_sending, &net::SubmissionClient::failed, this,
            [this, file](const net::ServerError& error) { sendFailed(file, error); });
    m_transfer->start(QStringLiteral("正在上报 %1").arg(QFileInfo(file).fileName()));
    m_receiptLabel->clear();
    // Re-evaluated after m_sending is set, so 上报 goes off with 正在上报…… as its reason before the
    // send starts.
    m_submitAction->reevaluate();
    m_sending->send(file);
}

namespace {

// Ends a finished call's client once its signal has been handled.
void dropClient(QPointer<net::SubmissionClient>& client)
{
    // deleteLater and not delete: this runs in a slot of the client's own signal, so the client
    // must outlive the emit. clear() frees the QPointer at once, so isSending and the listing
    // guard see no client before the deferred deletion.
    if (client)
        client->deleteLater();
    client.clear();
}

} // namespace

void UnitSubmissionsPanel::showReceipt(const QString& file, const net::Submission& submission)
{
    // The client is dropped first, so the reevaluate below sees no send and turns 上报 back on.
    dropClient(m_sending);
    m_transfer->finish();
    m_submitAction->reevaluate();
    m_receiptLabel->setText(QStringLiteral("回执号 %1：服务器已于 %2 接收 %3（%4，%5），检查结果：%6。")
                                .arg(submission.receipt,
                                     submission.received.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")),
                                     submission.fileName, countsInWords(submission.counts),
                                     sizeInWords(submission.size), findingsInWords(submission.findings)));
    // The list shows the new file behind the receipt's message.
    refresh();
    showMessage(QStringLiteral("数据文件已上报。\n回执号：%1\n内容：%2\n检查结果：%3\n\n数据文件也保存在 %4。")
                    .arg(submission.receipt, countsInWords(submission.counts), findingsInWords(submission.findings),
                         QDir::toNativeSeparators(file)),
                MessageIcon::Information);
}

void UnitSubmissionsPanel::sendFailed(const QString& file, const net::ServerError& error)
{
    dropClient(m_sending);
    m_transfer->finish();
    m_submitAction->reevaluate();
    const QString kept = QDir::toNativeSeparators(file);
    // A cancelled send gets only a line in the receipt label, with no error box.
    if (m_cancelled) {
        m_receiptLabel->setText(QStringLiteral("已取消上报。数据文件保存在 %1。").arg(kept));
        return;
    }
    m_receiptLabel->setText(QStringLiteral("上报失败：%1").arg(error.message));
    showMessage(QStringLiteral("上报失败：%1\n\n数据文件已保存在 %2，可以稍后再上报，或按原来的办法送交。")
                    .arg(error.message, kept),
                MessageIcon::Error);
}

void UnitSubmissionsPanel::refreshWhenConfigured()
{
    // Without a server the table keeps what it had, and only the label says why nothing was
    // listed.
    if (configuredServer())
        refresh();
    else
        m_listStateLabel->setText(QStringLiteral("本单位上报的数据文件（未设置服务器）"));
}

void UnitSubmissionsPanel::refresh()
{
    const std::optional<net::ServerAccess> server = configuredServer();
    // A call while a listing runs is ignored; the running listing will fill the table.
    if (!server || m_listing)
        return;
    m_listing = new net::SubmissionClient(*server, this);
    // Each outcome drops the client before anything else, so m_listing is free again when
    // reevaluate runs and 刷新 comes back on.
    connect(m_listing, &net::SubmissionClient::listed, this, [this](const QList<net::Submission>& submissions) {
        dropClient(m_listing);
        m_model->setSubmissions(submissions);
        m_table->resizeColumnsToContents();
        m_listStateLabel->setText(QStringLiteral("本单位上报的数据文件：%1 份（%2 刷新）")
                                      .arg(submissions.size())
                                      .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
        m_refreshAction->reevaluate();
    });
    connect(m_listing, &net::SubmissionClient::failed, this, [this](const net::ServerError& error) {
        dropClient(m_listing);
        // Told beside the list: a page opened offline shows what it last showed, and no box.
        m_listStateLabel->setText(QStringLiteral("本单位上报的数据文件（刷新失败：%1）").arg(error.message));
        m_refreshAction->reevaluate();
    });
    // The label and the action are set before list() is called, so 刷新 is off while the request is
    // out.
    m_listStateLabel->setText(QStringLiteral("本单位上报的数据文件（正在刷新……）"));
    m_refreshAction->reevaluate();
    m_listing->list();
}

} // namespace qvr
