// qvr-batch check as a user runs it: a real process over a real encrypted database.
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "support/test_databases.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace qvr;

namespace {

// A status of -1 marks a run that did not end in a normal exit, so it never matches the expected
// 0, 1 or 2.
struct CheckRun {
    int status = -1;
    QString out;
    QString err;
};

class BatchCheckTest : public ::testing::Test {
protected:
    // Each test gets its own copy of the delivered database and a connection to it, used to write
    // the scenario before the batch program reads the same file.
    void SetUp() override
    {
        path = qvr::testing::copyDeliveredDatabase(folder);
        db = data::Connection::open(path, data::databasePassword());
    }

    // Runs the batch program named by the QVR_BATCH_PROGRAM build macro with the check subcommand
    // placed before the given arguments. It waits up to a minute and reads both streams only after
    // the program has ended.
    CheckRun check(QStringList arguments)
    {
        QProcess process;
        // The stored document counts of whoever runs the tests stay out of it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.path(QStringLiteral("data")));
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(QVR_BATCH_PROGRAM), QStringList{QStringLiteral("check")} + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        CheckRun run;
        // The exit code means something only after a normal exit, so a crash is recorded as -1.
        run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    }

    // The SQL script named by QVR_SAMPLE_DOSSIERS is run through the fixture's connection. Going
    // by the expected output, it adds candidates 9001 to 9003.
    void loadSamples()
    {
        QFile samples(QStringLiteral(QVR_SAMPLE_DOSSIERS));
        ASSERT_TRUE(samples.open(QIODevice::ReadOnly));
        db->executeScript(QString::fromUtf8(samples.readAll()));
    }

    qvr::testing::TempFolder folder;
    QString path;
    std::unique_ptr<data::Connection> db;
};

} // namespace

TEST_F(BatchCheckTest, TheSampleDossiersShowTheirGapsAndNothingElse)
{
    loadSamples();
    // In text form each finding is one tab-separated line: severity, "ID n", name, number, table
    // and column joined by a space, then the message. The summary goes to stderr, so stdout holds
    // findings only. Exit status 1 means at least one error was found.
    const CheckRun run = check({QStringLiteral("--db"), path, QStringLiteral("--all")});
    EXPECT_EQ(run.status, 1) << run.err.toStdString();
    // The samples were written for the pictures of the documents: two of their numbers have a
    // wrong check character, and only 林振华 has a full record; none has an achievements document.
    const QStringList expected{
        "错误\tID 9001\t林振华\t110108196203150031\t候选人 "
        "证件号码\t证件号码的校验位（第18位）应为“3”，现为“1”，号码中有输错的数字。",
        "错误\tID 9001\t林振华\t110108196203150031\t候选人补充信息 "
        "主要成就文档\t没有主要成就和贡献文档：候选人个人信息的“九、主要成就和贡献”将是空白，请在“主要成就”页编写。",
        "错误\tID 9002\t陈思远\t310104196511020048\t候选人工作单位 "
        "全称\t工作单位为空：候选人个人信息的“工作单位”将是空白，请填写。",
        "错误\tID 9002\t陈思远\t310104196511020048\t候选人工作单位 "
        "通讯地址\t工作单位通讯地址为空：候选人个人信息的“通讯地址”将是空白，请填写。",
        "错误\tID "
        "9002\t陈思远\t310104196511020048\t候选人主要学历\t没有主要学历：候选人个人信息的“二、主要学历”将是空白，请至少"
        "填写一条。",
        "错误\tID 9002\t陈思远\t310104196511020048\t候选人补充信息 "
        "主要成就文档\t没有主要成就和贡献文档：候选人个人信息的“九、主要成就和贡献”将是空白，请在“主要成就”页编写。",
        "错误\tID 9003\t韩启明\t120101196007070012\t候选人 "
        "证件号码\t证件号码的校验位（第18位）应为“7”，现为“2”，号码中有输错的数字。",
        "错误\tID 9003\t韩启明\t120101196007070012\t候选人工作单位 "
        "全称\t工作单位为空：候选人个人信息的“工作单位”将是空白，请填写。",
        "错误\tID 9003\t韩启明\t120101196007070012\t候选人工作单位 "
        "通讯地址\t工作单位通讯地址为空：候选人个人信息的“通讯地址”将是空白，请填写。",
        "错误\tID "
        "9003\t韩启明\t120101196007070012\t候选人主要学历\t没有主要学历：候选人个人信息的“二、主要学历”将是空白，请至少"
        "填写一条。",
        "错误\tID 9003\t韩启明\t120101196007070012\t候选人补充信息 "
        "主要成就文档\t没有主要成就和贡献文档：候选人个人信息的“九、主要成就和贡献”将是空白，请在“主要成就”页编写。",
    };
    // The list is compared in order, so the findings come out candidate by candidate in ascending
    // ID, each candidate's findings in a fixed order.
    EXPECT_EQ(run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts), expected);
    EXPECT_TRUE(run.err.contains(QStringLiteral("检查了 3 名候选人：11 个错误，0 个提示。"))) << run.err.toStdString();

    // Mended, 林振华's dossier passes.
    db->execute(QStringLiteral("UPDATE 候选人 SET 证件号码 = '110108196203150033' WHERE ID = 9001"));
    // The document bytes are bound as a parameter; this short RTF text passes the
    // readable-document check.
    db->execute(QStringLiteral("UPDATE 候选人补充信息 SET 主要成就文档 = :doc WHERE 候选人ID = 9001"),
                {{QStringLiteral("doc"), QByteArray("{\\rtf1 主要成就}")}});
    // --id limits the run to one candidate, so the other samples' errors no longer count, and the
    // mended dossier gives an empty stdout with status 0.
    const CheckRun mended = check({QStringLiteral("--db"), path, QStringLiteral("--id"), QStringLiteral("9001")});
    EXPECT_EQ(mended.status, 0) << mended.out.toStdString();
    EXPECT_EQ(mended.out, QString());
    // The delivered database alone has nobody to find fault with.
}

TEST_F(BatchCheckTest, CsvAndJsonCarryEveryFieldOfAFinding)
{
    loadSamples();
    // The e-mail holds a comma and double quotes, which force CSV quoting. Career row 4 overlaps
    // row 2 of the same candidate and yields a warning rather than an error.
    db->executeScript(QStringLiteral(
        "UPDATE 候选人联系信息 SET 电子邮箱 = 'lin, \"zh\"@example' WHERE 候选人ID = 9001;"
        "INSERT INTO 候选人主要经历 (候选人ID, 序号, 开始年月, 结束年月) VALUES (9001, 4, '2003.01', '2005.01');"));
    const QStringList id{QStringLiteral("--db"), path, QStringLiteral("--id"), QStringLiteral("9001")};

    const CheckRun csv = check(id + QStringList{QStringLiteral("--format"), QStringLiteral("csv")});
    EXPECT_EQ(csv.status, 1);
    // CSV rows end in CRLF. The first line is the header, naming the same eight fields that each
    // JSON object carries.
    const QStringList lines = csv.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.first(), QStringLiteral("candidate_id,name,id_number,table,row,column,severity,message"));
    // Because the message holds a comma and quotes, the whole field is quoted and each inner quote
    // is doubled. Row 1 is the candidate's only contact row.
    EXPECT_TRUE(lines.contains(QStringLiteral("9001,林振华,110108196203150031,候选人联系信息,1,电子邮箱,error,"
                                              "\"电子邮箱“lin, \"\"zh\"\"@example”不是有效的电子邮箱地址，"
                                              "应形如 name@example.com。\"")))
        << csv.out.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("9001,林振华,110108196203150031,候选人主要经历,4,开始年月,warning,"
                                              "主要经历第4条（2003.01-2005.01）与主要经历第2条"
                                              "（1996.01-2004.06）的年月重叠，请核对。")))
        << csv.out.toStdString();

    const CheckRun json = check(id + QStringList{QStringLiteral("--format"), QStringLiteral("json")});
    EXPECT_EQ(json.status, 1);
    // JSON gives one object per finding, so the array matches the CSV data rows one for one.
    const QJsonArray array = QJsonDocument::fromJson(json.out.toUtf8()).array();
    EXPECT_EQ(array.size(), lines.size() - 1);
    const QJsonObject overlap{
        {"candidate_id", 9001},
        {"name", "林振华"},
        {"id_number", "110108196203150031"},
        {"table", "候选人主要经历"},
        {"row", 4},
        {"column", "开始年月"},
        {"severity", "warning"},
        {"message", "主要经历第4条（2003.01-2005.01）与主要经历第2条（1996.01-2004.06）的年月重叠，请核对。"}};
    EXPECT_TRUE(array.contains(overlap)) << json.out.toStdString();
    // The last finding concerns a whole record rather than one row, and its row comes out as JSON
    // null, not as a number.
    const QJsonObject document = array.at(array.size() - 1).toObject();
    EXPECT_TRUE(document.value(QStringLiteral("row")).isNull());
    EXPECT_EQ(document.value(QStringLiteral("severity")).toString(), QStringLiteral("error"));
}

TEST_F(BatchCheckTest, WhatCannotBeCheckedEndsWithStatusTwo)
{
    // This path is never created, so the run must fail on a missing file.
    const QString missing = folder.path(QStringLiteral("没有.mdb"));
    QFile other(folder.path(QStringLiteral("别的.mdb")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    // The file has content but is not a database, so opening it must fail rather than be read as
    // empty.
    other.write("not a database at all, but long enough to be read as one...............................");
    other.close();
    const struct {
        const char* what;
        QStringList arguments;
        const char* said;
    } cases[] = {
        {"no database named", {QStringLiteral("--all")}, "缺少 --db"},
        {"neither --all nor --id", {QStringLiteral("--db"), path}, "需要 --all 或 --id"},
        {"unknown format",
         {QStringLiteral("--db"), path, QStringLiteral("--all"), QStringLiteral("--format"), QStringLiteral("xml")},
         "--format 只能是 text、csv 或 json"},
        {"no such candidate",
         {QStringLiteral("--db"), path, QStringLiteral("--id"), QStringLiteral("4711")},
         "数据库中没有 ID 为 4711 的候选人，没有检查。"},
        {"no such file", {QStringLiteral("--db"), missing, QStringLiteral("--all")}, "无法检查："},
        {"not a database", {QStringLiteral("--db"), other.fileName(), QStringLiteral("--all")}, "无法检查："},
    };
    // Every case must end with status 2, an explanation on stderr and nothing on stdout, whether
    // the fault is in the arguments, the candidate ID or the file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CheckRun run = check(c.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.said))) << run.err.toStdString();
        EXPECT_EQ(run.out, QString());
    }
    // Checking a missing path must not leave an empty database file behind.
    EXPECT_FALSE(QFile::exists(missing));

    // The help goes to stdout with status 0, and it states the meaning of the three exit codes the
    // other tests rely on.
    const CheckRun help = check({QStringLiteral("--help")});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains(QStringLiteral("退出码：0 没有错误（可以有提示）；1 至少有一个错误；2 无法检查")));
    // Without the samples loaded there is no candidate to check, which counts as success with zero
    // findings.
    const CheckRun empty = check({QStringLiteral("--db"), path, QStringLiteral("--all")});
    EXPECT_EQ(empty.status, 0); // the delivered database holds no candidate
    EXPECT_TRUE(empty.err.contains(QStringLiteral("检查了 0 名候选人：0 个错误，0 个提示。")));
}

TEST_F(BatchCheckTest, EachCandidateIsCheckedOnceAndItsCellsNeverRunAsFormulas)
{
    loadSamples();
    // The name starts with '=' and the number with '+', both of which a spreadsheet would treat as
    // the start of a formula.
    db->execute(
        QStringLiteral("UPDATE 候选人 SET 姓名 = '=HYPERLINK(\"http://x\")', 证件号码 = '+1-2' WHERE ID = 9001"));
    // The same ID is given twice; the output and the summary's count of one show it is checked
    // only once.
    const CheckRun text = check({QStringLiteral("--db"), path, QStringLiteral("--id"), QStringLiteral("9001"),
                                 QStringLiteral("--id"), QStringLiteral("9001")});
    const CheckRun once = check({QStringLiteral("--db"), path, QStringLiteral("--id"), QStringLiteral("9001")});
    EXPECT_EQ(text.out, once.out);
    EXPECT_TRUE(text.err.contains(QStringLiteral("检查了 1 名候选人"))) << text.err.toStdString();

    const CheckRun csv = check({QStringLiteral("--db"), path, QStringLiteral("--id"), QStringLiteral("9001"),
                                QStringLiteral("--format"), QStringLiteral("csv")});
    const QStringList lines = csv.out.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 1);
    // Each data row must carry the quoted name with an apostrophe before '=', and the number with
    // an apostrophe before '+'. The loop below then checks that no comma-separated piece begins
    // with =, +, - or @.
    for (const QString& line : lines.mid(1)) {
        EXPECT_TRUE(line.startsWith(QStringLiteral("9001,\"'=HYPERLINK(\"\"http://x\"\")\",'+1-2,")))
            << line.toStdString();
        for (const QString& cell : line.split(QLatin1Char(',')))
            EXPECT_FALSE(QStringLiteral("=+-@").contains(cell.left(1)) && !cell.isEmpty()) << line.toStdString();
    }
}
