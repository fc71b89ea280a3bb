#pragma once

namespace qvr {

// Names the system's own time zone in TZ when nothing names one, before any thread starts.
// Without TZ the C library reads /etc/localtime again for every local date-time it makes, and
// a list of ten thousand candidates makes forty thousand; with it, once. The zone is the same.
void settleLocalTimeZone();

} // namespace qvr
