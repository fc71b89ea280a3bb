// The batch tool's printing, run as a program on a copy of the delivered database.
#include "printing_fixture.h"

#include "data/database_files.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QThread>

#include <csignal>

using namespace qvr;
using namespace qvr::testing;

namespace {

// status holds the exit code of a normal exit and otherwise stays -1. errors holds the tool's
// standard error, decoded as UTF-8.
struct BatchRun {
    int status = -1;
    QString errors;
};

BatchRun runBatch(const QStringList& arguments,
                  const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QVR_BATCH_PROGRAM), arguments);
    // Waits up to three minutes for the tool to finish.
    process.waitForFinished(180000);
    BatchRun run;
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromUtf8(process.readAllStandardError());
    // Every run checks that nothing the tool wrote to standard error contains the database
    // password.
    EXPECT_FALSE(run.errors.contains(data::databasePassword()));
    return run;
}

QProcessEnvironment withTemporaryFolder(const QString& folder)
{
    QDir().mkpath(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // TMPDIR points the tool at the given folder, so the profile folders its offices start with
    // fall under it, where officesRunningFrom looks for them.
    environment.insert(QStringLiteral("TMPDIR"), folder);
    return environment;
}

// The profile folders of the LibreOffice processes running from the temporary folder: a run's
// own offices, found by their command lines, whatever else runs on the machine.
QSet<QString> officesRunningFrom(const QString& temporary)
{
    // Every process under /proc whose command line has an argument containing
    // <temporary>/qvr-office- contributes that path, cut at the next slash after the marker. For
    // example, …/qvr-office-X/user gives …/qvr-office-X. Being a set, several processes of one
    // office count once.
    const QByteArray marker = QFile::encodeName(temporary) + "/qvr-office-";
    QSet<QString> profiles;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // toLongLong gives 0 for names that are not numbers, such as self, so only process folders
        // are read.
        if (entry.toLongLong() <= 0)
            continue;
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(entry));
        // A process that exits between listing and reading is skipped.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // Arguments in cmdline are separated by NUL bytes.
        for (const QByteArray& argument : file.readAll().split('\0')) {
            const qsizetype at = argument.indexOf(marker);
            if (at < 0)
                continue;
            const QByteArray rest = argument.mid(at + marker.size());
            const qsizetype end = rest.indexOf('/');
            profiles.insert(QString::fromUtf8(marker + (end < 0 ? rest : rest.left(end))));
        }
    }
    return profiles;
}

// Polls every 20 ms by sleeping the thread, without running an event loop. The condition is
// evaluated at least once, and false is returned only after more than the given time has passed.
template <class Condition> bool waitFor(Condition condition, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(20);
    }
    return true;
}

using BatchPrint = PrintingTest;

TEST_F(BatchPrint, WritesDocumentsWithArchivePdfsAndTheList)
{
    const qint64 first = addCandidate(QStringLiteral("甲"), 2);
    addCandidate(QStringLiteral("乙"), 2);

    // Both runs write to one folder: the info print of the first candidate with --pdf, then the
    // list of all candidates. The folder must then hold exactly the list, the document and its
    // PDF, sorted by name.
    BatchRun run = runBatch({QStringLiteral("print"), QStringLiteral("info"), QStringLiteral("--db"), databasePath,
                             QStringLiteral("--id"), QString::number(first), QStringLiteral("--pdf"),
                             QStringLiteral("--out"), outputFolder});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    run = runBatch({QStringLiteral("print"), QStringLiteral("list"), QStringLiteral("--db"), databasePath,
                    QStringLiteral("--all"), QStringLiteral("--out"), outputFolder});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_EQ(QDir(outputFolder).entryList(QDir::Files, QDir::Name),
              QStringList({QStringLiteral("提名名单单位.xls"), QStringLiteral("甲的提名书.doc"),
                           QStringLiteral("甲的提名书.pdf")}));
    // More than 1000 bytes tells a real PDF from an empty or truncated file.
    EXPECT_GT(QFileInfo(outputFolder + QStringLiteral("/甲的提名书.pdf")).size(), 1000);
}

// The department's list as its reader sees it: converted to text by LibreOffice itself, shares
// in the template's percent format.
TEST_F(BatchPrint, SelectionListWithGroupsVotesAndShares)
{
    // G1 has 15 voters and 甲 gets 10 votes, so the share reads 10 / 15 = 66.7%.
    db->execute(
        QStringLiteral("INSERT INTO 遴选委员会 (遴选委员会UUID, 序号, 名称, 投票人数) VALUES ('G1', 1, '第一组', 15)"));
    addCandidate(QStringLiteral("甲"), 2,
                 {{QStringLiteral("遴选委员会UUID"), QStringLiteral("G1")},
                  {QStringLiteral("遴选得票数"), 10},
                  {QStringLiteral("提名单位名称"), QStringLiteral("某学会")},
                  {QStringLiteral("学科ID"), 1},
                  {QStringLiteral("专业专长"), QStringLiteral("精密加工")},
                  {QStringLiteral("技术职称ID"), 2},
                  {QStringLiteral("拟提名学部ID"), 3}});
    addCandidate(QStringLiteral("乙"), 2,
                 {{QStringLiteral("性别"), QStringLiteral("女")},
                  {QStringLiteral("学科ID"), 2},
                  {QStringLiteral("技术职称ID"), 1},
                  {QStringLiteral("拟提名学部ID"), 2},
                  {QStringLiteral("提名单位名称"), QStringLiteral("另一学会")}});

    const BatchRun run = runBatch({QStringLiteral("print"), QStringLiteral("list"), QStringLiteral("--selection"),
                                   QStringLiteral("--db"), databasePath, QStringLiteral("--all"),
                                   QStringLiteral("--out"), outputFolder});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    const QString list = outputFolder + QStringLiteral("/遴选名单.xls");
    ASSERT_TRUE(QFileInfo::exists(list));

    // The workbook is read back as the office itself converts it to CSV, so shares appear as the
    // template formats them.
    const QString csv
        = convertedText(list, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("csv"));
    // Empty lines are dropped. The column header is the fourth remaining line, and the candidates
    // follow in insertion order.
    const QStringList lines = csv.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 6) << lines.join(u'|').toStdString();
    EXPECT_EQ(lines[3].trimmed(),
              QStringLiteral("遴选分组,姓名,性别,专业专长,技术职称,拟提名学部,提名单位,遴选得票数,得票率"));
    EXPECT_EQ(lines[4].trimmed(),
              QStringLiteral("第一组,甲,男,机械工程(精密加工),副教授,化工、冶金与材料工程学部,某学会,10,66.7%"));
    // 乙 has no group and no votes, so the group, vote and share fields are empty.
    EXPECT_EQ(lines[5].trimmed(), QStringLiteral(",乙,女,机械制造及其自动化,教授,信息与电子工程学部,另一学会,,"));
}

TEST_F(BatchPrint, WithoutAWorkingOfficeSaysSoAndWritesNothing)
{
    const qint64 id = addCandidate(QStringLiteral("甲"), 2);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // /bin/false makes starting the office fail, so the run must end with status 1, report the
    // failure and write nothing.
    environment.insert(QStringLiteral("QVR_SOFFICE"), QStringLiteral("/bin/false"));
    const BatchRun run
        = runBatch({QStringLiteral("print"), QStringLiteral("cover"), QStringLiteral("--db"), databasePath,
                    QStringLiteral("--id"), QString::number(id), QStringLiteral("--out"), outputFolder},
                   environment);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("创建 Word 对象失败"))) << run.errors.toStdString();
    EXPECT_EQ(QDir(outputFolder).entryList(QDir::Files), QStringList());

    // An unknown print kind is a wrong command line and ends with status 2.
    EXPECT_EQ(
        runBatch({QStringLiteral("print"), QStringLiteral("poster"), QStringLiteral("--db"), databasePath}).status, 2);
}

TEST_F(BatchPrint, AJobCountBelowOneOrForTheListIsAWrongCommandLine)
{
    addCandidate(QStringLiteral("甲"), 2);
    // Zero, negative and non-numeric job counts all give status 2 with the same message. The list
    // print accepts no --jobs option at all. No case may write a file.
    const struct {
        const char* what;
        const char* jobs;
        const char* message;
    } cases[] = {{"info", "0", "--jobs 需要一个不小于 1 的整数"},
                 {"cover", "-3", "--jobs 需要一个不小于 1 的整数"},
                 {"select", "two", "--jobs 需要一个不小于 1 的整数"},
                 {"list", "2", "未知选项“--jobs”"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jobs);
        const BatchRun run = runBatch({QStringLiteral("print"), QString::fromLatin1(c.what), QStringLiteral("--db"),
                                       databasePath, QStringLiteral("--all"), QStringLiteral("--jobs"),
                                       QString::fromLatin1(c.jobs), QStringLiteral("--out"), outputFolder});
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.message))) << run.errors.toStdString();
    }
    EXPECT_EQ(QDir(outputFolder).entryList(QDir::Files), QStringList());
}

// Two offices write what one writes: the same names (two candidates of one name take theirs
// in the candidates' order) and the same text; both offices are gone when the run is.
TEST_F(BatchPrint, TwoJobsWriteTheFilesOfOneAndEndTheirOffices)
{
    const struct {
        const char* name;
        int channel;
        const char* number;
    } candidates[] = {{"甲", 2, "110101196005010011"},
                      {"乙", 1, "110101196005010038"},
                      {"甲", 2, "110101196005010054"},
                      {"丙", 2, "110101196005010070"},
                      {"丁", 1, "110101196005010097"}};
    for (const auto& c : candidates)
        addCandidate(QString::fromUtf8(c.name), c.channel,
                     {{QStringLiteral("证件号码"), QString::fromLatin1(c.number)}});
    const QString temporary = folder.path(QStringLiteral("tmp"));
    QMap<QString, QStringList> written;
    // The same five candidates are printed with one job and then with two, into separate folders,
    // under one temporary folder. After each run, no office may still be running from that folder.
    for (const char* jobs : {"1", "2"}) {
        const QString out = outputFolder + QLatin1Char('/') + QLatin1String(jobs);
        const BatchRun run = runBatch({QStringLiteral("print"), QStringLiteral("info"), QStringLiteral("--db"),
                                       databasePath, QStringLiteral("--all"), QStringLiteral("--jobs"),
                                       QString::fromLatin1(jobs), QStringLiteral("--out"), out},
                                      withTemporaryFolder(temporary));
        ASSERT_EQ(run.status, 0) << run.errors.toStdString();
        // Standard error reports the progress as 5/5 when all five documents are written.
        EXPECT_TRUE(run.errors.contains(QStringLiteral("5/5 已写入"))) << run.errors.toStdString();
        EXPECT_EQ(officesRunningFrom(temporary), QSet<QString>()) << "an office outlived the run with " << jobs;
        written[QLatin1String(jobs)] = QDir(out).entryList(QDir::Files, QDir::Name);
    }
    // Sorted by name, the two 甲 documents sit together, the second with 2 appended.
    ASSERT_EQ(written[QStringLiteral("1")],
              QStringList({QStringLiteral("丁的提名书.doc"), QStringLiteral("丙的提名书.doc"),
                           QStringLiteral("乙的提名书.doc"), QStringLiteral("甲的提名书.doc"),
                           QStringLiteral("甲的提名书2.doc")}));
    EXPECT_EQ(written[QStringLiteral("2")], written[QStringLiteral("1")]);
    for (const QString& name : written[QStringLiteral("1")]) {
        SCOPED_TRACE(name.toStdString());
        const QString one = documentText(outputFolder + QStringLiteral("/1/") + name);
        // The two-job document must match the one-job document text for text, and neither may keep
        // an unfilled placeholder.
        EXPECT_EQ(documentText(outputFolder + QStringLiteral("/2/") + name), one);
        EXPECT_EQ(leftPlaceholders(one), QStringList());
    }
    // The third candidate, the second 甲, must own 甲的提名书2.doc, as shown by that candidate's own ID
    // number inside it.
    EXPECT_TRUE(documentText(outputFolder + QStringLiteral("/2/甲的提名书2.doc"))
                    .contains(QStringLiteral("110101196005010054")));
}

// However the run is ended, and whether its offices are still starting or already printing,
// none of them is left running.
TEST_F(BatchPrint, ARunOverTwoOfficesEndedBySignalLeavesNoneOfThem)
{
    // Twelve candidates keep the run going long enough to be signalled partway through.
    for (int i = 0; i < 12; ++i)
        addCandidate(QStringLiteral("候选人%1").arg(i), 2);
    const struct {
        int signal;
        bool printing; // killed once a document was written, or as the offices start
    } cases[] = {{SIGTERM, false}, {SIGKILL, false}, {SIGINT, true}, {SIGTERM, true}, {SIGKILL, true}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "signal " << c.signal << (c.printing ? " while printing" : " at start"));
        // Each case gets its own temporary folder, so only this run's offices count toward the two
        // expected.
        const QString temporary = folder.path(QStringLiteral("tmp-%1").arg(++run));
        QProcess batch;
        batch.setProcessEnvironment(withTemporaryFolder(temporary));
        batch.start(QStringLiteral(QVR_BATCH_PROGRAM),
                    {QStringLiteral("print"), QStringLiteral("info"), QStringLiteral("--db"), databasePath,
                     QStringLiteral("--all"), QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--out"),
                     outputFolder + QStringLiteral("/%1").arg(run)});
        ASSERT_TRUE(batch.waitForStarted());
        QString told;
        EXPECT_TRUE(waitFor(
            [&] {
                // waitForReadyRead(20) serves as the poll's pause and lets standard error
                // accumulate, so the 已写入 progress text can be seen.
                batch.waitForReadyRead(20);
                told += QString::fromUtf8(batch.readAllStandardError());
                return officesRunningFrom(temporary).size() == 2
                    && (!c.printing || told.contains(QStringLiteral("已写入")));
            },
            90000))
            << "the two offices were not seen at work: " << told.toStdString();
        // If 12/12 was already reported, the run finished before the signal and the case would
        // prove nothing.
        EXPECT_FALSE(told.contains(QStringLiteral("12/12"))) << "the run ended before the signal";
        ::kill(pid_t(batch.processId()), c.signal);
        // The tool must end within a minute of the signal, and its offices within another minute.
        ASSERT_TRUE(batch.waitForFinished(60000));
        EXPECT_TRUE(waitFor([&] { return officesRunningFrom(temporary).isEmpty(); }, 60000))
            << "left running: " << QStringList(officesRunningFrom(temporary).values()).join(u' ').toStdString();
    }
}

// A machine set up by hand may name a Chinese locale it never generated.
QProcessEnvironment withMissingLocale()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LANG"), QStringLiteral("zh_CN.UTF-8"));
    // LC_ALL takes precedence over every other locale variable, so the tool and anything it starts
    // see only this name.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8"));
    return environment;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(BatchPrint, ALocaleThatIsNotInstalledStillSavesTheListOverTheEarlierOne)
{
    const qint64 id = addCandidate(QStringLiteral("甲"), 2);
    const QString list = outputFolder + QStringLiteral("/提名名单单位.xls");
    // A placeholder file stands at the list's path, so the run must replace it.
    QFile earlier(list);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier list");
    earlier.close();

    BatchRun run = runBatch({QStringLiteral("print"), QStringLiteral("list"), QStringLiteral("--db"), databasePath,
                             QStringLiteral("--all"), QStringLiteral("--out"), outputFolder},
                            withMissingLocale());
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_TRUE(readAll(list).startsWith("\xD0\xCF\x11\xE0")) << "an Excel 97 workbook replaced the earlier file";

    // The info print under the same locale must still write its document.
    run = runBatch({QStringLiteral("print"), QStringLiteral("info"), QStringLiteral("--db"), databasePath,
                    QStringLiteral("--id"), QString::number(id), QStringLiteral("--out"), outputFolder},
                   withMissingLocale());
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_TRUE(QFileInfo::exists(outputFolder + QStringLiteral("/甲的提名书.doc")));
}

TEST_F(BatchPrint, AListThatCannotBeSavedLeavesTheEarlierOneWholeAndSaysWhyInChinese)
{
    addCandidate(QStringLiteral("甲"), 2);
    const QString list = outputFolder + QStringLiteral("/提名名单单位.xls");
    QFile earlier(list);
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("the earlier list");
    earlier.close();

    // An office that insists on the missing locale fails every store under a Chinese name.
    const QString wrapper = folder.path(QStringLiteral("soffice-missing-locale"));
    QFile script(wrapper);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script forwards all arguments to the office with the locale forced, overriding whatever
    // the tool passes in its environment.
    script.write("#!/bin/sh\nLANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8 exec /usr/lib/libreoffice/program/soffice \"$@\"\n");
    script.close();
    // Without the owner's execute bit, the tool could not start the script.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QVR_SOFFICE"), wrapper);

    const BatchRun run = runBatch({QStringLiteral("print"), QStringLiteral("list"), QStringLiteral("--db"),
                                   databasePath, QStringLiteral("--all"), QStringLiteral("--out"), outputFolder},
                                  environment);
    // Status 1, the earlier file unchanged byte for byte, and no other file in the folder, hidden
    // ones included.
    EXPECT_EQ(run.status, 1) << run.errors.toStdString();
    EXPECT_EQ(readAll(list), QByteArray("the earlier list"));
    EXPECT_EQ(QDir(outputFolder).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("提名名单单位.xls")});
    const qsizetype told = run.errors.indexOf(QStringLiteral("无法保存“提名名单单位.xls”"));
    ASSERT_GE(told, 0) << run.errors.toStdString();
    // Only the line beginning with the Chinese sentence is examined. It must say that the earlier
    // list is unchanged, and it must not contain the office's own error text.
    const QString sentence = run.errors.mid(told).section(QLatin1Char('\n'), 0, 0);
    EXPECT_TRUE(sentence.contains(QStringLiteral("原有的“提名名单单位.xls”没有改动"))) << sentence.toStdString();
    EXPECT_FALSE(sentence.contains(QStringLiteral("SfxBaseModel"))) << "the office's own words come after ours";
}

TEST_F(BatchPrint, RefusesCandidatesMarkedDeletedAsExportDoes)
{
    const qint64 live = addCandidate(QStringLiteral("甲"), 2);
    const qint64 deleted = addCandidate(QStringLiteral("乙"), 2, {{QStringLiteral("是否删除"), QStringLiteral("是")}});
    // Each single-candidate print names only the deleted candidate. The list asks for both, yet
    // the whole run is refused and writes nothing.
    const struct {
        const char* what;
        QList<qint64> ids;
    } cases[] = {
        {"cover", {deleted}},
        {"info", {deleted}},
        {"select", {deleted}},
        {"list", {live, deleted}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString out = outputFolder + QLatin1Char('/') + QLatin1String(c.what);
        QStringList arguments{QStringLiteral("print"), QString::fromLatin1(c.what),
                              QStringLiteral("--db"),  databasePath,
                              QStringLiteral("--out"), out,
                              QStringLiteral("--id")};
        // Each ID follows --id as its own argument.
        for (qint64 id : c.ids)
            arguments << QString::number(id);
        const BatchRun run = runBatch(arguments);
        EXPECT_EQ(run.status, 1) << run.errors.toStdString();
        EXPECT_TRUE(run.errors.contains(QStringLiteral("没有 ID 为 %1 的候选人（或已删除），无法打印").arg(deleted)))
            << run.errors.toStdString();
        EXPECT_TRUE(QDir(out).entryList(QDir::Files).isEmpty()) << "a document was written";
    }
}

} // namespace
