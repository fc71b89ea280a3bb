/*
 * Tests the file helpers: temporary files and the run folder that holds them, recognising one file
 * under several names, choosing the file a write may replace, owner-only folders and the personal
 * folder. Tests that need a place on disk point an environment variable (Temp or HOME) at a
 * TempFolder, call the helper, then unset or restore the variable before checking, so no later
 * test inherits it. The run-folder test lays out folders of earlier runs before calling runFolder,
 * because that call is expected both to name the current run's folder and to clear the folders of
 * ended runs.
 */
#include "core/files.h"
#include "core/paths.h"
#include "core/run_owner.h"
#include "support/test_databases.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvr;
using namespace qvr::testing;

TEST(TemporaryFile, IsNewOwnerOnlyAndInTheTemporaryFolder)
{
    TempFolder folder;
    // Temp is pointed at the test's folder so the run folder and both files are made inside it; it
    // is unset again as soon as the paths are known.
    qputenv("Temp", folder.path(QString()).toLocal8Bit());
    const files::ScopedFile document(files::createTemporaryFile(QStringLiteral(".doc"), "bytes"));
    // Without contents the file is created empty; it must still get a name of its own and have
    // size 0.
    const files::ScopedFile empty(files::createTemporaryFile(QStringLiteral(".doc")));
    const QString run = files::runFolder();
    qunsetenv("Temp");
    EXPECT_TRUE(QFileInfo(document.path()).fileName().startsWith(QLatin1Char('_')));
    EXPECT_TRUE(document.path().endsWith(QStringLiteral(".doc")));
    // The expected layout is two levels deep: the Temp folder, then the run folder, then the file
    // itself.
    EXPECT_EQ(QFileInfo(document.path()).absolutePath(), QFileInfo(run).absoluteFilePath());
    EXPECT_EQ(QFileInfo(run).absolutePath(), QFileInfo(folder.path(QString())).absoluteFilePath());
    // Clearing the owner and user read and write flags must leave no bit at all, so the file has
    // no execute bit and nothing for group or others.
    EXPECT_EQ(
        QFile::permissions(document.path())
            & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
        0);
    QFile written(document.path());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), QByteArray("bytes"));
    EXPECT_NE(empty.path(), document.path());
    EXPECT_EQ(QFileInfo(empty.path()).size(), 0);
}

// A run's folder is cleared by a later run once its process has gone; one of a run that still
// goes on, or of another machine sharing the folder, stays.
TEST(RunFolder, IsOwnerOnlyAndClearsTheFoldersOfEndedRunsOnly)
{
    TempFolder folder;
    QProcess ended;
    ended.start(QStringLiteral("true"));
    ASSERT_TRUE(ended.waitForStarted());
    // The ID is read between start and finish because QProcess reports 0 once the process has
    // stopped; after waitForFinished it belongs to a process that has surely ended.
    const qint64 endedProcess = ended.processId();
    ASSERT_TRUE(ended.waitForFinished());
    const QString machine = runs::machineName();
    // Each fake run folder gets a subfolder and an owner-only file, so a kept folder can be told
    // from one only partly cleared.
    const auto runFolderOf = [&](const QString& host, qint64 pid) {
        const QString path = folder.path(QStringLiteral("qvr-run-%1.%2.%3.9f3a").arg(::getuid()).arg(host).arg(pid));
        EXPECT_TRUE(QDir().mkpath(path + QStringLiteral("/lu123.tmp")));
        files::writeOwnerOnlyFile(path + QStringLiteral("/_abc.fodt"), "110101197203150038");
        return path;
    };
    // Three cases: this machine with an ended PID must be removed; this machine with the parent's
    // PID, which is still running, must stay; another host with the same ended PID must stay,
    // since a PID of another machine says nothing about processes here.
    const QString killed = runFolderOf(machine, endedProcess);
    const QString running = runFolderOf(machine, ::getppid());
    const QString elsewhere = runFolderOf(QStringLiteral("other-machine"), endedProcess);

    qputenv("Temp", folder.path(QString()).toLocal8Bit());
    const QString mine = files::runFolder();
    qunsetenv("Temp");
    EXPECT_FALSE(QFileInfo::exists(killed));
    EXPECT_TRUE(QFileInfo::exists(running + QStringLiteral("/_abc.fodt")));
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/_abc.fodt")));
    EXPECT_EQ(QFileInfo(mine).absolutePath(), QFileInfo(folder.path(QString())).absoluteFilePath());
    // The new folder's name carries this machine and this process's PID, the same parts the
    // clearing goes by.
    EXPECT_TRUE(QFileInfo(mine).fileName().contains(QStringLiteral(".%1.%2.").arg(machine).arg(::getpid())));
    EXPECT_EQ(QFile::permissions(mine) & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
}

// The comparison goes by the file, not the path text: a symbolic link and a hard link both count
// as the same file, a second file with equal contents does not, and a missing path gives false
// rather than an error.
TEST(SameFile, SeesOneFileUnderItsOtherNames)
{
    TempFolder folder;
    const QString file = folder.path(QStringLiteral("a.mdb"));
    files::writeOwnerOnlyFile(file, "x");
    files::writeOwnerOnlyFile(folder.path(QStringLiteral("b.mdb")), "x");
    QFile::link(file, folder.path(QStringLiteral("link.mdb")));
    ::link(QFile::encodeName(file).constData(), QFile::encodeName(folder.path(QStringLiteral("hard.mdb"))).constData());
    EXPECT_TRUE(files::sameFile(file, folder.path(QStringLiteral("link.mdb"))));
    EXPECT_TRUE(files::sameFile(file, folder.path(QStringLiteral("hard.mdb"))));
    EXPECT_FALSE(files::sameFile(file, folder.path(QStringLiteral("b.mdb"))));
    EXPECT_FALSE(files::sameFile(file, folder.path(QStringLiteral("missing.mdb"))));
}

// Each case gives the path expected back, where an empty one means refused: an existing file or a
// link to one resolves to the file, an absent name is accepted as a new file, and a dangling link,
// a link to a folder, a pipe or the folder itself are refused.
TEST(FileToReplace, IsARegularFileOrNothingAndFollowsALinkToAFile)
{
    TempFolder folder;
    const QString file = folder.path(QStringLiteral("a.mdb"));
    files::writeOwnerOnlyFile(file, "x");
    QFile::link(file, folder.path(QStringLiteral("link.mdb")));
    QFile::link(folder.path(QStringLiteral("none.mdb")), folder.path(QStringLiteral("dangling.mdb")));
    QFile::link(folder.path(QString()), folder.path(QStringLiteral("folder-link.mdb")));
    ::mkfifo(QFile::encodeName(folder.path(QStringLiteral("pipe.mdb"))).constData(), 0600);
    const struct {
        const char* name;
        QString replaced; // empty: refused
    } cases[] = {
        {"a.mdb", QFileInfo(file).canonicalFilePath()},
        {"absent.mdb", QFileInfo(folder.path(QStringLiteral("absent.mdb"))).absoluteFilePath()},
        {"link.mdb", QFileInfo(file).canonicalFilePath()},
        {"dangling.mdb", QString()},
        {"folder-link.mdb", QString()},
        {"pipe.mdb", QString()},
        {"", QString()}, // the folder itself
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Canonical paths are compared so that links in the temporary folder's own path do not
        // matter.
        EXPECT_EQ(QFileInfo(files::fileToReplace(folder.path(QString::fromUtf8(c.name)))).canonicalFilePath(),
                  QFileInfo(c.replaced).canonicalFilePath());
        // Needed beside the canonical comparison: canonicalFilePath of a file that does not exist
        // is empty, so for "absent.mdb" that comparison alone could not tell an accepted new file
        // from a refusal.
        EXPECT_EQ(files::fileToReplace(folder.path(QString::fromUtf8(c.name))).isEmpty(), c.replaced.isEmpty());
    }
    // A device node is refused like the pipe.
    EXPECT_TRUE(files::fileToReplace(QStringLiteral("/dev/null")).isEmpty());
}

// The folder is made together with its missing parents; a second call on the existing folder still
// succeeds, and a path below a regular file fails.
TEST(OwnerOnlyFolder, IsMadeClosedWithItsParents)
{
    TempFolder folder;
    const QString made = folder.path(QStringLiteral("a/b/c"));
    ASSERT_TRUE(files::makeOwnerOnlyFolder(made));
    // Only the group and other read and execute bits are checked.
    EXPECT_EQ(QFile::permissions(made)
                  & (QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
              0);
    EXPECT_TRUE(files::makeOwnerOnlyFolder(made));
    files::writeOwnerOnlyFile(folder.path(QStringLiteral("plain")), "x");
    EXPECT_FALSE(files::makeOwnerOnlyFolder(folder.path(QStringLiteral("plain/below"))));
}

TEST(PersonalFolder, IsCreatedAndEndsWithASlash)
{
    TempFolder home;
    // HOME is saved first so it can be put back however the call turns out.
    const QByteArray previous = qgetenv("HOME");
    qputenv("HOME", home.path(QString()).toLocal8Bit());
    const QString folder = paths::personalFolder();
    qputenv("HOME", previous);
    EXPECT_TRUE(folder.startsWith(QFileInfo(home.path(QString())).absoluteFilePath()));
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/QVR2009/")));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}
