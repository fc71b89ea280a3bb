/*
 * Talks to the configured server through one SubmissionClient at a time, held in m_client; newCall
 * creates it and endCall releases it, so busy() is true only between the two. Import runs as a
 * chain over m_queue. fetchNext fetches the oldest queued file into a temporary file,
 * importFetched hands it to the page's import callback and then marks it read, and a successful
 * mark calls fetchNext again until the queue is empty. A failure, a refusal or a cancel clears the
 * queue and stops the chain. All three actions are off while the server is unconfigured or a call
 * runs.
 */
#include "server_inbox_panel.h"

#include "configured_server.h"
#include "submission_table_model.h"
#include "transfer_bar.h"

#include "core/error.h"
#include "data/server_settings.h"
#include "net/submission_client.h"
#include "widgets/action.h"
#include "widgets/message_box.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::widgets;

ServerInboxPanel::ServerInboxPanel(ImportFile importFile, QWidget* parent)
    : QGroupBox(QStringLiteral("服务器上的新数据文件"), parent), m_importFile(std::move(importFile))
{
    setObjectName(QStringLiteral("serverInboxPanel"));
    auto* layout = new QVBoxLayout(this);
    auto* commands = new QHBoxLayout;
    m_receiveAction = new Action(QStringLiteral("从服务器接收"), -1, this);
    m_receiveAction->whenTriggered([this] { listNew(); });
    // Each re-evaluation of the receive action also refreshes the reason label, so the label shows
    // why the server commands are off, or nothing.
    m_receiveAction->enabledWhen([this] {
        const QString reason = whyServerIsOff();
        m_reasonLabel->setText(reason);
        return reason.isEmpty();
    });
    m_importAction = new Action(QStringLiteral("导入所选"), -1, this);
    m_importAction->whenTriggered([this] { importChosen(); });
    // Importing needs at least one selected row; returning needs exactly one and a non-blank
    // message.
    m_importAction->enabledWhen([this] { return whyServerIsOff().isEmpty() && !chosen().isEmpty(); });
    m_returnAction = new Action(QStringLiteral("退回"), -1, this);
    m_returnAction->whenTriggered([this] { returnChosen(); });
    m_returnAction->enabledWhen([this] {
        return whyServerIsOff().isEmpty() && chosen().size() == 1 && !m_returnMessageEdit->text().trimmed().isEmpty();
    });
    m_reasonLabel = new QLabel(this);
    m_reasonLabel->setObjectName(QStringLiteral("onlineReasonLabel"));
    m_returnMessageEdit = new QLineEdit(this);
    m_returnMessageEdit->setObjectName(QStringLiteral("returnMessageEdit"));
    m_returnMessageEdit->setPlaceholderText(QStringLiteral("退回意见（提名单位会看到）"));
    m_returnMessageEdit->setAccessibleName(QStringLiteral("退回意见"));
    auto* receiveButton = new ActionButton(m_receiveAction, this);
    receiveButton->setObjectName(QStringLiteral("receiveFromServerButton"));
    auto* importButton = new ActionButton(m_importAction, this);
    importButton->setObjectName(QStringLiteral("importChosenButton"));
    auto* returnButton = new ActionButton(m_returnAction, this);
    returnButton->setObjectName(QStringLiteral("returnButton"));
    commands->addWidget(receiveButton);
    commands->addWidget(importButton);
    commands->addWidget(m_reasonLabel);
    commands->addStretch();
    commands->addWidget(m_returnMessageEdit, 1);
    commands->addWidget(returnButton);
    layout->addLayout(commands);

    m_transfer = new TransferBar(this);
    // Cancel empties the queue so no further file is fetched, and sets m_cancelled so the failure
    // the abort causes is not also shown in a dialog.
    connect(m_transfer, &TransferBar::cancelRequested, this, [this] {
        m_queue.clear();
        m_cancelled = true;
        if (m_client)
            m_client->abort();
    });
    layout->addWidget(m_transfer);
    m_stateLabel = new QLabel(this);
    m_stateLabel->setObjectName(QStringLiteral("inboxStateLabel"));
    m_stateLabel->setWordWrap(true);
    layout->addWidget(m_stateLabel);

    m_model = new SubmissionTableModel(this);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("inboxTable"));
    m_table->setModel(m_model);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    for (int column : {int(SubmissionTableModel::Status), int(SubmissionTableModel::Message)})
        m_table->setColumnHidden(column, true);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumHeight(110);
    layout->addWidget(m_table, 1);

    // Both actions depend on the selection, so they re-evaluate on selection changes and when the
    // model is reset with a new list.
    for (Action* action : {m_importAction, m_returnAction}) {
        action->watch(m_table->selectionModel(), &QItemSelectionModel::selectionChanged);
        action->watch(m_model, &QAbstractItemModel::modelReset);
    }
    // Return also depends on the typed message.
    m_returnAction->watch(m_returnMessageEdit, &QLineEdit::textChanged);
}

bool ServerInboxPanel::busy() const
{
    // The QPointer turns null once the client is deleted, and endCall clears it at once, so busy
    // ends with the call.
    return !m_client.isNull();
}

QString ServerInboxPanel::whyServerIsOff() const
{
    // Configuration is checked first, so the not-configured text wins over the busy one.
    if (!configuredServer())
        return data::kServerNotConfigured;
    if (busy())
        return QStringLiteral("正在与服务器通信……");
    return {};
}

QList<net::Submission> ServerInboxPanel::chosen() const
{
    QList<net::Submission> files;
    for (const QModelIndex& row : m_table->selectionModel()->selectedRows())
        files << m_model->submissionAt(row.row());
    // Sorted oldest first by receipt, so files are imported in the order they reached the server,
    // whatever order the rows were selected in.
    std::sort(files.begin(), files.end(),
              [](const net::Submission& a, const net::Submission& b) { return a.received < b.received; });
    return files;
}

namespace {

QString shownName(const net::Submission& submission)
{
    // File name and unit joined with full-width parentheses, as used in the state and message
    // texts.
    return QStringLiteral("%1（%2）").arg(submission.fileName, submission.unit);
}

} // namespace

net::SubmissionClient* ServerInboxPanel::newCall()
{
    // The settings may have lost the server while a file was being imported.
    const std::optional<net::ServerAccess> server = configuredServer();
    if (!server) {
        // Dropping the queue stops an import chain whose next step found no server.
        m_queue.clear();
        endCall(data::kServerNotConfigured);
        return nullptr;
    }
    // Callers end any earlier call before asking for a new one, since m_client holds just one
    // client.
    m_client = new net::SubmissionClient(*server, this);
    // Turns the actions off now that busy() is true.
    reevaluateActionsOf(this);
    return m_client;
}

void ServerInboxPanel::endCall(const QString& state)
{
    // deleteLater rather than delete, because endCall runs inside the client's own signal handlers
    // and the client must outlive that emission.
    if (m_client)
        m_client->deleteLater();
    // Cleared at once so busy() is false before the actions are re-evaluated below.
    m_client.clear();
    m_transfer->finish();
    m_stateLabel->setText(state);
    reevaluateActionsOf(this);
}

void ServerInboxPanel::listNew()
{
    net::SubmissionClient* client = newCall();
    if (!client)
        return;
    connect(client, &net::SubmissionClient::listed, this, [this](const QList<net::Submission>& submissions) {
        m_model->setSubmissions(submissions);
        m_table->resizeColumnsToContents();
        endCall(submissions.isEmpty()
                    ? QStringLiteral("服务器上没有新的数据文件。")
                    : QStringLiteral("服务器上有 %1 份新的数据文件；选中后点“导入所选”，或填写意见后“退回”。")
                          .arg(submissions.size()));
    });
    connect(client, &net::SubmissionClient::failed, this, [this](const net::ServerError& error) {
        endCall(QStringLiteral("没有取到新的数据文件：%1").arg(error.message));
        showMessage(QStringLiteral("没有取到新的数据文件：%1").arg(error.message), MessageIcon::Error);
    });
    m_stateLabel->setText(QStringLiteral("正在向服务器查询新的数据文件……"));
    // Only submissions in the received state are asked for.
    client->list(net::kStatusReceived);
}

void ServerInboxPanel::importChosen()
{
    // The queue is a snapshot of the selection, so later selection changes do not alter it; a
    // fresh run starts not cancelled.
    m_queue = chosen();
    m_cancelled = false;
    fetchNext();
}

void ServerInboxPanel::fetchNext()
{
    // An empty queue ends the chain; nothing else marks its end.
    if (m_queue.isEmpty())
        return;
    const net::Submission submission = m_queue.takeFirst();
    try {
        // Each file gets its own temporary file; failing to create one stops the whole chain.
        m_fetched = std::make_unique<files::ScopedFile>(files::createTemporaryFile(QStringLiteral(".mdb")));
    } catch (const Error& e) {
        m_queue.clear();
        showMessage(QStringLiteral("无法建立临时文件，没有接收：%1").arg(e.message()), MessageIcon::Error);
        return;
    }
    net::SubmissionClient* client = newCall();
    if (!client) {
        // newCall has already cleared the queue and shown why; only the unused temporary file is
        // let go.
        m_fetched.reset();
        return;
    }
    connect(client, &net::SubmissionClient::progress, m_transfer, &TransferBar::showProgress);
    connect(client, &net::SubmissionClient::fetched, this,
            [this, submission](const QString&) { importFetched(submission); });
    connect(client, &net::SubmissionClient::failed, this, [this, submission](const net::ServerError& error) {
        m_fetched.reset();
        const QString text = QStringLiteral("没有接收 %1：%2").arg(shownName(submission), error.message);
        m_queue.clear();
        endCall(text);
        // After a cancel, the abort shows up here as a failure; the state label reports it, but no
        // dialog opens.
        if (!m_cancelled)
            showMessage(text, MessageIcon::Error);
    });
    m_transfer->start(QStringLiteral("正在接收 %1").arg(shownName(submission)));
    client->fetch(submission.id, m_fetched->path());
}

void ServerInboxPanel::importFetched(const net::Submission& submission)
{
    // The fetch call ends before the import, so the panel is not busy while the page's import asks
    // its questions and makes its backup.
    endCall(QStringLiteral("正在导入 %1……").arg(shownName(submission)));
    const bool imported = m_importFile(m_fetched->path(), shownName(submission));
    // The temporary file is let go once the page has closed everything it had open on it.
    m_fetched.reset();
    if (!imported) {
        // A file that was not imported stays unmarked on the server, and the files after it are
        // not attempted.
        m_queue.clear();
        m_stateLabel->setText(QStringLiteral("%1 没有导入，仍留在服务器的新数据文件中。").arg(shownName(submission)));
        return;
    }
    // A second call marks the imported file read; only then does the next file start.
    net::SubmissionClient* client = newCall();
    if (!client)
        return;
    connect(client, &net::SubmissionClient::marked, this, [this, submission](const net::Submission&) {
        dropFromList(submission.id);
        endCall(QStringLiteral("%1 已导入，并在服务器上标记为已读取。").arg(shownName(submission)));
        // The chain goes on with the next queued file, if there is one.
        fetchNext();
    });
    connect(client, &net::SubmissionClient::failed, this, [this, submission](const net::ServerError& error) {
        // The data is already in the local database, so this is only a warning; the chain stops
        // because the file stays unmarked on the server.
        m_queue.clear();
        const QString text
            = QStringLiteral("%1 已导入，但没能在服务器上标记为已读取：%2").arg(shownName(submission), error.message);
        endCall(text);
        showMessage(text, MessageIcon::Warning);
    });
    client->markRead(submission.id);
}

void ServerInboxPanel::returnChosen()
{
    const QList<net::Submission> files = chosen();
    const QString message = m_returnMessageEdit->text().trimmed();
    // Repeats the action's enable conditions because returnChosen is public and may be called
    // directly.
    if (files.size() != 1 || message.isEmpty())
        return;
    const net::Submission submission = files.first();
    net::SubmissionClient* client = newCall();
    if (!client)
        return;
    connect(client, &net::SubmissionClient::marked, this, [this, submission](const net::Submission&) {
        dropFromList(submission.id);
        // Clearing the message also turns the return action off through its textChanged watch.
        m_returnMessageEdit->clear();
        endCall(QStringLiteral("%1 已退回提名单位修改。").arg(shownName(submission)));
    });
    connect(client, &net::SubmissionClient::failed, this, [this, submission](const net::ServerError& error) {
        const QString text = QStringLiteral("没有退回 %1：%2").arg(shownName(submission), error.message);
        endCall(text);
        showMessage(text, MessageIcon::Error);
    });
    client->markReturned(submission.id, message);
}

void ServerInboxPanel::dropFromList(qint64 id)
{
    // The model gets the remaining list back whole, with the other files in their order.
    QList<net::Submission> rest = m_model->submissions();
    rest.removeIf([id](const net::Submission& s) { return s.id == id; });
    m_model->setSubmissions(rest);
}

} // namespace qvr
