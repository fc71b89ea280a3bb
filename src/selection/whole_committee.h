#pragma once

#include "data/engine/connection.h"

#include <QString>

namespace qvr::exchange {

// The committee row that stands for the whole committee of a department working without
// groups: every candidate belongs to it then.
inline const QString kWholeCommitteeName = QStringLiteral("不分组");

// True when the installation is a selection department that works without groups and has
// its department chosen.
bool worksWithoutGroups(data::Connection& db);

// The UUID of the department's "不分组" row, made on first use.
QString wholeCommitteeIdentity(data::Connection& db);

} // namespace qvr::exchange
