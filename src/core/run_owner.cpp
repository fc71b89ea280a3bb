/*
 * Tells whether the temporaries of a run, marked by machine name and process ID, belong to a run
 * on this machine that has ended.
 */
#include "run_owner.h"

#include <QSysInfo>

#include <cerrno>
#include <limits>
#include <signal.h>

namespace qvr::runs {

QString machineName()
{
    QString hostName = QSysInfo::machineHostName().left(32);
    for (QChar& c : hostName) {
        // Non-ASCII characters and punctuation become '-', so "my.host" becomes "my-host", keeping
        // the dots in run folder names free as separators.
        if (c.unicode() >= 128 || !(c.isLetterOrNumber() || c == QLatin1Char('-')))
            c = QLatin1Char('-');
    }
    return hostName.isEmpty() ? QStringLiteral("localhost") : hostName;
}

bool ownerGone(const QString& machine, qint64 pid)
{
    // The range check keeps the cast to pid_t from wrapping.
    if (machine != machineName() || pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 sends nothing and only asks. Only ESRCH, no such process, counts as gone; EPERM
    // means the process exists but is not ours.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

} // namespace qvr::runs
