#pragma once

#include "core/files.h"
#include "net/submission.h"

#include <QGroupBox>
#include <QPointer>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QTableView;

namespace qvr::net {
class SubmissionClient;
struct ServerError;
} // namespace qvr::net

namespace qvr::widgets {
class Action;
}

namespace qvr {

class SubmissionTableModel;
class TransferBar;

// A selection department's part of the server: 从服务器接收 lists the files units sent that
// were not read yet; 导入所选 fetches each chosen one into a temporary file readable by the
// owner only, hands it to the page's import and marks it read on the server once imported;
// 退回 sends a file back to its unit with the message typed beside it.
class ServerInboxPanel : public QGroupBox {
    Q_OBJECT
public:
    // `importFile` imports an exchange file as 导入 does (same questions, backup first),
    // shown under the given name; true when it imported.
    using ImportFile = std::function<bool(const QString& file, const QString& shownName)>;
    explicit ServerInboxPanel(ImportFile importFile, QWidget* parent = nullptr);

    // Lists the new files on the server.
    void listNew();
    // Fetches, imports and marks read the chosen files, one after another.
    void importChosen();
    // Sends the chosen file back to its unit with the message typed.
    void returnChosen();
    // Whether a call to the server is under way (a file on its way here among them).
    bool busy() const;

    widgets::Action* receiveAction() const { return m_receiveAction; }
    widgets::Action* importAction() const { return m_importAction; }
    widgets::Action* returnAction() const { return m_returnAction; }
    SubmissionTableModel* submissions() const { return m_model; }
    QTableView* table() const { return m_table; }

private:
    QList<net::Submission> chosen() const;
    // Starts a call on a new client; its result and failed() end it.
    net::SubmissionClient* newCall();
    void endCall(const QString& state);
    void fetchNext();
    void importFetched(const net::Submission& submission);
    // The file was dealt with on the server: it leaves the list of new files.
    void dropFromList(qint64 id);
    QString whyServerIsOff() const;

    ImportFile m_importFile;
    widgets::Action* m_receiveAction;
    widgets::Action* m_importAction;
    widgets::Action* m_returnAction;
    QLabel* m_reasonLabel;
    QLabel* m_stateLabel;
    QLineEdit* m_returnMessageEdit;
    TransferBar* m_transfer;
    QTableView* m_table;
    SubmissionTableModel* m_model;
    QPointer<net::SubmissionClient> m_client;
    QList<net::Submission> m_queue; // chosen files still to import
    std::unique_ptr<files::ScopedFile> m_fetched; // the file being imported
    bool m_cancelled = false;
};

} // namespace qvr
