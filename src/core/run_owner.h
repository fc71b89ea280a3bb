#pragma once

#include <QString>

namespace qvr::runs {

// This machine's name as letters, digits and '-' only, at most 32 of them: it goes into the
// names of temporaries, which must split back into their parts and still fit.
QString machineName();

// True when the temporaries marked with this machine and process ID belong to a run that has
// ended: the machine is this one and no such process exists. A running process, or one that
// is not ours to ask about, keeps its temporaries; so does every run of another machine
// sharing the folder.
bool ownerGone(const QString& machine, qint64 pid);

} // namespace qvr::runs
