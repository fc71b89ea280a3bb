// Another program writing to a database: takes the write lock, runs its statement, says
// "held" on standard output, keeps the lock for a while, then commits. The tests of
// concurrent writers run it as a second process.
//
//   write_lock_holder DATABASE immediate|exclusive MILLISECONDS|RELEASE-FILE [SQL]
//
// With a file name instead of a number it keeps the lock until that file exists, so that a
// test decides when it ends instead of racing a clock.
// "immediate" holds a writer's lock (readers go on), "exclusive" the lock of a commit in
// progress (nobody reads). The password comes from QVR_DB_PASSWORD.
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"

#include <QFileInfo>
#include <QString>
#include <chrono>
#include <cstdio>
#include <thread>

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fputs("usage: write_lock_holder DATABASE immediate|exclusive MILLISECONDS [SQL]\n", stderr);
        return 2;
    }
    try {
        auto db = qvr::data::Connection::open(QString::fromLocal8Bit(argv[1]), qEnvironmentVariable("QVR_DB_PASSWORD"));
        db->execute(QString::fromLatin1(argv[2]) == QLatin1String("exclusive") ? QStringLiteral("BEGIN EXCLUSIVE")
                                                                               : QStringLiteral("BEGIN IMMEDIATE"));
        if (argc > 4)
            db->execute(QString::fromUtf8(argv[4]));
        std::puts("held");
        std::fflush(stdout);
        const QString hold = QString::fromLocal8Bit(argv[3]);
        bool isNumber = false;
        const int milliseconds = hold.toInt(&isNumber);
        if (isNumber) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        } else {
            // A test that died never releases: give up after a minute rather than linger.
            for (int waited = 0; !QFileInfo::exists(hold) && waited < 60000; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        db->execute(QStringLiteral("COMMIT"));
    } catch (const qvr::data::EngineError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
