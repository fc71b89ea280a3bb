// What a killed or crashed program leaves beside a database: an export's hidden temporary,
// a journal that still belongs to its database file.
#include "data/database_files.h"
#include "data/engine/engine_error.h"
#include "exchange/exchange_writer.h"
#include "exchange_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <functional>
#include <gtest/gtest.h>

#include <cerrno>
#include <signal.h>
#include <unistd.h>

using namespace qvr::data;
using namespace qvr::exchange;
using namespace qvr::testing;

namespace {

// Truncates any earlier content; the ASSERT only returns from this helper on a failed open, so the
// calling test goes on with the failure recorded.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
}

// An unreadable or absent file yields the marker "<missing>", so a file that did not exist before
// and still does not exist compares equal, while one created in between does not.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The id of a process that has ended.
qint64 finishedProcessId()
{
    // Starts /bin/true and waits for it to end, so the returned id belonged to a process that no
    // longer runs; the caller confirms this with kill.
    QProcess process;
    process.start(QStringLiteral("/bin/true"), {});
    process.waitForStarted();
    const qint64 pid = process.processId();
    process.waitForFinished();
    return pid;
}

// The hidden files of a folder, sorted, as one text.
std::string hiddenFiles(const QString& folder)
{
    // The Hidden flag also lets ordinary files through, so the regular expression keeps only names
    // that begin with a dot.
    QStringList names
        = QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression(QStringLiteral("^\\.")));
    names.sort();
    return names.join(QStringLiteral(" ")).toStdString();
}

// Sorts and joins the same way as hiddenFiles, so an expected list can be compared with its text
// directly.
std::string sorted(QStringList names)
{
    names.sort();
    return names.join(QStringLiteral(" ")).toStdString();
}

} // namespace

TEST(ExchangeLeftovers, AnExportRemovesTheTemporariesOfWritersNoLongerRunning)
{
    Installation sender;
    sender.beDepartment(12);
    const qint64 id = sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));
    const QString out = sender.folder.path(QStringLiteral("out"));
    ASSERT_TRUE(QDir().mkpath(out));
    const QString target = out + QStringLiteral("/候选人.mdb");

    // The temporary of a running export, as it is named.
    QString ours;
    // The progress callback runs while the export is under way, so the temporary is still on disk;
    // the last matching name is kept, and returning true lets the export go on.
    ExchangeWriter(*sender.db, databasePassword()).write(target, {id}, [&](int, int) {
        for (const QString& name : QDir(out).entryList({QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden))
            ours = name;
        return true;
    });
    // The pid is matched with a dot on each side, so that, say, pid 42 does not match inside 4242.
    const QString ourPid = QStringLiteral(".%1.").arg(::getpid());
    ASSERT_TRUE(ours.contains(ourPid)) << "the temporary does not name its writer: " << ours.toStdString();
    // Once write returns, the temporary must be gone, whether it was renamed onto the target or
    // removed.
    EXPECT_EQ(hiddenFiles(out), "") << "a finished export left its temporary";

    const qint64 deadPid = finishedProcessId();
    ASSERT_GT(deadPid, 0);
    // Signal 0 only asks whether the process exists; -1 with ESRCH means no process has that id,
    // which makes the name below one a crash would leave.
    ASSERT_EQ(::kill(pid_t(deadPid), 0), -1);
    ASSERT_EQ(errno, ESRCH);
    QString dead = ours;
    // Only the pid differs from a live writer's name, so only the writer's liveness decides
    // whether the next export removes it.
    dead.replace(ourPid, QStringLiteral(".%1.").arg(deadPid));
    // The same writer on another machine sharing the folder: its process is not ours to judge.
    QString otherMachine = dead;
    const int hostEnd = otherMachine.indexOf(QStringLiteral(".%1.").arg(deadPid));
    // The host part is taken as the segment between the last dot before ".<pid>." and that
    // pattern, and is then replaced with another name.
    const int hostStart = otherMachine.lastIndexOf(QLatin1Char('.'), hostEnd - 1) + 1;
    otherMachine.replace(hostStart, hostEnd - hostStart, QStringLiteral("another-machine"));

    const QByteArray halfFile(256 * 1024, 'x');
    // Besides the dead writer's temporary and its journal, this list holds three names that must
    // survive: our own running pid, the other machine's, and a hidden .tmp that does not follow
    // the writer's naming.
    const QStringList left{dead, dead + QStringLiteral("-journal"), ours, otherMachine, QStringLiteral(".notes.tmp")};
    for (const QString& name : left)
        writeFile(out + QLatin1Char('/') + name, halfFile);

    ExchangeWriter(*sender.db, databasePassword()).write(target, {id});
    // Only the dead writer's temporary and its journal go; a live process, a foreign host and an
    // unrelated file are left as they were.
    EXPECT_EQ(hiddenFiles(out), sorted({QStringLiteral(".notes.tmp"), ours, otherMachine}));
    EXPECT_TRUE(QFileInfo(target).isFile());
}

TEST(ExchangeLeftovers, NoDatabaseIsReplacedOrCopiedAloneWhileAJournalIsBesideIt)
{
    Installation sender;
    sender.beDepartment(12);
    const qint64 id = sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));
    const QByteArray journal("a journal of a write that never finished");

    struct Case {
        const char* name;
        const char* database; // the file beside which the journal is left
        const char* suffix;
        bool databaseExists;
        // Every case is expected to refuse; reaching the line after the call counts as a failure.
        std::function<void(const QString& folder)> act; // throws when refused
    };
    // Turns the writer's ExchangeError into an EngineError, so that exports and local database
    // set-ups are caught by one handler.
    const auto exportTo = [&](const QString& folder) {
        try {
            ExchangeWriter(*sender.db, databasePassword()).write(folder + QStringLiteral("/候选人.mdb"), {id});
        } catch (const ExchangeError& e) {
            throw EngineError(e.message());
        }
    };
    const auto makeLocal = [](const QString& folder) { ensureLocalDatabase(folder, QStringLiteral(QVR_DELIVERED_DB)); };
    // Sets up the working database in the "local" subfolder from the delivered.mdb beside it, the
    // file that carries the journal in the last case.
    const auto makeLocalFrom = [](const QString& folder) {
        ensureLocalDatabase(folder + QStringLiteral("/local"), folder + QStringLiteral("/delivered.mdb"));
    };
    const Case cases[] = {
        {"an export over a file with a journal", "候选人.mdb", "-journal", true, exportTo},
        {"an export over a file with a write-ahead log", "候选人.mdb", "-wal", true, exportTo},
        {"a working database gone but for its journal", "qvr2011.mdb", "-journal", false, makeLocal},
        {"a delivered database with a journal", "delivered.mdb", "-journal", true, makeLocalFrom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const QString base = folder.path(QString());
        // The "local" subfolder exists in every case, so any refusal comes from the journal and
        // not from a missing folder.
        ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/local")));
        const QString database = folder.path(QString::fromUtf8(c.database));
        // In the third case no database is copied: only its journal is present, so "before" is the
        // "<missing>" marker and no database may appear afterwards.
        if (c.databaseExists) {
            ASSERT_TRUE(QFile::copy(sender.path, database));
        }
        const QByteArray before = contentOf(database);
        writeFile(database + QLatin1String(c.suffix), journal);

        try {
            c.act(base);
            ADD_FAILURE() << "went ahead beside the journal";
        } catch (const EngineError& e) {
            // The refusal has to name the journal (the message contains "日志"), not fail for some
            // other reason.
            EXPECT_TRUE(e.message().contains(QStringLiteral("日志"))) << e.message().toStdString();
        }
        EXPECT_TRUE(contentOf(database) == before) << "the database file was replaced";
        // The leftover journal must keep its bytes; consuming or rewriting it counts as touching
        // it.
        EXPECT_TRUE(contentOf(database + QLatin1String(c.suffix)) == journal) << "the journal was touched";
        EXPECT_FALSE(QFileInfo::exists(base + QStringLiteral("/local/qvr2011.mdb")));
        // The journal's own name has no leading dot, so this checks only that no hidden temporary
        // was left behind.
        EXPECT_EQ(hiddenFiles(base), "");
    }
}
