#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace qvr::office {

class GroupGuard;

// Starts a program in a session and process group of its own: standard streams on
// /dev/null, none of our other descriptors, and the database password taken out of its
// environment; the given variables replace those of the same name. Returns the group (the
// started process's ID), or 0 when it could not start. A guard given here watches the
// group from before the program runs.
qint64 launchInOwnGroup(const QString& program, const QStringList& arguments,
                        const QList<QPair<QByteArray, QByteArray>>& environment = {},
                        const GroupGuard* guard = nullptr);

// The processes of a group that are still running (zombies do not count).
QList<qint64> groupMembers(qint64 group);
bool groupAlive(qint64 group);
// Ends every process of the group at once.
void killGroup(qint64 group);
// Waits up to the given time for the group to end; true when it did.
bool waitForGroupEnd(qint64 group, int milliseconds);

// A small process that kills a group as soon as we end, however we end (also when we are
// killed): it waits for the end of a pipe that only we hold. It is started before the group's
// program and learns the group from the program itself, before that runs: a kill of ours
// at any moment of a start leaves nothing behind.
class GroupGuard {
public:
    GroupGuard();
    GroupGuard(const GroupGuard&) = delete;
    GroupGuard& operator=(const GroupGuard&) = delete;
    // Lets the guard go without killing anything: the group ended in good order.
    ~GroupGuard();
    void dismiss();

private:
    friend qint64 launchInOwnGroup(const QString&, const QStringList&, const QList<QPair<QByteArray, QByteArray>>&,
                                   const GroupGuard*);
    int m_pipe = -1;
    qint64 m_pid = 0;
};

} // namespace qvr::office
