#pragma once

#include <QString>

namespace qvr {

// Appends the date-time and the text to "debug.log" in the working directory when the
// environment variable QVR_DEBUG_TRACE is "1"; otherwise does nothing.
void debugTrace(const QString& text);

} // namespace qvr
