#pragma once

#include "page_registry.h"

namespace qvr {

// A nominating installation: the channel setting is "1" (the academicians' channel) or
// the installation is a concrete nominating unit; anything else is a selection department.
bool isNominatingInstallation();

// Whether a navigation item with this usage is enabled for the installation's role.
bool navigationItemEnabled(const PageUsages& usage);

// A setting read as an integer; DataError ("“x”不是有效的整数值") when it is not one (an
// empty value included).
int settingAsInteger(const QString& key);

} // namespace qvr
