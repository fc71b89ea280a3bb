#pragma once

#include "net/submission.h"

#include <QGroupBox>
#include <QPointer>
#include <functional>

class QLabel;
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

// A nominating unit's part of the server: 上报 writes an exchange file and sends it, with
// its progress and then its receipt; below, the unit's files on the server and their status.
class UnitSubmissionsPanel : public QGroupBox {
    Q_OBJECT
public:
    // `writeFile` writes the exchange file as 导出 does (same questions and checks) and
    // gives its path, or empty text when nothing was written; `whyNotReady` says why the
    // page has nothing to send (no candidates chosen), empty when it has.
    UnitSubmissionsPanel(std::function<QString()> writeFile, std::function<QString()> whyNotReady,
                         QWidget* parent = nullptr);

    // Writes the file and starts sending it; the receipt or the failure is told when the
    // server has answered.
    void submit();
    // Asks the server for the unit's files again.
    void refresh();
    // Lists the unit's files when the settings name a server.
    void refreshWhenConfigured();
    // Whether a file is on its way to the server.
    bool isSending() const;

    widgets::Action* submitAction() const { return m_submitAction; }
    widgets::Action* refreshAction() const { return m_refreshAction; }
    SubmissionTableModel* submissions() const { return m_model; }

private:
    void send(const QString& file);
    void showReceipt(const QString& file, const net::Submission& submission);
    void sendFailed(const QString& file, const net::ServerError& error);
    // Why 上报 is off now (no server, sending already, nothing chosen); empty when it is on.
    QString whySubmitIsOff() const;

    std::function<QString()> m_writeFile;
    std::function<QString()> m_whyNotReady;
    widgets::Action* m_submitAction;
    widgets::Action* m_refreshAction;
    QLabel* m_reasonLabel;
    TransferBar* m_transfer;
    QLabel* m_receiptLabel;
    QLabel* m_listStateLabel;
    QTableView* m_table;
    SubmissionTableModel* m_model;
    QPointer<net::SubmissionClient> m_sending;
    QPointer<net::SubmissionClient> m_listing;
    bool m_cancelled = false;
};

} // namespace qvr
