/*
 * Turns a list of net::Submission records into a read-only flat table of eight columns, one row
 * per record, and puts a few of their fields into words. setSubmissions replaces the whole list
 * inside a model reset, so views drop every row and index they held. data then reads the row
 * straight from that list and formats Received, Size and Findings; the free functions below are
 * also used by the unit panel's receipt text. The Message column also gives its text as a tooltip.
 */
#include "submission_table_model.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

namespace qvr {

SubmissionTableModel::SubmissionTableModel(QObject* parent) : QAbstractTableModel(parent)
{
}

void SubmissionTableModel::setSubmissions(QList<net::Submission> submissions)
{
    beginResetModel();
    m_submissions = std::move(submissions);
    endResetModel();
}

int SubmissionTableModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: only the invisible root has children, so a valid parent gets no rows and no
    // columns.
    return parent.isValid() ? 0 : int(m_submissions.size());
}

int SubmissionTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant SubmissionTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QStringList titles{
        QStringLiteral("回执号"), QStringLiteral("单位"),     QStringLiteral("文件名"), QStringLiteral("上报时间"),
        QStringLiteral("大小"),   QStringLiteral("检查结果"), QStringLiteral("状态"),   QStringLiteral("遴选部门意见")};
    // QStringList::value gives an empty string for a section outside 0..7, so an out-of-range
    // section gets a blank header instead of an assert.
    return titles.value(section);
}

QVariant SubmissionTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_submissions.size())
        return {};
    const net::Submission& s = m_submissions.at(index.row());
    // A tooltip comes only for the Message column and only when there is text, so an empty message
    // gives no tooltip box.
    if (role == Qt::ToolTipRole && index.column() == Message)
        return s.message.isEmpty() ? QVariant() : QVariant(s.message);
    if (role == Qt::TextAlignmentRole && index.column() == Size)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case Receipt:
        return s.receipt;
    case Unit:
        return s.unit;
    case FileName:
        return s.fileName;
    case Received:
        return s.received.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    case Size:
        return sizeInWords(s.size);
    case Findings:
        return findingsInWords(s.findings);
    case Status:
        return s.status;
    case Message:
        return s.message;
    default:
        return {};
    }
}

QString findingsInWords(const QJsonValue& findings)
{
    // The batch check's JSON: an array of findings, each with its severity.
    const QJsonArray list = findings.isArray() ? findings.toArray() : findings[QStringLiteral("findings")].toArray();
    int errors = 0;
    int warnings = 0;
    for (const QJsonValue& finding : list)
        ++(finding[QStringLiteral("severity")].toString() == QStringLiteral("error") ? errors : warnings);
    // An empty array, or a value that is neither an array nor an object holding findings, reads as
    // an empty list and ends here.
    if (errors == 0 && warnings == 0)
        return QStringLiteral("无");
    QStringList parts;
    if (errors > 0)
        parts << QStringLiteral("%1 个错误").arg(errors);
    if (warnings > 0)
        parts << QStringLiteral("%1 个提示").arg(warnings);
    return parts.join(QStringLiteral("，"));
}

QString countsInWords(const QJsonObject& counts)
{
    return QStringLiteral("%1 名候选人").arg(counts.value(QStringLiteral("candidates")).toInteger());
}

QString sizeInWords(qint64 bytes)
{
    // Below one MiB the size rounds up to whole KB, with 1 KB as the least: 0 bytes gives 1 KB,
    // 1025 gives 2 KB, and 1048575 gives 1024 KB.
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(std::max<qint64>(1, (bytes + 1023) / 1024));
    // QLocale::c keeps '.' as the decimal point whatever the system locale: 13107200 bytes gives
    // 12.5 MB.
    return QStringLiteral("%1 MB").arg(QLocale::c().toString(double(bytes) / (1024 * 1024), 'f', 1));
}

} // namespace qvr
