#include "time_zone.h"

#include <cstdlib>
#include <ctime>

namespace qvr {

void settleLocalTimeZone()
{
    // ":" and a path: the zone file itself, which is what the library reads when TZ is unset.
    if (std::getenv("TZ") == nullptr) {
        ::setenv("TZ", ":/etc/localtime", 0);
        ::tzset();
    }
}

} // namespace qvr
