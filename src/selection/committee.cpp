/*
 * Keeps the selection committee's rules against the shared DataModule: the switch between grouping
 * modes, the defaults and reserved-value corrections of group rows, member numbering, and
 * deletions that renumber the rows left behind. Settings are read through the module's settings
 * store. Writes that span several tables run inside one Transaction, and deleteAndRenumber does
 * the in-list renumbering within it. New rows take their number from nextNumber, which asks the
 * database for the largest existing 序号.
 */
#include "committee.h"

#include "core/identity_text.h"
#include "core/value_checks.h"
#include "data/data_module.h"
#include "data/engine/connection.h"
#include "data/engine/query.h"
#include "data/engine/transaction.h"
#include "selection/whole_committee.h"

namespace qvr::selection {

using namespace qvr::data;

namespace {

Field& field(const DataSet& dataSet, const char* name)
{
    return dataSet.field(QString::fromUtf8(name));
}

} // namespace

void deleteAndRenumber(Query& list)
{
    // Read before removal, since afterwards a different row is current.
    const qlonglong deleted = field(list, "序号").asInteger();
    list.removeCurrentRow();
    if (list.isEmpty())
        return;
    // Only rows from the new current one onward are visited, and earlier rows keep their numbers;
    // the bookmark brings the cursor back to this row once the walk reaches the end.
    const Bookmark current = list.bookmark();
    while (!list.atEnd()) {
        list.edit();
        Field& number = field(list, "序号");
        // With 1, 2, 3, 4 and 2 deleted, rows 3 and 4 become 2 and 3; rows at or below the deleted
        // number are submitted unchanged.
        if (number.asInteger() > deleted)
            number.setValue(number.asInteger() - 1);
        list.submit();
        list.next();
    }
    list.gotoBookmark(current);
}

QString Committee::setting(const char* key) const
{
    return m_data.setting(QString::fromUtf8(key));
}

qlonglong Committee::nextNumber(const QString& sql, const QVariantMap& params) const
{
    const QVariant largest = m_data.connection()->scalar(sql, params);
    // MAX over no rows is Null, so an empty list starts at 1; a largest of 7 gives 8.
    return largest.isNull() ? 1 : largest.toLongLong() + 1;
}

bool Committee::worksInGroups() const
{
    return setting("是否分组") == QLatin1String("1");
}

void Committee::switchGroupingMode(bool inGroups)
{
    // The setting and the candidates' assignments change together or not at all.
    Connection& db = *m_data.connection();
    Transaction transaction(db);
    try {
        const QString clearVotes = QStringLiteral("UPDATE 候选人 SET 遴选得票数 = NULL");
        if (!inGroups) {
            m_data.setSetting(QStringLiteral("是否分组"), QStringLiteral("0"));
            // No department chosen yet: there is no committee to put the candidates in.
            if (setting("遴选部门类别ID") != QLatin1String("-1") && setting("遴选部门ID") != QLatin1String("-1")) {
                db.execute(QStringLiteral("UPDATE 候选人 SET 遴选委员会UUID = :uuid"),
                           {{QStringLiteral("uuid"), exchange::wholeCommitteeIdentity(db)}});
                db.execute(clearVotes);
            }
        } else {
            m_data.setSetting(QStringLiteral("是否分组"), QStringLiteral("1"));
            db.execute(QStringLiteral("UPDATE 候选人 SET 遴选委员会UUID = NULL"));
            db.execute(clearVotes);
        }
        transaction.commit();
    } catch (...) {
        transaction.rollback();
        m_data.reloadSettings();
        throw;
    }
}

void Committee::fillNewGroup(DataSet& group) const
{
    field(group, "增选年度").setValue(setting("提名年份"));
    field(group, "遴选部门ID").setValue(setting("遴选部门ID"));
    field(group, "遴选委员会UUID").setValue(newIdentityText());
    field(group, "序号")
        .setValue(
            nextNumber(QStringLiteral("SELECT MAX(序号) FROM 遴选委员会 WHERE 增选年度=:year AND 遴选部门ID=:dept"),
                       {{QStringLiteral("year"), field(group, "增选年度").value()},
                        {QStringLiteral("dept"), field(group, "遴选部门ID").value()}}));
}

QString Committee::correctReservedNumberAndName(DataSet& group) const
{
    if (!worksInGroups())
        return {};
    Field& number = field(group, "序号");
    Field& name = field(group, "名称");
    // A Null number is left alone; only an actual 0 counts as the reserved number.
    const bool zero = !number.isNull() && number.asInteger() == 0;
    const bool reserved = name.asString() == exchange::kWholeCommitteeName;
    if (!zero && !reserved)
        return {};
    if (zero)
        number.setValue(999);
    if (reserved)
        name.setValue(QStringLiteral("请输入名称"));
    return QStringLiteral("分组模式下序号不能为'0'且组名不能为'不分组'");
}

QString Committee::votersProblem(const DataSet& group)
{
    return data::votersProblem(QStringLiteral("投票人数"), field(group, "投票人数").value());
}

qlonglong Committee::candidatesIn(const QVariant& groupIdentity) const
{
    return m_data.connection()
        ->scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人 WHERE 遴选委员会UUID=:uuid AND 是否删除='否'"),
                 {{QStringLiteral("uuid"), groupIdentity}})
        .toLongLong();
}

QString Committee::deleteGroupQuestion(qlonglong assigned)
{
    QString question = QStringLiteral("您确定要删除该条遴选委员会分组信息吗？");
    if (assigned > 0)
        question += QStringLiteral("\n该分组中有 %1 名候选人，删除后将同时清除他们的分组和遴选得票数。").arg(assigned);
    return question;
}

void Committee::deleteGroup(Query& groups)
{
    Connection& db = *m_data.connection();
    // The ID here and the UUID below are both read before deleteAndRenumber moves the cursor off
    // the row.
    const QVariant group = field(groups, "CommID").value();
    Transaction transaction(db);
    // Members refer to the group by ID and candidates by UUID, so each is cleared by its own key.
    db.execute(QStringLiteral("DELETE FROM 遴选委员会成员 WHERE 遴选委员会ID=:group"),
               {{QStringLiteral("group"), group}});
    db.execute(QStringLiteral("UPDATE 候选人 SET 遴选委员会UUID=NULL, 遴选得票数=NULL WHERE 遴选委员会UUID=:uuid"),
               {{QStringLiteral("uuid"), field(groups, "遴选委员会UUID").value()}});
    deleteAndRenumber(groups);
    transaction.commit();
}

void Committee::fillNewMember(DataSet& member, const DataSet& group) const
{
    // The member copies both the group's ID and its UUID, while the number counts only members
    // with this ID.
    const QVariant id = field(group, "CommID").value();
    field(member, "增选年度").setValue(setting("提名年份"));
    field(member, "遴选委员会ID").setValue(id);
    field(member, "遴选委员会UUID").setValue(field(group, "遴选委员会UUID").value());
    field(member, "序号")
        .setValue(nextNumber(QStringLiteral("SELECT MAX(序号) FROM 遴选委员会成员 WHERE 遴选委员会ID=:group"),
                             {{QStringLiteral("group"), id}}));
}

void Committee::deleteMember(Query& members)
{
    // The deletion and the posts of every renumbered row are committed together.
    Transaction transaction(*m_data.connection());
    deleteAndRenumber(members);
    transaction.commit();
}

} // namespace qvr::selection
