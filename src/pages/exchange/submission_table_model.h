#pragma once

#include "net/submission.h"

#include <QAbstractTableModel>
#include <QList>

namespace qvr {

// Exchange files on the server, one row each: what the unit's list and the department's
// list of new files show (each view hides the columns it does not need).
class SubmissionTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { Receipt, Unit, FileName, Received, Size, Findings, Status, Message, ColumnCount };

    explicit SubmissionTableModel(QObject* parent = nullptr);

    void setSubmissions(QList<net::Submission> submissions);
    const QList<net::Submission>& submissions() const { return m_submissions; }
    const net::Submission& submissionAt(int row) const { return m_submissions.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<net::Submission> m_submissions;
};

// The checker's findings of a file in a few words: "2 个错误，1 个提示", "无".
QString findingsInWords(const QJsonValue& findings);
// The counts of a received file: "3 名候选人".
QString countsInWords(const QJsonObject& counts);
// A file size for people: "820 KB", "12.5 MB".
QString sizeInWords(qint64 bytes);

} // namespace qvr
