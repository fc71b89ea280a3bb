#pragma once

#include <QString>

namespace qvr::data {
class DataModule;
class Query;
} // namespace qvr::data

namespace qvr {

// Grouping mode decides which committee rows are groups: the "不分组" row stands for the
// whole committee and is the only one loaded when the committee works without groups.
// The rows are chosen by the statement rather than by a dataset filter, because lookups
// into the query see every loaded row.
void selectGroupsOfMode(data::DataModule& data, data::Query& committee, const QString& select, const QString& order);

} // namespace qvr
