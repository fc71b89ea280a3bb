#pragma once

namespace qvr {

// Registers every page of the program, in the order of the navigation bar.
void registerAllPages();

} // namespace qvr
