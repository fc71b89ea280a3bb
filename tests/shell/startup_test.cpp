// The real desktop program starting on a working database that cannot serve it: each
// message is read with the splash out of the way, and no main window follows unless the
// database was restored.
#include "data/backup.h"
#include "data/database_files.h"
#include "support/test_databases.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qvr;
using namespace qvr::testing;

namespace {

struct StartRun {
    int exitCode = -1;
    QStringList steps; // what the watch saw, line by line
};

// Runs `qvr --db <database>` with the start-up watch; it answers each message after
// `answerAfterMs` with the button `answer` names, as a person reading it would, and ends
// the program once its main window is shown (status 3).
StartRun startProgram(const TempFolder& work, const QString& database, int answerAfterMs, const QString& answer)
{
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), work.path(QStringLiteral("home")));
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), QStringLiteral(QVR_TEST_PLUGINS));
    environment.insert(QStringLiteral("QT_QPA_GENERIC_PLUGINS"), QStringLiteral("qvrstartupwatch"));
    environment.insert(QStringLiteral("QVR_WATCH_ANSWER_MS"), QString::number(answerAfterMs));
    environment.insert(QStringLiteral("QVR_WATCH_ANSWER"), answer);
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(work.path(QString()));
    program.start(QStringLiteral(QVR_DESKTOP_PROGRAM), {QStringLiteral("--db"), database});
    StartRun run;
    if (!program.waitForStarted())
        return run;
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
    }
    run.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    run.steps = QString::fromUtf8(program.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// Spoils a copy of the delivered database in one way.
using Spoiler = void (*)(const QString& path);

void leaveSound(const QString&)
{
}

void truncateToNothing(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.resize(0));
}

void overwriteWithText(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray(8192, 'x'));
}

void dropSettingsTable(const QString& path)
{
    auto connection = data::Connection::open(path, data::databasePassword());
    connection->execute(QStringLiteral("DROP TABLE 下发系统设置"));
}

void backUp(const QString& path)
{
    auto connection = data::Connection::open(path, data::databasePassword());
    data::writeDatedBackup(*connection, data::databasePassword());
}

void overwriteAfterABackup(const QString& path)
{
    backUp(path);
    overwriteWithText(path);
}

void truncateAfterABackup(const QString& path)
{
    backUp(path);
    truncateToNothing(path);
}

} // namespace

TEST(ProgramStart, AnUnusableWorkingDatabaseIsToldBesideTheSplashAndEndsTheProgram)
{
    struct Case {
        const char* what;
        Spoiler spoil;
        const char* answer; // to every question
        bool goesOn; // into the main window
        const char* told; // a part of the first message; none for a sound start
    };
    const Case cases[] = {
        {"a sound database", leaveSound, "否", true, nullptr},
        {"a file cut to nothing", truncateToNothing, "否", false, "下发系统设置"},
        {"a file that is no database", overwriteWithText, "否", false, "不能使用"},
        {"a database without its settings table", dropSettingsTable, "否", false, "下发系统设置"},
        {"a damaged database restored from its backup", overwriteAfterABackup, "是", true, "恢复数据库"},
        {"a file cut to nothing restored from its backup", truncateAfterABackup, "是", true, "恢复数据库"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder work;
        const QString database = copyDeliveredDatabase(work);
        c.spoil(database);
        // Long enough for the program's own timers to run while a message waits.
        const StartRun run = startProgram(work, database, 1500, QString::fromUtf8(c.answer));
        const std::string steps = run.steps.join(QLatin1Char('\n')).toStdString();
        const QStringList messages = run.steps.filter(QRegularExpression(QStringLiteral("^message: ")));
        if (c.told) {
            ASSERT_FALSE(messages.isEmpty()) << steps;
            EXPECT_TRUE(messages.first().contains(QString::fromUtf8(c.told))) << steps;
        } else {
            EXPECT_EQ(messages, QStringList()) << steps;
        }
        EXPECT_FALSE(run.steps.contains(QStringLiteral("splash shown"))) << "a message went behind the splash\n"
                                                                         << steps;
        EXPECT_FALSE(run.steps.contains(QStringLiteral("closed unanswered"))) << steps;
        if (c.goesOn) {
            EXPECT_TRUE(run.steps.contains(QStringLiteral("main window shown"))) << steps;
            EXPECT_EQ(run.exitCode, 3) << steps;
        } else {
            EXPECT_FALSE(run.steps.contains(QStringLiteral("main window"))) << steps;
            EXPECT_EQ(run.exitCode, 1) << steps;
        }
    }
}
