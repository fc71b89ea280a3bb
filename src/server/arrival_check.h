#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QString>

namespace qvr::server {

// The selection department a server serves, as the delivered database lists it.
struct Department {
    int channel = 0;
    int id = 0;
    QString name;
};

// The department with this name. Throws qvr::Error when there is none.
Department findDepartment(const QString& name);

// What the check of an arrived file found: the sending unit, the counts and the findings,
// or why it is refused.
struct ArrivalVerdict {
    bool accepted = false;
    QString message; // why not, in Chinese
    QString unit; // 提名单位名称 of the file
    QJsonObject counts;
    QJsonValue findings;
};

// The checks of an import, on a scratch copy of the delivered database standing for the
// department: the file opens with the exchange key, its tables and values fit, it comes
// from a nominating unit of the department, and the dossier checker's findings on what
// would be imported. Runs in the process that calls it; a bad file may cost much time and
// memory, so the server calls it through checkInChild().
ArrivalVerdict checkArrival(const QString& file, const Department& department);

// The verdict as the child writes it to standard output, and read back.
QByteArray verdictToJson(const ArrivalVerdict& verdict);
ArrivalVerdict verdictFromJson(const QByteArray& json);

struct CheckLimits {
    int cpuSeconds = 600;
    qint64 memoryBytes = qint64(4) << 30;
};

// Whether the check's address space can be limited in this build. AddressSanitizer reserves
// terabytes of address space for its shadow before main(), so a sanitizer build's child
// would die at its start under any limit a check could live with.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kCheckMemoryIsLimited = false;
#else
inline constexpr bool kCheckMemoryIsLimited = true;
#endif

// Runs `program check-file --department NAME FILE` with the limits (address space, CPU
// time, and a wall clock of twice the CPU time after which it is killed) and reads its
// verdict. A child that fails or is killed refuses the file.
ArrivalVerdict checkInChild(const QString& program, const QString& file, const QString& departmentName,
                            const CheckLimits& limits);

// The child's side: checks the file and writes the verdict; the exit status is 0 when
// accepted, 3 when refused, 2 when the command line is wrong.
int runCheckFileCommand(const QStringList& arguments);

} // namespace qvr::server
