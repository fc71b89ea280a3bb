// The nomination opinions and the selection opinions of one candidate.
#include "document_fillers.h"
#include "query_rows.h"
#include "word_filling.h"

#include "data/engine/connection.h"

namespace qvr::printing {

namespace {

// All four opinion columns come from one query; both fill functions read only row 0 of the result.
QueryRows opinions(data::Connection& connection, const data::Params& id)
{
    return readRows(connection,
                    QStringLiteral("SELECT 提名院士意见, 提名单位材料审查意见, 提名单位意见, 遴选部门意见\n"
                                   "  FROM 候选人补充信息 WHERE 候选人ID = :id"),
                    id);
}

// Every candidate of the group, deleted or not, most votes first: "name(n票)   " each; those
// without votes last.
QString voteList(data::Connection& connection, const data::Params& id)
{
    // The self-join matches every candidate that shares this candidate's selection committee UUID,
    // including the candidate itself.
    const QueryRows votes
        = readRows(connection,
                   QStringLiteral("SELECT o.姓名, o.遴选得票数\n"
                                  "  FROM 候选人 o JOIN 候选人 c ON o.遴选委员会UUID = c.遴选委员会UUID\n"
                                  " WHERE c.ID = :id\n"
                                  " ORDER BY o.遴选得票数 DESC, o.姓名, o.ID"),
                   id);
    QString list;
    for (int i = 0; i < votes.rows.size(); ++i) {
        const QString name = votes.text(i, QStringLiteral("姓名"));
        const QString count = votes.text(i, QStringLiteral("遴选得票数"));
        // Without votes recorded, the name stands alone rather than beside an empty "(票)".
        list += (isBlank(count) ? name : QStringLiteral("%1(%2票)").arg(name, count)) + QStringLiteral("   ");
    }
    return list;
}

// The opinion goes in at its bookmark once the document is loaded, so that nothing in it is
// taken for a placeholder.
void insertAfter(DocumentContent& content, const QString& bookmark, const QString& text)
{
    // The lambda captures the bookmark and text by value, so it stays valid after the connection
    // and this call are gone, and runs later against the loaded document.
    content.steps.push_back(
        [bookmark, text](office::WordDocument& document) { document.insertAfterBookmark(bookmark, text); });
}

} // namespace

void fillNominationOpinions(DocumentContent& content, data::Connection& connection, qint64 candidateId, int channel)
{
    const QueryRows row = opinions(connection, {{QStringLiteral("id"), candidateId}});
    // Channel 1 fills only the academician opinion. Every other channel fills the two unit
    // opinions. Each bookmark has the same name as its column.
    const QStringList columns = channel == 1
        ? QStringList{QStringLiteral("提名院士意见")}
        : QStringList{QStringLiteral("提名单位材料审查意见"), QStringLiteral("提名单位意见")};
    for (const QString& column : columns)
        insertAfter(content, column, row.text(0, column));
}

void fillSelectionOpinions(DocumentContent& content, data::Connection& connection, qint64 candidateId)
{
    const data::Params id{{QStringLiteral("id"), candidateId}};
    PlaceholderFill& fill = content.placeholders;
    const QueryRows group = readRows(
        connection,
        QStringLiteral("SELECT w.投票人数 FROM 遴选委员会 w JOIN 候选人 c ON c.遴选委员会UUID = w.遴选委员会UUID\n"
                       " WHERE c.ID = :id"),
        id);
    replacePlaceholder(fill, QStringLiteral("$遴选$投票人数$"), group.text(0, QStringLiteral("投票人数")));
    // The vote list is built from all committee candidates, so the same text appears in every
    // candidate's selection document of that committee.
    replacePlaceholder(fill, QStringLiteral("$遴选$得票数$"), voteList(connection, id));

    // Members are ordered by 序号 and then ID, so rows with equal 序号 still keep a stable order.
    fillRecordSection(fill, connection,
                      QStringLiteral("SELECT m.姓名, 职称.名称 AS 职务, m.工作单位\n"
                                     "  FROM 遴选委员会成员 m\n"
                                     "  JOIN 候选人 c ON c.遴选委员会UUID = m.遴选委员会UUID\n"
                                     "  LEFT JOIN 字典职称 职称 ON 职称.ID = m.技术职称ID\n"
                                     " WHERE c.ID = :id\n"
                                     " ORDER BY m.序号, m.ID"),
                      id, QStringLiteral("遴选"), 17,
                      {QStringLiteral("姓名"), QStringLiteral("职务"), QStringLiteral("工作单位")});
    // The opinions row is read again here only for the department opinion; the other three columns
    // go unused in this function.
    insertAfter(content, QStringLiteral("遴选部门意见"),
                opinions(connection, id).text(0, QStringLiteral("遴选部门意见")));
}

} // namespace qvr::printing
