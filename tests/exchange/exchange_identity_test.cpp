// A candidate's identity (候选人UUID and 证件号码) through imports and replacements: no
// dossier is lost to another candidate, and no person comes in twice.
#include "data/database_files.h"
#include "data/engine/statement.h"
#include "exchange/candidate_identity.h"
#include "exchange/exchange_reader.h"
#include "exchange_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace qvr::data;
using namespace qvr::exchange;
using namespace qvr::testing;

namespace {

// Rows of the related tables that belong to the candidate by ID.
int ownRows(Installation& at, qint64 candidateId)
{
    // Counts rows linked by 候选人ID across all related tables, whatever UUID they carry.
    int rows = 0;
    for (const QString& table : kRelatedTables)
        rows += at.count(QStringLiteral("SELECT count(*) FROM %1 WHERE 候选人ID = :id").arg(table),
                         {{QStringLiteral("id"), candidateId}});
    return rows;
}

} // namespace

// After a user changes a candidate's number, a re-import brings that person in again with a
// renewed UUID. A later replace then hits only the new copy, never the corrected candidate's rows.
TEST(ExchangeIdentity, AReplaceTakesOnlyTheReplacedCandidatesOwnRows)
{
    Installation sender;
    sender.beUnit(12);
    // The file is written by a nominating unit and holds 甲 (110) and 乙 (120).
    const QString file = exportFile(sender,
                                    {sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110")),
                                     sender.addCandidate(QStringLiteral("乙"), QStringLiteral("120"))});
    Installation receiver;
    receiver.beDepartment(12);
    // Both answers are left false, so matches are kept.
    Answers keep;
    importAll(receiver, file, keep);
    // The user corrects 甲's number; the same file read again brings 甲 in a second time.
    const qint64 corrected = receiver.liveIdOf(QStringLiteral("110"));
    receiver.db->execute(QStringLiteral("UPDATE 候选人 SET 证件号码 = '111' WHERE ID = :id"),
                         {{QStringLiteral("id"), corrected}});
    const auto correctedDossier = dossier(*receiver.db, corrected);
    const int correctedRows = ownRows(receiver, corrected);
    ASSERT_GT(correctedRows, 0);

    // 甲 comes in as new and gets a renewed UUID; 乙 matches 120 and is kept.
    const ImportResult again = importAll(receiver, file, keep);
    EXPECT_EQ(again.imported, 1);
    EXPECT_EQ(again.renewedUuids, 1);
    const qint64 second = receiver.liveIdOf(QStringLiteral("110"));
    EXPECT_NE(receiver.uuidOf(second), receiver.uuidOf(corrected)) << "two local candidates share an identity";

    // Now the file's 甲 matches the second 110 by number. The file's UUID still equals the
    // corrected candidate's, so a replace that looked up by UUID would take the wrong rows.
    Answers replace;
    replace.replace = true;
    importAll(receiver, file, replace);
    EXPECT_EQ(ownRows(receiver, corrected), correctedRows);
    EXPECT_EQ(dossier(*receiver.db, corrected), correctedDossier);
    EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人 WHERE 证件号码 = '110' AND 是否删除 = '否'")),
              1);
    // count(DISTINCT) skips nulls while count(*) does not, so a 0 here means every candidate has a
    // UUID and no two share one.
    EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(DISTINCT 候选人UUID) - count(*) FROM 候选人")), 0);
}

TEST(ExchangeIdentity, AnIdentityHeldByAnotherLocalCandidateIsRenewedWithItsRows)
{
    Installation sender;
    sender.beUnit(12);
    const qint64 sent = sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));
    const QString file = exportFile(sender, {sent});
    // The UUID the file's only candidate carries.
    const QString fileUuid = Connection::open(file, databasePassword())
                                 ->scalar(QStringLiteral("SELECT 候选人UUID FROM 候选人"))
                                 .toString();

    // A local candidate of another department happens to carry the same identity.
    Installation receiver;
    receiver.beDepartment(12);
    const qint64 local = receiver.addCandidate(QStringLiteral("丙"), QStringLiteral("330"));
    // The local 丙 and all its related rows take the file's UUID, so the clash involves a whole
    // dossier, not just one row.
    receiver.db->execute(QStringLiteral("UPDATE 候选人 SET 候选人UUID = :u WHERE ID = :id"),
                         {{QStringLiteral("u"), fileUuid}, {QStringLiteral("id"), local}});
    for (const QString& table : kRelatedTables)
        receiver.db->execute(QStringLiteral("UPDATE %1 SET 候选人UUID = :u WHERE 候选人ID = :id").arg(table),
                             {{QStringLiteral("u"), fileUuid}, {QStringLiteral("id"), local}});
    const auto localDossier = dossier(*receiver.db, local);

    // Without replace, 110 has no local match and comes in as new. In the second round it matches,
    // by number, the copy from the first round and replaces it, and the UUID clash with 丙 must be
    // handled again.
    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replacing" : "new");
        Answers answers;
        answers.replace = replace;
        const ImportResult result = importAll(receiver, file, answers);
        EXPECT_EQ(result.imported, 1);
        EXPECT_EQ(result.renewedUuids, 1);
        const qint64 imported = receiver.liveIdOf(QStringLiteral("110"));
        const QString renewed = receiver.uuidOf(imported);
        EXPECT_NE(renewed, fileUuid);
        // IS NOT also catches null, so every related row of the imported candidate must carry its
        // renewed UUID.
        for (const QString& table : kRelatedTables)
            EXPECT_EQ(
                receiver.count(
                    QStringLiteral("SELECT count(*) FROM %1 WHERE 候选人ID = :id AND 候选人UUID IS NOT :u").arg(table),
                    {{QStringLiteral("id"), imported}, {QStringLiteral("u"), renewed}}),
                0)
                << table.toStdString() << ": the rows follow their candidate's new identity";
        // 丙 keeps both its dossier and the file's UUID; only the incoming candidate is renewed.
        EXPECT_EQ(dossier(*receiver.db, local), localDossier);
        EXPECT_EQ(receiver.uuidOf(local), fileUuid);
    }
}

TEST(ExchangeIdentity, SharedIdentitiesAreRepairedOnceWithTheRowsOfEachCandidate)
{
    Installation db;
    // Three candidates, after which 乙 and 丙 and all their related rows take 甲's UUID.
    const qint64 first = db.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));
    const qint64 second = db.addCandidate(QStringLiteral("乙"), QStringLiteral("120"));
    const qint64 third = db.addCandidate(QStringLiteral("丙"), QStringLiteral("130"));
    const QString shared = db.uuidOf(first);
    for (const qint64 id : {second, third}) {
        db.db->execute(QStringLiteral("UPDATE 候选人 SET 候选人UUID = :u WHERE ID = :id"),
                       {{QStringLiteral("u"), shared}, {QStringLiteral("id"), id}});
        for (const QString& table : kRelatedTables)
            db.db->execute(QStringLiteral("UPDATE %1 SET 候选人UUID = :u WHERE 候选人ID = :id").arg(table),
                           {{QStringLiteral("u"), shared}, {QStringLiteral("id"), id}});
    }
    const auto firstDossier = dossier(*db.db, first);

    // Two candidates get a new UUID, and 甲 keeps the shared one.
    EXPECT_EQ(repairSharedCandidateUuids(*db.db), 2);
    EXPECT_EQ(db.uuidOf(first), shared);
    EXPECT_EQ(dossier(*db.db, first), firstDossier);
    EXPECT_EQ(db.count(QStringLiteral("SELECT count(DISTINCT 候选人UUID) FROM 候选人")), 3);
    // Joining each related row to its candidate by ID checks that the row carries that candidate's
    // current UUID; IS NOT also catches null.
    for (const qint64 id : {first, second, third})
        for (const QString& table : kRelatedTables)
            EXPECT_EQ(db.count(QStringLiteral("SELECT count(*) FROM %1 r JOIN 候选人 c ON c.ID = r.候选人ID "
                                              "WHERE r.候选人ID = :id AND r.候选人UUID IS NOT c.候选人UUID")
                                   .arg(table),
                               {{QStringLiteral("id"), id}}),
                      0)
                << table.toStdString();
    // Once repaired, a second run finds nothing, so the repair is reported only once.
    EXPECT_EQ(repairSharedCandidateUuids(*db.db), 0) << "said once";
}

TEST(ExchangeIdentity, NumbersCompareTrimmedAndCaseBlindAndAreStoredNormalised)
{
    Installation sender;
    sender.beUnit(12);
    // The file's number has blanks around it and a lower-case x.
    const QString file
        = exportFile(sender, {sender.addCandidate(QStringLiteral("甲"), QStringLiteral(" 11010519491231002x "))});

    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "replacing" : "keeping");
        Installation receiver;
        receiver.beDepartment(12);
        // The local row stores the same number trimmed and upper-case, so both name the same
        // person.
        const qint64 local = receiver.addCandidate(QStringLiteral("甲（本地）"), QStringLiteral("11010519491231002X"));
        Answers answers;
        answers.replace = replace;
        const ImportResult result = importAll(receiver, file, answers);
        // Exactly one replace question shows that the two numbers matched.
        EXPECT_EQ(answers.replaceAsked.size(), 1) << "the same person";
        EXPECT_EQ(result.kept, replace ? 0 : 1);
        EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人 WHERE 是否删除 = '否'")), 1);
        // After replacing, the stored number is the trimmed, upper-case form, not the file's
        // spelling.
        if (replace)
            EXPECT_EQ(receiver.db->scalar(QStringLiteral("SELECT 证件号码 FROM 候选人")).toString(),
                      QStringLiteral("11010519491231002X"));
        else
            EXPECT_EQ(receiver.liveIdOf(QStringLiteral("11010519491231002X")), local);
    }
}

TEST(ExchangeIdentity, TheSummaryCountsLiveCandidatesAndNamesWhatWasSkipped)
{
    Installation sender;
    sender.beUnit(12);
    const QString file = exportFile(sender,
                                    {sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110")),
                                     sender.addCandidate(QStringLiteral("乙"), QStringLiteral("120")),
                                     sender.addCandidate(QStringLiteral("丙"), QStringLiteral("130"))});
    // On the file, 乙 is marked deleted and 丙 loses its UUID; the connection is closed before the
    // reader opens the file.
    auto onFile = Connection::open(file, databasePassword());
    onFile->execute(QStringLiteral("UPDATE 候选人 SET 是否删除 = '是' WHERE 证件号码 = '120'"));
    onFile->execute(QStringLiteral("UPDATE 候选人 SET 候选人UUID = NULL WHERE 证件号码 = '130'"));
    onFile.reset();

    Installation receiver;
    receiver.beDepartment(12);
    // A live local 乙 with the same number as the deleted 乙 in the file.
    receiver.addCandidate(QStringLiteral("乙（本地）"), QStringLiteral("120"));
    Answers answers;
    answers.replace = true;
    const ImportResult result = importAll(receiver, file, answers);
    // The deleted file candidate is skipped before any match, so even with replace set, no
    // question is asked.
    EXPECT_TRUE(answers.replaceAsked.isEmpty()) << "a deleted candidate never replaces a live one";
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(result.notLive, 1);
    EXPECT_EQ(result.withoutUuid, 1);
    EXPECT_EQ(receiver.liveIdOf(QStringLiteral("120")) > 0, true);
    const QStringList summary = importSummary(QStringLiteral("f.mdb"), result).split(QLatin1Char('\n'));
    // Only the first five lines are compared: the header, the new, replaced and kept counts, and
    // the reasons for skipping.
    EXPECT_EQ(summary.mid(0, 5).join(QLatin1Char('\n')),
              QStringLiteral("已导入 f.mdb 中的 1 名候选人：\n新增 1 名\n替换现有 0 名\n保留现有 0 名\n"
                             "跳过 2 名：1 名没有候选人UUID，1 名在数据文件中已标记删除"));
    // The rows of the candidate without UUID still carry the old one: they belong to nobody.
    EXPECT_TRUE(summary.value(5).startsWith(QStringLiteral("另有 14 行记录未导入：")))
        << summary.value(5).toStdString();
}

TEST(ExchangeIdentity, ABlankNumberIdentifiesNobody)
{
    Installation sender;
    sender.beUnit(12);
    // A number of blanks only; after trimming it is empty and must match nobody.
    const QString file = exportFile(sender, {sender.addCandidate(QStringLiteral("甲"), QStringLiteral("  "))});

    Installation receiver;
    receiver.beDepartment(12);
    // Locals with an empty, a blank and a deleted empty number; 乙's is then set to null, so each
    // blank form is present.
    receiver.addCandidate(QStringLiteral("乙"), QString());
    receiver.addCandidate(QStringLiteral("丙"), QStringLiteral(" "));
    receiver.addCandidate(QStringLiteral("丁"), QString(), QStringLiteral("是"));
    receiver.db->execute(QStringLiteral("UPDATE 候选人 SET 证件号码 = NULL WHERE 姓名 = '乙'"));
    // The import runs through the batch tool with replace yes and committee no, and its summary is
    // read from standard error.
    const BatchRun run
        = runBatch({QStringLiteral("import"), QStringLiteral("--db"), receiver.path, file, QStringLiteral("--replace"),
                    QStringLiteral("yes"), QStringLiteral("--committee"), QStringLiteral("no")});
    ASSERT_EQ(run.status, 0) << run.errors.toStdString();
    // No 'already exists' message, so the blank numbers were never taken for the same person.
    EXPECT_FALSE(run.errors.contains(QStringLiteral("已存在"))) << run.errors.toStdString();
    EXPECT_TRUE(run.errors.contains(QStringLiteral("新增 1 名\n替换现有 0 名"))) << run.errors.toStdString();
    // Three locals plus the new 甲: nothing was replaced or merged.
    EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人")), 4);
    for (const char* name : {"甲", "乙", "丙", "丁"})
        EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人 WHERE 姓名 = :n"),
                                 {{QStringLiteral("n"), QString::fromUtf8(name)}}),
                  1)
            << name;
}

TEST(ExchangeIdentity, EachOfManyReplacedCandidatesGetsItsOwnDossierAndNoneOfTheOldRows)
{
    Installation sender;
    // The file lists the candidates as 130, 110, 120, so sent[i] belongs to numbers[i].
    sender.beDepartment(12);
    const QStringList numbers{QStringLiteral("130"), QStringLiteral("110"), QStringLiteral("120")};
    QList<qint64> sent;
    for (const QString& number : numbers)
        sent << sender.addCandidate(QStringLiteral("新") + number, number);
    // Dossiers of different shapes: one without papers, one with a single education row.
    sender.db->execute(QStringLiteral("DELETE FROM 候选人论文专著 WHERE 候选人ID = :id"),
                       {{QStringLiteral("id"), sent[2]}});
    sender.db->execute(QStringLiteral("DELETE FROM 候选人主要学历 WHERE 候选人ID = :id AND 序号 = 2"),
                       {{QStringLiteral("id"), sent[0]}});
    const QString file = exportFile(sender, sent);

    Installation receiver;
    // Another department, whose stamp dossier leaves out, so dossiers from both databases compare
    // equal.
    receiver.beDepartment(13);
    // Local candidates in another order than the file's, one number also held by a deleted row.
    for (const QString& number : {QStringLiteral("110"), QStringLiteral("120"), QStringLiteral("130")})
        receiver.addCandidate(QStringLiteral("旧") + number, number);
    // A deleted 120 beside the live one; only the live one may be replaced.
    receiver.addCandidate(QStringLiteral("旧120（已删）"), QStringLiteral("120"), QStringLiteral("是"));
    // 戊 matches nothing in the file and must stay as it was.
    const qint64 other = receiver.addCandidate(QStringLiteral("戊"), QStringLiteral("999"));
    const auto otherDossier = dossier(*receiver.db, other);

    Answers replace;
    replace.replace = true;
    const ImportResult result = importAll(receiver, file, replace);
    EXPECT_EQ(result.replaced, 3);
    for (int i = 0; i < numbers.size(); ++i) {
        SCOPED_TRACE(numbers[i].toStdString());
        // For each number, the live local candidate must hold exactly the dossier the sender wrote
        // for that number, rows of other shapes included.
        EXPECT_EQ(dossier(*receiver.db, receiver.liveIdOf(numbers[i])), dossier(*sender.db, sent[i]));
    }
    EXPECT_EQ(dossier(*receiver.db, other), otherDossier);
    // Five local rows before the import and four after.
    EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人")), 4);
    // No related row may point to a candidate ID that no longer exists.
    for (const QString& table : kRelatedTables)
        EXPECT_EQ(
            receiver.count(
                QStringLiteral("SELECT count(*) FROM %1 WHERE 候选人ID NOT IN (SELECT ID FROM 候选人)").arg(table)),
            0)
            << table.toStdString() << ": rows of a replaced candidate are left";
}
