// What a file holds but an import cannot bring in is named in the summary or refuses the
// file; nothing is dropped without a word.
#include "data/database_files.h"
#include "exchange/exchange_reader.h"
#include "exchange_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qvr::data;
using namespace qvr::exchange;
using namespace qvr::testing;

namespace {

// Builds the argument list for the batch import of file into the database at to.path. --replace is
// always yes and --committee takes the caller's value, so each test varies only the committee
// part. The returned status and error text are what the tests check.
BatchRun importWithBatch(Installation& to, const QString& file, const QString& committee)
{
    return runBatch({QStringLiteral("import"), QStringLiteral("--db"), to.path, file, QStringLiteral("--replace"),
                     QStringLiteral("yes"), QStringLiteral("--committee"), committee});
}

} // namespace

// Damages an exported file so that two rows lose their candidate in two ways: a null UUID, and a
// UUID that no candidate in the file has. The import must still succeed, but it must count both
// rows per table in its message.
TEST(ExchangeSkippedRows, RowsWithoutTheirCandidateAreNamed)
{
    Installation sender;
    sender.beUnit(12);
    const QString file = exportFile(sender, {sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"))});
    auto onFile = Connection::open(file, databasePassword());
    // Only the education row numbered 1 is cut loose, which is why the message counts 1 row of
    // 候选人主要学历.
    onFile->execute(QStringLiteral("UPDATE 候选人主要学历 SET 候选人UUID = NULL WHERE 序号 = 1"));
    onFile->execute(QStringLiteral("UPDATE 候选人联系信息 SET 候选人UUID = '{00000000-0000-0000-0000-000000000000}'"));
    // The connection to the file is dropped before another installation opens that file to import
    // it.
    onFile.reset();

    Installation receiver;
    receiver.beDepartment(12);
    const BatchRun run = importWithBatch(receiver, file, QStringLiteral("no"));
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(
        QStringLiteral("另有 2 行记录未导入：它们的候选人UUID为空或不是数据文件中任何候选人的（候选人联系信息 1 "
                       "行，候选人主要学历 1 行）")))
        << run.errors.toStdString();
    EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人主要学历")), 1);

    // The rows of a candidate that was not chosen are not strays.
    Installation other;
    other.beDepartment(12);
    ExchangeReader reader(*other.db, databasePassword());
    reader.open(file);
    // Both selections are empty, so no candidate is chosen. strayRows must stay empty even though
    // the same two damaged rows are still in the file.
    const ImportResult none = reader.import({}, {});
    EXPECT_TRUE(none.strayRows.isEmpty());
}

// The sender is a department with a two-member group but never adds 遴选单位信息. Importing with
// --committee yes brings in the members, keeps the receiver's own unit row and says so in the
// error text.
TEST(ExchangeSkippedRows, ACommitteeWithoutContactRecordKeepsTheLocalOne)
{
    Installation sender;
    sender.beDepartment(12);
    sender.addGroup(QStringLiteral("第一组"), 2);
    const QString file = exportFile(sender, {sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"))});
    Installation receiver;
    receiver.beDepartment(12);
    receiver.addUnitInfo(QStringLiteral("本部门"));

    const BatchRun run = importWithBatch(receiver, file, QStringLiteral("yes"));
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    // Two members, matching the group of 2 added to the sender.
    EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 遴选委员会成员")), 2);
    EXPECT_EQ(receiver.db->scalar(QStringLiteral("SELECT 单位名称 FROM 遴选单位信息")).toString(),
              QStringLiteral("本部门"));
    EXPECT_TRUE(run.errors.contains(QStringLiteral("数据文件中没有遴选单位信息，本地的遴选单位信息保持不变")))
        << run.errors.toStdString();
}

// For each of two text columns, the column holds bytes that are not valid UTF-8. The file must be
// refused with status 1, the message must name the table and column, and the receiver's database
// must stay exactly as it was.
TEST(ExchangeSkippedRows, TextThatIsNotUtf8RefusesTheFile)
{
    Installation sender;
    sender.beUnit(12);
    const QString file = exportFile(sender, {sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"))});
    struct Case {
        const char* table;
        const char* column;
    };
    const Case cases[] = {{"候选人", "姓名"}, {"候选人主要学历", "专业"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        Installation receiver;
        receiver.beDepartment(12);
        // Each case damages its own copy in the receiver's folder, so one case's damage never
        // reaches the next case.
        const QString copy = receiver.folder.path(QStringLiteral("in.mdb"));
        ASSERT_TRUE(QFile::copy(file, copy));
        // Bytes cast to text keep what they are: "甲" cut after its first byte, then 0xff.
        Connection::open(copy, databasePassword())
            ->execute(QStringLiteral("UPDATE %1 SET %2 = CAST(x'e794ff41' AS TEXT)")
                          .arg(QString::fromUtf8(c.table), QString::fromUtf8(c.column)));
        // The dump is taken before the import, so any partial write shows as a difference, not
        // only an added candidate.
        const QStringList before = dumpDatabase(*receiver.db);
        const BatchRun run = importWithBatch(receiver, copy, QStringLiteral("no"));
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.errors.contains(QStringLiteral("表“%1”中“%2”的值不是有效的 UTF-8 文本")
                                            .arg(QString::fromUtf8(c.table), QString::fromUtf8(c.column))))
            << run.errors.toStdString();
        EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人")), 0);
        EXPECT_TRUE(dumpDatabase(*receiver.db) == before) << "the database changed";
    }
}
