// The batch tool run as a program, on real databases.
#include "data/database_files.h"
#include "exchange_fixture.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qvr::data;
using namespace qvr::testing;

TEST(ExchangeBatchTool, ExportsAndImportsWithTheFlagsAsAnswers)
{
    Installation sender;
    sender.beDepartment(12);
    sender.addGroup(QStringLiteral("第一组"), 2);
    // first is the ID of the candidate with number 110, which the --id export below writes on its
    // own.
    const qint64 first = sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));
    sender.addCandidate(QStringLiteral("乙"), QStringLiteral("120"));
    sender.addCandidate(QStringLiteral("丙"), QStringLiteral("130"), QStringLiteral("是"));
    const QString all = sender.folder.path(QStringLiteral("all.mdb"));
    const QString one = sender.folder.path(QStringLiteral("one.mdb"));

    BatchRun run = runBatch({QStringLiteral("export"), QStringLiteral("--db"), sender.path, QStringLiteral("--out"),
                             all, QStringLiteral("--all")});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    // Three candidates exist, but --all reports 2 exported.
    EXPECT_TRUE(run.errors.contains(QStringLiteral("已导出 2 名候选人")));
    run = runBatch({QStringLiteral("export"), QStringLiteral("--db"), sender.path, QStringLiteral("--out"), one,
                    QStringLiteral("--id"), QString::number(first)});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();

    Installation receiver;
    receiver.beDepartment(12);
    // The receiver already has a candidate with number 110 under a different name, so the import
    // meets a duplicate.
    receiver.addCandidate(QStringLiteral("甲（本地）"), QStringLiteral("110"));
    // --replace no keeps the local row for 110 and adds 120. --committee yes is followed by two
    // committee members in the receiver.
    run = runBatch({QStringLiteral("import"), QStringLiteral("--db"), receiver.path, all, QStringLiteral("--replace"),
                    QStringLiteral("no"), QStringLiteral("--committee"), QStringLiteral("yes")});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("导入 ")));
    EXPECT_EQ(receiver.db->scalar(QStringLiteral("SELECT 姓名 FROM 候选人 WHERE 证件号码 = '110'")).toString(),
              QStringLiteral("甲（本地）"));
    EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人 WHERE 证件号码 = '120'")), 1);
    EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 遴选委员会成员")), 2);

    // Several files run one after another; a bad one stops the run and changes nothing,
    // while the files before it stay imported.
    const QString bad = receiver.folder.path(QStringLiteral("bad.mdb"));
    // An empty file, which the import cannot read as exchange data.
    QFile(bad).open(QIODevice::WriteOnly);
    const QStringList before = dumpDatabase(*receiver.db);
    // Files are imported in the order given. one succeeds with --replace yes, bad fails, and all
    // is never reached.
    run = runBatch({QStringLiteral("import"), QStringLiteral("--db"), receiver.path, one, bad, all,
                    QStringLiteral("--replace"), QStringLiteral("yes"), QStringLiteral("--committee"),
                    QStringLiteral("no")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("导入 %1 失败").arg(bad))) << run.errors.toStdString();
    // The database differs from before because one was imported before bad stopped the run.
    EXPECT_NE(dumpDatabase(*receiver.db), before);
    // one replaced the local 110, so it now carries the sender's name.
    EXPECT_EQ(receiver.db->scalar(QStringLiteral("SELECT 姓名 FROM 候选人 WHERE 证件号码 = '110'")).toString(),
              QStringLiteral("甲"));
    EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人 WHERE 证件号码 = '120'")), 1);
}

// Each case is a wrong command line (status 2) or a job that fails (status 1). No case may create
// out or change the database.
TEST(ExchangeBatchTool, RefusesAWrongCommandLineOrAFailingJobWithAMessage)
{
    Installation installation;
    const QString out = installation.folder.path(QStringLiteral("out.mdb"));
    const QString db = installation.path;
    struct Case {
        QStringList arguments;
        int status;
        QString message;
    };
    // The empty installation has no candidate with ID 5 and no file at out, so the export and
    // import cases among these fail on their files.
    const Case cases[] = {
        {{}, 2, QStringLiteral("缺少命令")},
        {{QStringLiteral("send")}, 2, QStringLiteral("未知命令")},
        {{QStringLiteral("export"), QStringLiteral("--out"), out, QStringLiteral("--all")},
         2,
         QStringLiteral("缺少 --db")},
        {{QStringLiteral("export"), QStringLiteral("--db"), db, QStringLiteral("--out"), out},
         2,
         QStringLiteral("--all 或 --id")},
        {{QStringLiteral("export"), QStringLiteral("--db"), db, QStringLiteral("--out"), out, QStringLiteral("--all"),
          QStringLiteral("--id"), QStringLiteral("1")},
         2,
         QStringLiteral("--all 或 --id")},
        {{QStringLiteral("export"), QStringLiteral("--db"), db, QStringLiteral("--out"), out, QStringLiteral("--id"),
          QStringLiteral("x")},
         2,
         QStringLiteral("正整数")},
        {{QStringLiteral("import"), QStringLiteral("--db"), db, out, QStringLiteral("--replace"),
          QStringLiteral("maybe"), QStringLiteral("--committee"), QStringLiteral("no")},
         2,
         QStringLiteral("yes 或 no")},
        {{QStringLiteral("import"), QStringLiteral("--db"), db, out, QStringLiteral("--replace"),
          QStringLiteral("yes")},
         2,
         QStringLiteral("--committee")},
        {{QStringLiteral("export"), QStringLiteral("--db"), db, QStringLiteral("--out"), out, QStringLiteral("--id"),
          QStringLiteral("5")},
         1,
         QStringLiteral("没有 ID 为 5 的候选人")},
        {{QStringLiteral("export"), QStringLiteral("--db"), installation.folder.path(QStringLiteral("none.mdb")),
          QStringLiteral("--out"), out, QStringLiteral("--all")},
         1,
         QStringLiteral("找不到数据库文件")},
        {{QStringLiteral("import"), QStringLiteral("--db"), db, out, QStringLiteral("--replace"), QStringLiteral("yes"),
          QStringLiteral("--committee"), QStringLiteral("no")},
         1,
         QStringLiteral("找不到要导入的数据文件")},
        {{QStringLiteral("import"), QStringLiteral("--db"), db, db, QStringLiteral("--replace"), QStringLiteral("yes"),
          QStringLiteral("--committee"), QStringLiteral("no")},
         1,
         QStringLiteral("不能从本系统正在使用的数据库导入")},
    };
    const QStringList before = dumpDatabase(*installation.db);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(QLatin1Char(' ')).toStdString());
        const BatchRun run = runBatch(c.arguments);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.errors.contains(c.message)) << run.errors.toStdString();
        // Checked after every case: even the export cases that got past parsing must not leave an
        // output file behind.
        EXPECT_FALSE(QFile::exists(out));
    }
    EXPECT_EQ(dumpDatabase(*installation.db), before);
}
