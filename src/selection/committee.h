#pragma once

#include <QString>
#include <QVariant>

namespace qvr::data {
class DataModule;
class DataSet;
class Query;
} // namespace qvr::data

namespace qvr::selection {

// Deletes the current row of a numbered list and closes the gap it leaves: every row from
// the new current one to the end is posted, those numbered above it one lower.
void deleteAndRenumber(data::Query& list);

// The selection committee of the department: whether it works in groups, its groups and
// their members, each list numbered from 1 without gaps. A group is a row of 遴选委员会
// read with its ID as CommID, as the committee's lists read it.
class Committee {
public:
    explicit Committee(data::DataModule& data) : m_data(data) { }

    // The mode stored in the settings: "1" is in groups, anything else without.
    bool worksInGroups() const;
    // Stores the mode and moves every candidate into the whole committee's row (without
    // groups) or out of any group (with groups), clearing the votes. Without a department
    // chosen only the mode is stored. All in one transaction: on failure the settings
    // store shows the database again and the error goes on.
    void switchGroupingMode(bool inGroups);

    // A group row just appended: the year, the department, a new identity and the number
    // after every row of the year and department, hidden ones included.
    void fillNewGroup(data::DataSet& group) const;
    // Number 0 and the name "不分组" belong to the row standing for the whole committee: in
    // grouping mode a group posted with either gets 999 or "请输入名称" instead. Returns
    // what the user is told, empty when nothing was corrected.
    QString correctReservedNumberAndName(data::DataSet& group) const;
    // What is wrong with the group's voters, empty when they may be stored: a group is not
    // stored with fewer than one voter, or its candidates' votes could not be checked.
    static QString votersProblem(const data::DataSet& group);

    // The live candidates placed in the group with this identity.
    qlonglong candidatesIn(const QVariant& groupIdentity) const;
    // The question asked before a group with `assigned` candidates is deleted.
    static QString deleteGroupQuestion(qlonglong assigned);
    // Deletes the current group of `groups` with its members; its candidates lose their
    // place and their votes; the groups after it move up one. One transaction: on failure
    // nothing is written and the error goes on (the caller reopens its lists).
    void deleteGroup(data::Query& groups);

    // A member row just appended to `group`: the year, the group and the next number in it.
    void fillNewMember(data::DataSet& member, const data::DataSet& group) const;
    // Deletes the current member and closes the gap, in one transaction.
    void deleteMember(data::Query& members);

private:
    QString setting(const char* key) const;
    qlonglong nextNumber(const QString& sql, const QVariantMap& params) const; // one above the largest, 1 for none

    data::DataModule& m_data;
};

} // namespace qvr::selection
