// How LibreOffice lives alongside our programs: started again after it went, ended with
// the program unless the user has documents open in it, never left behind by a killed batch
// run, and never told the database password.
#include "printing/printing_fixture.h"

#include "data/database_files.h"
#include "office/office_launcher.h"
#include "office/office_process.h"
#include "office/word_document.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

using namespace qvr;
using namespace qvr::office;
using namespace qvr::testing;

namespace {

// How long a LibreOffice may take to end once told to, on a busy machine: a group that should
// end does so in well under a second, so only a real fault meets this.
constexpr int kEndMs = 60000;

struct ProbeRun {
    int status = -1;
    qint64 group = 0;
};

// The probes keep their LibreOffice profiles in a temporary folder of their own, so that no
// other test's program running at the same time meets them.
ProbeRun runProbe(const QString& mode, const QString& temporaryFolder)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), temporaryFolder);
    probe.setProcessEnvironment(environment);
    probe.start(QStringLiteral(QVR_OFFICE_PROBE), {mode});
    probe.waitForFinished(90000);
    ProbeRun run;
    run.status = probe.exitStatus() == QProcess::NormalExit ? probe.exitCode() : -1;
    run.group = QString::fromUtf8(probe.readAllStandardOutput()).trimmed().toLongLong();
    return run;
}

QByteArray procFile(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The process that runs LibreOffice's main program, among a group's.
qint64 officeMainProcess(qint64 group)
{
    for (qint64 pid : groupMembers(group))
        if (procFile(pid, "comm").trimmed() == "soffice.bin")
            return pid;
    return 0;
}

// The process group a child of the given process leads: how a program's LibreOffice is found.
qint64 groupLedByChildOf(qint64 parent)
{
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const qint64 pid = entry.toLongLong();
        if (pid <= 0)
            continue;
        const QByteArray stat = procFile(pid, "stat");
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields[1].toLongLong() == parent && fields[2].toLongLong() == pid)
            return pid;
    }
    return 0;
}

template <class Condition> bool waitFor(Condition condition, int milliseconds, int pollMilliseconds = 100)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(pollMilliseconds);
    }
    return true;
}

// An identity number no other candidate of the tests has: where it appears, personal data is.
const char* const kIdentityNumber = "110101197203150038";

// The files below the folder, at any depth, whose bytes hold the text.
QStringList filesHolding(const QString& folder, const char* text)
{
    QStringList found;
    QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        QFile file(entries.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found << QDir(folder).relativeFilePath(file.fileName());
    }
    return found;
}

QProcessEnvironment environmentWithTemporaryFolder(const QString& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), folder);
    environment.remove(QStringLiteral("Temp"));
    return environment;
}

} // namespace

TEST(OfficeLifetime, ExitEndsAnIdleOfficeAndLeavesOneWithOpenDocumentsForTheNextRun)
{
    TempFolder profiles;
    const ProbeRun idle = runProbe(QStringLiteral("idle"), profiles.path(QString()));
    ASSERT_EQ(idle.status, 0);
    ASSERT_GT(idle.group, 0);
    EXPECT_TRUE(waitForGroupEnd(idle.group, kEndMs)) << "an idle LibreOffice outlived the program";

    const ProbeRun kept = runProbe(QStringLiteral("keep-open"), profiles.path(QString()));
    ASSERT_EQ(kept.status, 0);
    // The probe's exit has ended or left its LibreOffice by now; the next run, which finds
    // it answering, shows that it was left whole.
    EXPECT_TRUE(groupAlive(kept.group)) << "the open document was closed with the program";

    // The next run finds the LibreOffice left running, instead of starting another.
    const ProbeRun next = runProbe(QStringLiteral("end-all"), profiles.path(QString()));
    EXPECT_EQ(next.status, 0);
    EXPECT_EQ(next.group, kept.group);
    EXPECT_TRUE(waitForGroupEnd(kept.group, kEndMs));
    if (groupAlive(kept.group))
        killGroup(kept.group);
}

TEST(OfficeLifetime, StartsAgainAfterLibreOfficeHasGone)
{
    OfficeProcess& office = OfficeProcess::shared();
    office.start();
    const qint64 first = office.processGroup();
    ASSERT_GT(first, 0);
    killGroup(first);
    ASSERT_TRUE(waitForGroupEnd(first, kEndMs));

    WordDocument document = WordDocument::create();
    document.appendText(QStringLiteral("又一份"));
    EXPECT_TRUE(document.text().contains(QStringLiteral("又一份")));
    EXPECT_TRUE(office.isRunning());
    EXPECT_NE(office.processGroup(), first);
}

TEST(OfficeLifetime, LibreOfficeIsNotToldTheDatabasePassword)
{
    const QByteArray previous = qgetenv("QVR_DB_PASSWORD");
    qputenv("QVR_DB_PASSWORD", data::databasePassword().toUtf8());
    OfficeProcess office;
    office.start();
    const qint64 main = officeMainProcess(office.processGroup());
    ASSERT_GT(main, 0);
    for (qint64 pid : groupMembers(office.processGroup()))
        EXPECT_FALSE(procFile(pid, "environ").contains("QVR_DB_PASSWORD=")) << procFile(pid, "comm").constData();
    office.shutdown();
    if (previous.isNull())
        qunsetenv("QVR_DB_PASSWORD");
    else
        qputenv("QVR_DB_PASSWORD", previous);
}

using OfficeLifetimeBatch = PrintingTest;

// A batch print killed while LibreOffice loads a filled document leaves no LibreOffice, and
// nothing of it lies loose in the temporary folder: the filled copy, its lock and
// LibreOffice's own files stay in folders of that run, which the next run clears.
TEST_F(OfficeLifetimeBatch, KillingABatchPrintLeavesNoLibreOfficeAndTheNextRunClearsItsFiles)
{
    qint64 first = 0;
    for (const char* name : {"甲", "乙", "丙", "丁", "戊", "己"}) {
        const qint64 id = addCandidate(QString::fromUtf8(name), 2,
                                       {{QStringLiteral("证件号码"), QString::fromLatin1(kIdentityNumber)}});
        first = first == 0 ? id : first;
    }
    const QString temporary = folder.path(QStringLiteral("tmp"));
    QDir().mkpath(temporary);
    QProcess batch;
    batch.setProcessEnvironment(environmentWithTemporaryFolder(temporary));
    batch.start(QStringLiteral(QVR_BATCH_PROGRAM),
                {QStringLiteral("print"), QStringLiteral("info"), QStringLiteral("--db"), databasePath,
                 QStringLiteral("--all"), QStringLiteral("--out"), outputFolder});
    ASSERT_TRUE(batch.waitForStarted());
    ASSERT_TRUE(waitFor([&] { return !filesHolding(temporary, kIdentityNumber).isEmpty(); }, 60000, 2))
        << "no filled document was seen in the temporary folder";
    const qint64 group = groupLedByChildOf(batch.processId());
    batch.kill();
    batch.waitForFinished();
    EXPECT_TRUE(waitForGroupEnd(group, kEndMs)) << "LibreOffice outlived the killed batch run";
    if (groupAlive(group))
        killGroup(group);

    const QFileInfoList loose = QDir(temporary).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : loose)
        EXPECT_TRUE(entry.isDir() && entry.fileName().startsWith(QLatin1String("qvr-")))
            << "left loose in the temporary folder: " << entry.fileName().toStdString();
    EXPECT_FALSE(filesHolding(temporary, kIdentityNumber).isEmpty()) << "the kill came too late to leave anything";

    QProcess next;
    next.setProcessEnvironment(environmentWithTemporaryFolder(temporary));
    next.start(QStringLiteral(QVR_BATCH_PROGRAM),
               {QStringLiteral("print"), QStringLiteral("info"), QStringLiteral("--db"), databasePath,
                QStringLiteral("--id"), QString::number(first), QStringLiteral("--out"), outputFolder});
    ASSERT_TRUE(next.waitForFinished(120000));
    EXPECT_EQ(next.exitCode(), 0) << next.readAllStandardError().toStdString();
    EXPECT_EQ(filesHolding(temporary, kIdentityNumber).join(u' ').toStdString(), "")
        << "personal data outlived the killed run";
    EXPECT_EQ(
        QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' ').toStdString(), "");
}

// The real desktop program, driven from inside by the test plugin: it prints a document,
// its main window is closed, and it ends well, taking its idle LibreOffice with it.
TEST_F(OfficeLifetimeBatch, TheDesktopProgramEndsWellAfterPrintingAndLeavesNoLibreOffice)
{
    addCandidate(QStringLiteral("甲"), 2);
    db.reset();
    TempFolder work;
    ASSERT_TRUE(QFile::copy(databasePath, work.path(QStringLiteral("qvr2011.mdb"))));
    const QString home = work.path(QStringLiteral("home"));
    QDir().mkpath(home);

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QVR_OFFICE_HEADLESS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(QVR_TEST_PLUGINS));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("qvrdesktopdriver"));
    environment.insert(QStringLiteral("TMPDIR"), work.path(QString())); // its LibreOffice meets no other test's
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work.path(QString()));
    program.start(QStringLiteral(QVR_DESKTOP_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted());
    qint64 group = 0;
    QElapsedTimer timer;
    timer.start();
    while (!program.waitForFinished(200) && timer.elapsed() < 120000)
        if (group == 0)
            group = groupLedByChildOf(program.processId());
    if (program.state() != QProcess::NotRunning) {
        program.kill();
        program.waitForFinished();
    }
    const QString steps = QString::fromUtf8(program.readAllStandardOutput());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << steps.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << steps.toStdString();
    EXPECT_TRUE(steps.contains(QStringLiteral("printed"))) << steps.toStdString();
    EXPECT_TRUE(QFileInfo::exists(home + QStringLiteral("/Documents/QVR2009/甲的提名书.doc"))) << steps.toStdString();
    ASSERT_GT(group, 0) << "no LibreOffice was started";
    EXPECT_TRUE(waitForGroupEnd(group, kEndMs)) << "LibreOffice outlived the program";
    // Its own temporary folder went with it; so did its LibreOffice's profile.
    EXPECT_EQ(QDir(work.path(QString()))
                  .entryList({QStringLiteral("qvr-*")}, QDir::AllEntries | QDir::Hidden)
                  .join(u' ')
                  .toStdString(),
              "");
    if (groupAlive(group))
        killGroup(group);
}
