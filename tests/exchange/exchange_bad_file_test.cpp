// Files that must be refused: each leaves the local database exactly as it was and says why.
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_writer.h"
#include "exchange_fixture.h"

#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace qvr::data;
using namespace qvr::exchange;
using namespace qvr::testing;

namespace {

// Opens the file with the program's password and runs the script on it. The returned connection is
// a temporary, so it is closed at the end of the statement, before the reader opens the same file.
void onFile(const QString& path, const QString& sql)
{
    Connection::open(path, databasePassword())->executeScript(sql);
}

// Truncate drops the old content entirely, so the file holds only `bytes`. An ASSERT failure here
// returns only from this helper; the test goes on and then fails on the missing message.
void replaceWith(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// Each case copies a good file, spoils it, and tries to open and import it with every question
// answered yes. The attempt must throw an ExchangeError whose message contains the case's text,
// the reader must be open exactly when the fault lies past opening, and the full dump must be
// unchanged.
TEST(ExchangeBadFile, IsRefusedWithAClearMessageAndChangesNothing)
{
    // The good file comes from department 12 with a two-member group and two candidates: 甲 with
    // number 110 and 乙 with number 120.
    Installation sender;
    sender.beDepartment(12);
    sender.addGroup(QStringLiteral("第一组"), 2);
    const QString good = sender.folder.path(QStringLiteral("good.mdb"));
    ExchangeWriter(*sender.db, databasePassword())
        .write(good,
               {sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110")),
                sender.addCandidate(QStringLiteral("乙"), QStringLiteral("120"))});
    // 10,000 copies of one character, far beyond any declared text size, so the refusal message
    // names the column as table.column.
    const QString long10k(10000, QChar(0x957F));

    struct Case {
        const char* name;
        // Changes the copy at `path` in place; an empty lambda leaves the file good.
        std::function<void(const QString& path)> spoil;
        // Only a substring of the error message is checked, so a case may give just the
        // distinctive part.
        QString message;
        bool atOpen; // refused when the file is chosen, before anything can be selected
        // When set, the progress callback asks to stop once any step is done.
        bool cancel = false;
    };
    const Case cases[] = {
        {"missing", [](const QString& p) { QFile::remove(p); }, kMissingFileMessage, true},
        {"another password",
         [](const QString& p) {
             // The file is recreated as a valid database under another password, so it exists but
             // cannot be opened with the program's password.
             QFile::remove(p);
             Connection::createDatabase(p, QStringLiteral("another"));
         },
         QStringLiteral("密码不符"), true},
        {"not a database", [](const QString& p) { replaceWith(p, QByteArray(5000, 'x')); },
         QStringLiteral("不是本系统的数据文件"), true},
        {"truncated", [](const QString& p) { QFile(p).resize(QFile(p).size() / 2); }, QStringLiteral("已损坏"), true},
        {"a damaged page",
         [](const QString& p) {
             // Overwrites 64 bytes at three quarters of the file, e.g. offset 300000 in a
             // 400000-byte file. Opening still succeeds (atOpen is false), and the damage only
             // shows once import reads that page.
             QFile file(p);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(file.size() * 3 / 4);
             file.write(QByteArray(64, '\x5a'));
         },
         QStringLiteral("已损坏"), false},
        {"another version",
         [](const QString& p) {
             // Sets the version setting to another value; the reader compares it at open.
             onFile(p, QStringLiteral("UPDATE 下发系统设置 SET 值 = '2009.1.0' WHERE 字段 = '软件版本'"));
         },
         kVersionMessage, true},
        {"no version",
         [](const QString& p) { onFile(p, QStringLiteral("DELETE FROM 下发系统设置 WHERE 字段 = '软件版本'")); },
         kVersionMessage, true},
        {"a missing table", [](const QString& p) { onFile(p, QStringLiteral("DROP TABLE 候选人主要学历")); },
         QStringLiteral("缺少表“候选人主要学历”"), true},
        {"a virtual table in place of a table",
         [](const QString& p) {
             // Replaces the committee table with an rtree virtual table of the same name and
             // column names, so only the kind of the table differs.
             onFile(p,
                    QStringLiteral("DROP TABLE 遴选委员会; CREATE VIRTUAL TABLE 遴选委员会 USING rtree(ID, "
                                   "遴选委员会UUID, 增选年度, 遴选部门ID, 序号, 名称, 投票人数);"));
         },
         QStringLiteral("表“遴选委员会”不是普通的数据表"), true},
        {"columns in another order",
         [](const QString& p) {
             // Rebuilds the contact table from a SELECT with its columns in the order listed, then
             // renames it back, so the table exists but its column layout no longer matches.
             onFile(p,
                    QStringLiteral(
                        "CREATE TABLE x AS SELECT ID, 增选年度, 创建时间, 修改时间, 候选人ID, 候选人UUID, 类别, "
                        "固定电话, 移动电话, 传真, 电子邮箱, 通讯地址, 邮政编码, 配偶姓名, 家庭地址, "
                        "家庭邮政编码, 联系人姓名, 联系人联系方式 FROM 候选人联系信息;"
                        "DROP TABLE 候选人联系信息; ALTER TABLE x RENAME TO 候选人联系信息;"));
         },
         QStringLiteral("表“候选人联系信息”的字段与本系统的不一致"), true},
        {"a name of 10,000 characters",
         [&](const QString& p) {
             // The long value is bound as a parameter to 乙 (number 120), the second candidate in
             // the file.
             Connection::open(p, databasePassword())
                 ->execute(QStringLiteral("UPDATE 候选人 SET 姓名 = :v WHERE 证件号码 = '120'"),
                           {{QStringLiteral("v"), long10k}});
         },
         QStringLiteral("候选人.姓名"), false},
        {"a related value of 10,000 characters",
         [&](const QString& p) {
             // The highest rowid is the last education row addCandidate wrote, which belongs to 乙.
             Connection::open(p, databasePassword())
                 ->execute(
                     QStringLiteral(
                         "UPDATE 候选人主要学历 SET 专业 = :v WHERE rowid = (SELECT max(rowid) FROM 候选人主要学历)"),
                     {{QStringLiteral("v"), long10k}});
         },
         QStringLiteral("候选人主要学历.专业"), false},
        {"two candidates with one number",
         [](const QString& p) { onFile(p, QStringLiteral("UPDATE 候选人 SET 证件号码 = '110'")); },
         QStringLiteral("证件号码同为"), false},
        {"numbers equal but for blanks and case",
         [](const QString& p) {
             // 110 becomes '11x' and 120 becomes ' 11X '. Trimmed and case-folded, both are 11X,
             // and the message shows that normalised form.
             onFile(
                 p,
                 QStringLiteral("UPDATE 候选人 SET 证件号码 = CASE 证件号码 WHEN '110' THEN '11x' ELSE ' 11X ' END"));
         },
         QStringLiteral("证件号码同为 11X"), false},
        {"two candidates with one identity",
         [](const QString& p) {
             // Both candidates get the smaller of the two UUIDs; the clash is found at open, and
             // the message names both candidates.
             onFile(p, QStringLiteral("UPDATE 候选人 SET 候选人UUID = (SELECT min(候选人UUID) FROM 候选人)"));
         },
         QStringLiteral("候选人甲与乙的候选人UUID相同"), true},
        {"a deletion flag other than 是 or 否",
         [](const QString& p) { onFile(p, QStringLiteral("UPDATE 候选人 SET 是否删除 = 'x' WHERE 证件号码 = '120'")); },
         QStringLiteral("候选人乙的“是否删除”值“x”有误"), true},
        {"text in a number column",
         [](const QString& p) { onFile(p, QStringLiteral("UPDATE 候选人 SET 民族ID = 'abc' WHERE 证件号码 = '120'")); },
         QStringLiteral("候选人乙的表“候选人”中“民族ID”的值“abc”有误，应为整数"), false},
        {"bytes in a number column",
         [](const QString& p) {
             // A two-byte blob in an integer column; only the table and column are checked in the
             // message.
             onFile(p,
                    QStringLiteral("UPDATE 候选人主要学历 SET 学位ID = x'00ff' WHERE rowid = (SELECT max(rowid) FROM "
                                   "候选人主要学历)"));
         },
         QStringLiteral("表“候选人主要学历”中“学位ID”"), false},
        {"a birth date that is no date",
         [](const QString& p) {
             // Text that is no date goes into 乙's birth date; the fault shows during import, not
             // at open.
             onFile(p, QStringLiteral("UPDATE 候选人 SET 出生日期 = '明年春天' WHERE 证件号码 = '120'"));
         },
         QStringLiteral("“出生日期”的值“明年春天”有误，应为日期"), false},
        {"a year of two digits",
         [](const QString& p) { onFile(p, QStringLiteral("UPDATE 候选人联系信息 SET 增选年度 = '11'")); },
         QStringLiteral("表“候选人联系信息”中“增选年度”的值“11”有误，应为四位数字的年份"), false},
        {"cancelled halfway", [](const QString&) {}, kCancelledMessage, false, true},
    };

    // Each case gets a fresh receiver, so neither a spoiled file nor a half-done import can leak
    // into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A local 甲 with the file's number 110 and a local group give a successful import
        // something to replace and a committee to take over, so a missed rollback would show in
        // the dump.
        Installation receiver;
        receiver.beDepartment(12);
        // Work for the import to undo: a candidate to replace and a committee to take over.
        receiver.addCandidate(QStringLiteral("甲（本地）"), QStringLiteral("110"));
        receiver.addGroup(QStringLiteral("本地组"), 1);
        // Taken after the local setup, so only changes made by the reader count.
        const QStringList before = dumpDatabase(*receiver.db);
        const QString path = receiver.folder.path(QStringLiteral("in.mdb"));
        // A fresh copy per case, so spoils never add up.
        ASSERT_TRUE(QFile::copy(good, path));
        c.spoil(path);

        // Every question is answered yes, so only the file's fault can stop the import.
        ImportQuestions yes;
        yes.takeOverCommittee = [] { return true; };
        yes.replaceCandidate = [](const FileCandidate&) { return true; };
        // For the cancel case the callback returns false from the first report with done > 0;
        // every other case always continues.
        const ProgressCallback progress = [&](int done, int) { return !(c.cancel && done > 0); };
        ExchangeReader reader(*receiver.db, databasePassword());
        try {
            reader.open(path);
            reader.import(reader.allUuids(), yes, progress);
            // Reached only if both open and import succeeded.
            ADD_FAILURE() << "the file was taken";
        } catch (const ExchangeError& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
            // atOpen cases fail in open and leave the reader closed; the others fail inside import
            // with the reader still open.
            EXPECT_EQ(reader.isOpen(), !c.atOpen);
        }
        // The dump covers every table, so any row added, changed or removed by a partly run import
        // makes this fail.
        EXPECT_EQ(dumpDatabase(*receiver.db), before);
    }
}

// The receiver's own database file, reached by its path, a symbolic link and a hard link, must be
// refused at open with one fixed message, and nothing may change.
TEST(ExchangeBadFile, TheDatabaseInUseIsRefusedUnderAnyName)
{
    Installation receiver;
    const QStringList before = dumpDatabase(*receiver.db);
    const QString symbolic = receiver.folder.path(QStringLiteral("symbolic.mdb"));
    const QString hard = receiver.folder.path(QStringLiteral("hard.mdb"));
    ASSERT_TRUE(QFile::link(receiver.path, symbolic));
    // QFile::link only makes symbolic links, so the hard link uses POSIX link(), which returns 0
    // on success.
    ASSERT_EQ(::link(QFile::encodeName(receiver.path).constData(), QFile::encodeName(hard).constData()), 0);
    for (const QString& path : {receiver.path, symbolic, hard}) {
        SCOPED_TRACE(path.toStdString());
        ExchangeReader reader(*receiver.db, databasePassword());
        try {
            reader.open(path);
            ADD_FAILURE() << "the database in use was taken as a file";
        } catch (const ExchangeError& e) {
            // Exact match: all three names must give the same message.
            EXPECT_EQ(e.message(), QStringLiteral("不能从本系统正在使用的数据库导入"));
        }
    }
    EXPECT_EQ(dumpDatabase(*receiver.db), before);
}
