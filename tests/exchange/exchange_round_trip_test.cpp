// Exchange files written from one real database and read into another.
#include "data/database_files.h"
#include "data/engine/statement.h"
#include "data/server_settings.h"
#include "data/settings_store.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_writer.h"
#include "exchange_fixture.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace qvr::data;
using namespace qvr::exchange;
using namespace qvr::testing;

namespace {

// Quotes, a semicolon and an SQL comment marker: the name must come back byte for byte through
// export and import.
const QString kTrickyName = QStringLiteral("O'Neil\"; DROP TABLE 候选人;--");

QStringList fileTables(Connection& file)
{
    QStringList tables;
    // Ordering by rowid of sqlite_master gives the tables in the order they were created.
    Statement names(file, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    while (names.step())
        tables << names.value(0).toString();
    return tables;
}

QStringList uuidsOf(Connection& db, const QString& table, qint64 candidateId)
{
    // The candidate table is keyed by its own ID, while every related table points back through
    // 候选人ID.
    const QString key = table == QStringLiteral("候选人") ? QStringLiteral("ID") : QStringLiteral("候选人ID");
    QStringList uuids;
    Statement rows(db, QStringLiteral("SELECT 候选人UUID FROM %1 WHERE %2 = :id ORDER BY rowid").arg(table, key));
    rows.bind({{QStringLiteral("id"), candidateId}});
    while (rows.step())
        uuids << (rows.isNull(0) ? QStringLiteral("<null>") : rows.value(0).toString());
    return uuids;
}

QStringList candidateTables()
{
    // The candidate table comes first, followed by kRelatedTables in their own order.
    QStringList tables{QStringLiteral("候选人")};
    for (const QString& table : kRelatedTables)
        tables << table;
    return tables;
}

} // namespace

TEST(ExchangeExport, HoldsTheChosenRowsInTheLocalLayoutWithFreshUuids)
{
    Installation sender;
    sender.beDepartment(12);
    sender.addUnitInfo(QStringLiteral("安徽省遴选办"));
    sender.addGroup(QStringLiteral("第一组"), 2);
    sender.addGroup(QStringLiteral("第二组"), 1);
    const qint64 plain = sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));
    const qint64 odd = sender.addCandidate(kTrickyName, QStringLiteral("120"));
    const qint64 noUuid = sender.addCandidate(QStringLiteral("丙"), QStringLiteral("130"));
    const qint64 notChosen = sender.addCandidate(QStringLiteral("丁"), QStringLiteral("140"));
    // A related row whose UUID disagrees with its candidate's keeps it; Null stays Null.
    sender.db->execute(
        QStringLiteral("UPDATE 候选人主要学历 SET 候选人UUID = '{OTHER}' WHERE 候选人ID = :id AND 序号 = 2"),
        {{QStringLiteral("id"), odd}});
    // Clears the UUID of the third candidate in the candidate table and in every related table, so
    // that candidate has none anywhere.
    for (const QString& table : candidateTables()) {
        const QString key = table == QStringLiteral("候选人") ? QStringLiteral("ID") : QStringLiteral("候选人ID");
        sender.db->execute(QStringLiteral("UPDATE %1 SET 候选人UUID = NULL WHERE %2 = :id").arg(table, key),
                           {{QStringLiteral("id"), noUuid}});
    }
    // A snapshot taken before the export; the export must leave the sender's database unchanged.
    const QStringList before = dumpDatabase(*sender.db);

    const QString path = exportFile(sender, {plain, odd, noUuid});
    EXPECT_EQ(dumpDatabase(*sender.db), before);
    const auto permissions = QFile::permissions(path);
    // The exported file must grant no read or write permission to group or others.
    EXPECT_FALSE(permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    // Exactly two entries may remain in the folder; a scratch file left by the export would raise
    // the count.
    EXPECT_EQ(QDir(sender.folder.path(QString())).entryList(QDir::Files | QDir::Hidden).size(), 2)
        << "no scratch file left";

    auto file = Connection::open(path, databasePassword());
    EXPECT_EQ(fileTables(*file), exchangeTables());
    // The file has no indexes, views or triggers, only tables.
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type <> 'table'")).toInt(), 0);
    // Each exchange table keeps the local column names, their order and their declared types, but
    // no column is a primary key in the file.
    for (const QString& table : exchangeTables()) {
        const auto& local = sender.db->tableColumns(table);
        const auto& copy = file->tableColumns(table);
        ASSERT_EQ(copy.size(), local.size()) << table.toStdString();
        for (size_t i = 0; i < copy.size(); ++i) {
            EXPECT_EQ(copy[i].name, local[i].name);
            EXPECT_EQ(copy[i].declaredType, local[i].declaredType) << table.toStdString();
            EXPECT_FALSE(copy[i].primaryKey);
        }
    }
    // Settings, unit information and committee tables are copied row for row.
    for (const QString& table : {QStringLiteral("下发系统设置"), QStringLiteral("遴选单位信息"),
                                 QStringLiteral("遴选委员会"), QStringLiteral("遴选委员会成员")})
        EXPECT_EQ(tableRows(*file, table), tableRows(*sender.db, table)) << table.toStdString();

    // Every value as the sender has it, apart from the candidate UUIDs.
    const QVariantMap chosen{{QStringLiteral("a"), plain}, {QStringLiteral("b"), odd}, {QStringLiteral("c"), noUuid}};
    // The candidate table and its related tables match the sender for the three chosen ids in
    // every column except 候选人UUID.
    for (const QString& table : candidateTables()) {
        const QString key = table == QStringLiteral("候选人") ? QStringLiteral("ID") : QStringLiteral("候选人ID");
        const QString where = QStringLiteral("WHERE %1 IN (:a, :b, :c)").arg(key);
        EXPECT_EQ(tableRows(*file, table, {QStringLiteral("候选人UUID")}),
                  tableRows(*sender.db, table, {QStringLiteral("候选人UUID")}, where, chosen))
            << table.toStdString();
    }
    EXPECT_EQ(
        file->scalar(QStringLiteral("SELECT count(*) FROM 候选人 WHERE ID = :id"), {{QStringLiteral("id"), notChosen}})
            .toInt(),
        0);
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT 姓名 FROM 候选人 WHERE ID = :id"), {{QStringLiteral("id"), odd}})
                  .toString(),
              kTrickyName);

    const QRegularExpression identity(
        QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    QStringList renewed;
    // Each chosen candidate that had a UUID gets a fresh one in braces in uppercase hex, different
    // from the sender's.
    for (const qint64 id : {plain, odd}) {
        const QString uuid = uuidsOf(*file, QStringLiteral("候选人"), id).value(0);
        EXPECT_TRUE(identity.match(uuid).hasMatch()) << uuid.toStdString();
        EXPECT_NE(uuid, sender.uuidOf(id));
        renewed << uuid;
        for (const QString& table : kRelatedTables) {
            // 候选人主要学历 holds two rows per candidate and every other related table one; for the
            // second candidate, row 2 keeps '{OTHER}' because it disagreed with its candidate's
            // UUID.
            QStringList expected(table == QStringLiteral("候选人主要学历") ? 2 : 1, uuid);
            if (id == odd && table == QStringLiteral("候选人主要学历"))
                expected[1] = QStringLiteral("{OTHER}");
            EXPECT_EQ(uuidsOf(*file, table, id), expected) << table.toStdString();
        }
    }
    // A candidate without a UUID stays without one in every table of the file; no UUID is made up
    // for it.
    for (const QString& table : candidateTables()) {
        for (const QString& uuid : uuidsOf(*file, table, noUuid))
            EXPECT_EQ(uuid, QStringLiteral("<null>")) << table.toStdString();
    }

    // A second export of the same candidate carries yet another UUID.
    const QString again = exportFile(sender, {plain}, QStringLiteral("again.mdb"));
    const QString second
        = uuidsOf(*Connection::open(again, databasePassword()), QStringLiteral("候选人"), plain).value(0);
    // Each export draws new UUIDs: the second file's UUID matches neither the first file's nor the
    // sender's.
    EXPECT_FALSE(renewed.contains(second));
    EXPECT_NE(second, sender.uuidOf(plain));
}

TEST(ExchangeExport, ANominatingUnitWritesItsSelectionTablesEmpty)
{
    Installation sender;
    sender.beUnit(12);
    sender.addUnitInfo(QStringLiteral("某大学"));
    sender.addGroup(QStringLiteral("第一组"), 2);
    const qint64 id = sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));

    auto file = Connection::open(exportFile(sender, {id}), databasePassword());
    // A unit's file holds the same tables, but in this order: settings, committee, members, unit
    // information, candidates, then the related tables.
    QStringList expected{QStringLiteral("下发系统设置"), QStringLiteral("遴选委员会"), QStringLiteral("遴选委员会成员"),
                         QStringLiteral("遴选单位信息"), QStringLiteral("候选人")};
    for (const QString& table : kRelatedTables)
        expected << table;
    EXPECT_EQ(fileTables(*file), expected);
    for (const QString& table :
         {QStringLiteral("遴选委员会"), QStringLiteral("遴选委员会成员"), QStringLiteral("遴选单位信息")}) {
        // The committee and unit tables are present with the local column count but hold no rows.
        EXPECT_EQ(file->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 0);
        EXPECT_EQ(file->tableColumns(table).size(), sender.db->tableColumns(table).size());
    }
    EXPECT_EQ(file->scalar(QStringLiteral("SELECT count(*) FROM 候选人")).toInt(), 1);
}

TEST(ExchangeExport, AFailedOrCancelledExportLeavesTheFolderAsItWas)
{
    Installation sender;
    sender.beDepartment(12);
    const qint64 live = sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));
    const qint64 deleted = sender.addCandidate(QStringLiteral("乙"), QStringLiteral("120"), QStringLiteral("是"));
    const QString existing = sender.folder.path(QStringLiteral("old.mdb"));

    enum class Target { ExistingFile, Folder, LocalDatabase };
    struct Case {
        const char* name;
        Target target;
        QList<qint64> ids;
        // The callback returns false once done reaches this value: with 5, the calls with done 0
        // to 4 go on and the call with 5 cancels.
        int cancelAfter; // tables written before the cancel; -1: never
        QString message;
    };
    // The "999999" case expects the unknown id in the message; the last two cases point the export
    // at a folder and at the open database itself.
    const Case cases[] = {
        {"cancelled before the first table", Target::ExistingFile, {live}, 0, kCancelledMessage},
        {"cancelled after the candidates", Target::ExistingFile, {live}, 5, kCancelledMessage},
        {"a deleted candidate", Target::ExistingFile, {live, deleted}, -1, QStringLiteral("已删除")},
        {"an unknown candidate", Target::ExistingFile, {live, 999999}, -1, QStringLiteral("999999")},
        {"no candidate", Target::ExistingFile, {}, -1, QStringLiteral("没有选择")},
        {"a folder as the target", Target::Folder, {live}, -1, QStringLiteral("无法向文件")},
        {"the database in use as the target", Target::LocalDatabase, {live}, -1, QStringLiteral("无法向文件")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // old.mdb is rewritten before every case, so each case checks that the earlier exchange
        // file it aimed at is still intact.
        QFile old(existing);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
        old.write("an earlier exchange file");
        old.close();
        const QDir folder(sender.folder.path(QString()));
        folder.mkpath(QStringLiteral("sub"));
        // The folder listing, hidden files included, is taken after the subfolder exists, so the
        // Folder case compares against a listing that already contains it.
        const QStringList files = folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QStringList dump = dumpDatabase(*sender.db);
        const QString target = c.target == Target::ExistingFile ? existing
            : c.target == Target::Folder                        ? sender.folder.path(QStringLiteral("sub"))
                                                                : sender.path;
        int tables = 0;
        // Records the last done count the writer reported, to check where the cancel took effect.
        const ProgressCallback progress = [&](int done, int) {
            tables = done;
            return c.cancelAfter < 0 || done < c.cancelAfter;
        };
        try {
            ExchangeWriter(*sender.db, databasePassword()).write(target, c.ids, progress);
            ADD_FAILURE() << "the export went through";
        } catch (const ExchangeError& e) {
            EXPECT_TRUE(e.message().contains(c.message)) << e.message().toStdString();
        }
        // Where a cancel was asked for after some tables, the writer must have reported exactly
        // that many before it stopped.
        if (c.cancelAfter > 0) {
            EXPECT_EQ(tables, c.cancelAfter);
        }
        // No temporary, journal or partial file may remain, the earlier file keeps its content,
        // and the sender's database is unchanged.
        EXPECT_EQ(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), files);
        ASSERT_TRUE(old.open(QIODevice::ReadOnly));
        EXPECT_EQ(old.readAll(), QByteArray("an earlier exchange file"));
        old.close();
        EXPECT_EQ(dumpDatabase(*sender.db), dump);
    }
    // The local database was never touched and stays usable; a later export goes through.
    ExchangeWriter(*sender.db, databasePassword()).write(existing, {live});
    // The later export holds just the one chosen candidate.
    EXPECT_EQ(
        Connection::open(existing, databasePassword())->scalar(QStringLiteral("SELECT count(*) FROM 候选人")).toInt(),
        1);
}

TEST(ExchangeImport, CopiesDossiersStampedWithTheImportersChannelAndDepartment)
{
    Installation sender;
    sender.beDepartment(12);
    const qint64 plain = sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"));
    const qint64 odd = sender.addCandidate(kTrickyName, QStringLiteral("120"));
    const QString file = exportFile(sender, {plain, odd});

    Installation receiver;
    receiver.beDepartment(13);
    // The receiver's own channel setting, here 3, is what the imported candidates must carry in
    // 提名渠道ID.
    receiver.setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
    // A deleted local candidate with the same number is no reason to ask; it stays beside.
    const qint64 deleted = receiver.addCandidate(QStringLiteral("甲"), QStringLiteral("110"), QStringLiteral("是"));
    const auto deletedDossier = dossier(*receiver.db, deleted);

    ExchangeReader reader(*receiver.db, databasePassword());
    reader.open(file);
    ASSERT_EQ(reader.candidates().size(), 2u);
    // The second listed entry is the candidate with the tricky name; its fields are read from the
    // file before anything is imported.
    const FileCandidate& listed = reader.candidates()[1];
    EXPECT_EQ(listed.name, kTrickyName);
    EXPECT_EQ(listed.idNumber, QStringLiteral("120"));
    EXPECT_EQ(listed.gender, QStringLiteral("男"));
    EXPECT_EQ(listed.idType, QStringLiteral("居民身份证"));
    EXPECT_EQ(listed.departmentId, 2);
    EXPECT_TRUE(listed.birthDate.isValid());
    // The file comes from department 12 and the receiver is 13, so no committee take-over is
    // offered.
    EXPECT_FALSE(reader.offersCommittee());

    Answers answers;
    // All UUIDs in the file are imported, and the answers object records every question the reader
    // asks.
    const ImportResult result = reader.import(reader.allUuids(), answers.questions());
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(answers.committeeAsked, 0);
    EXPECT_TRUE(answers.replaceAsked.isEmpty());
    EXPECT_EQ(dossier(*receiver.db, deleted), deletedDossier);

    auto exchange = Connection::open(file, databasePassword());
    for (const qint64 sent : {plain, odd}) {
        const QString number
            = sender.db
                  ->scalar(QStringLiteral("SELECT 证件号码 FROM 候选人 WHERE ID = :id"), {{QStringLiteral("id"), sent}})
                  .toString();
        // Candidates are found by their id number among live rows, since the deleted row with 110
        // remains.
        const qint64 id = receiver.liveIdOf(number);
        ASSERT_GT(id, 0);
        // The dossier matches the sender's; channel and department are then checked separately as
        // the receiver's 3 and 13.
        EXPECT_EQ(dossier(*receiver.db, id), dossier(*sender.db, sent));
        EXPECT_EQ(receiver.count(QStringLiteral("SELECT 提名渠道ID FROM 候选人 WHERE ID = :id"),
                                 {{QStringLiteral("id"), id}}),
                  3);
        EXPECT_EQ(receiver.count(QStringLiteral("SELECT 遴选部门ID FROM 候选人 WHERE ID = :id"),
                                 {{QStringLiteral("id"), id}}),
                  13);
        // The file's UUID ties the candidate to its related rows here too.
        const QString uuid = uuidsOf(*exchange, QStringLiteral("候选人"), sent).value(0);
        EXPECT_EQ(receiver.uuidOf(id), uuid);
        for (const QString& table : kRelatedTables) {
            const QStringList uuids = uuidsOf(*receiver.db, table, id);
            // Every related row of the imported candidate carries the candidate's UUID from the
            // file, and each table has at least one row.
            EXPECT_EQ(uuids, QStringList(uuids.size(), uuid));
            EXPECT_FALSE(uuids.isEmpty());
        }
    }
    // The tricky name appears exactly once.
    EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人 WHERE 姓名 = :n"),
                             {{QStringLiteral("n"), kTrickyName}}),
              1);
}

TEST(ExchangeImport, AnExistingCandidateIsReplacedWholeOnYesAndKeptOnNo)
{
    Installation sender;
    sender.beDepartment(12);
    const QString file = exportFile(sender,
                                    {sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110")),
                                     sender.addCandidate(QStringLiteral("乙"), QStringLiteral("120"))});

    // The same file is read into a fresh receiver once with a yes and once with a no to the
    // replace question.
    for (const bool replace : {true, false}) {
        SCOPED_TRACE(replace ? "Yes" : "No");
        Installation receiver;
        receiver.beDepartment(12);
        const qint64 live = receiver.addCandidate(QStringLiteral("甲（本地）"), QStringLiteral("110"));
        const qint64 deleted
            = receiver.addCandidate(QStringLiteral("甲（已删）"), QStringLiteral("110"), QStringLiteral("是"));
        const qint64 other = receiver.addCandidate(QStringLiteral("戊"), QStringLiteral("999"));
        // The UUIDs of both local rows numbered 110, so that their related rows can be checked to
        // be gone after a replacement.
        const QStringList oldUuids{receiver.uuidOf(live), receiver.uuidOf(deleted)};
        const auto liveDossier = dossier(*receiver.db, live);
        const auto otherDossier = dossier(*receiver.db, other);

        Answers answers;
        answers.replace = replace;
        const ImportResult result = importAll(receiver, file, answers);

        // One question for 甲/110, though two local rows share the number; the deleted row alone
        // would not be asked about.
        EXPECT_EQ(answers.replaceAsked, QStringList{replaceQuestion(QStringLiteral("甲"), QStringLiteral("110"))});
        // With yes, both file candidates arrive and one replacement is counted; with no, only 乙
        // arrives and one local candidate is counted as kept.
        EXPECT_EQ(result.imported, replace ? 2 : 1);
        EXPECT_EQ(result.replaced, replace ? 1 : 0);
        EXPECT_EQ(result.kept, replace ? 0 : 1);
        EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人 WHERE 证件号码 = '120'")), 1);
        EXPECT_EQ(dossier(*receiver.db, other), otherDossier);
        if (replace) {
            // Live and deleted rows with the number go, with every row of their UUIDs.
            EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人 WHERE 证件号码 = '110'")), 1);
            // The single remaining 110 row is the file's candidate, named 甲, not the local 甲（本地）.
            EXPECT_EQ(receiver.db->scalar(QStringLiteral("SELECT 姓名 FROM 候选人 WHERE 证件号码 = '110'")).toString(),
                      QStringLiteral("甲"));
            for (const QString& table : kRelatedTables) {
                EXPECT_EQ(
                    receiver.count(QStringLiteral("SELECT count(*) FROM %1 WHERE 候选人UUID IN (:a, :b)").arg(table),
                                   {{QStringLiteral("a"), oldUuids[0]}, {QStringLiteral("b"), oldUuids[1]}}),
                    0)
                    << table.toStdString();
            }
        } else {
            // With no, both local rows numbered 110 remain and the live one keeps its id and
            // dossier.
            EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人 WHERE 证件号码 = '110'")), 2);
            EXPECT_EQ(receiver.liveIdOf(QStringLiteral("110")), live);
            EXPECT_EQ(dossier(*receiver.db, live), liveDossier);
        }
    }
}

TEST(ExchangeImport, TakingOverTheCommitteeReplacesItsGroupsAndKeepsTheOthers)
{
    Installation sender;
    sender.beDepartment(12);
    sender.addUnitInfo(QStringLiteral("发送方遴选办"));
    // addGroup returns the new group's UUID, which the checks below use as the key.
    const QString first = sender.addGroup(QStringLiteral("第一组"), 2);
    const QString second = sender.addGroup(QStringLiteral("第二组"), 3);
    const QString file = exportFile(sender, {sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"))});

    for (const bool takeOver : {true, false}) {
        SCOPED_TRACE(takeOver ? "Yes" : "No");
        Installation receiver;
        receiver.beDepartment(12);
        receiver.addUnitInfo(QStringLiteral("接收方遴选办"));
        const QString own = receiver.addGroup(QStringLiteral("本地组"), 2);
        // The same group as the sender's first, as an earlier take-over left it.
        receiver.addGroup(QStringLiteral("旧第一组"), 4);
        // The second local group and its members now share the sender's first group's UUID, so
        // that taking over has to replace them, not add beside them.
        receiver.db->execute(QStringLiteral("UPDATE 遴选委员会 SET 遴选委员会UUID = :u WHERE 名称 = '旧第一组'"),
                             {{QStringLiteral("u"), first}});
        receiver.db->execute(
            QStringLiteral("UPDATE 遴选委员会成员 SET 遴选委员会UUID = :u WHERE 姓名 LIKE '旧第一组%'"),
            {{QStringLiteral("u"), first}});
        // A snapshot of unit information and committee tables, which a no must leave exactly as
        // they are.
        QStringList committee;
        for (const QString& table :
             {QStringLiteral("遴选单位信息"), QStringLiteral("遴选委员会"), QStringLiteral("遴选委员会成员")})
            committee << tableRows(*receiver.db, table);
        const QStringList ownMembers
            = tableRows(*receiver.db, QStringLiteral("遴选委员会成员"), {}, QStringLiteral("WHERE 遴选委员会UUID = :u"),
                        {{QStringLiteral("u"), own}});

        Answers answers;
        answers.committee = takeOver;
        const ImportResult result = importAll(receiver, file, answers);
        // The question is asked once whether the answer is yes or no.
        EXPECT_EQ(answers.committeeAsked, 1);
        EXPECT_EQ(result.committeeTaken, takeOver);
        EXPECT_EQ(result.imported, 1);

        if (!takeOver) {
            QStringList after;
            for (const QString& table :
                 {QStringLiteral("遴选单位信息"), QStringLiteral("遴选委员会"), QStringLiteral("遴选委员会成员")})
                after << tableRows(*receiver.db, table);
            EXPECT_EQ(after, committee);
            continue;
        }
        // With yes, unit information becomes the sender's, with the ID column left out of the
        // comparison.
        EXPECT_EQ(tableRows(*receiver.db, QStringLiteral("遴选单位信息"), {QStringLiteral("ID")}),
                  tableRows(*sender.db, QStringLiteral("遴选单位信息"), {QStringLiteral("ID")}));
        // The group that is only local keeps all its members untouched.
        EXPECT_EQ(tableRows(*receiver.db, QStringLiteral("遴选委员会成员"), {},
                            QStringLiteral("WHERE 遴选委员会UUID = :u"), {{QStringLiteral("u"), own}}),
                  ownMembers);
        for (const QString& uuid : {first, second}) {
            const QVariantMap key{{QStringLiteral("u"), uuid}};
            const QString where = QStringLiteral("WHERE 遴选委员会UUID = :u");
            EXPECT_EQ(tableRows(*receiver.db, QStringLiteral("遴选委员会"), {QStringLiteral("ID")}, where, key),
                      tableRows(*sender.db, QStringLiteral("遴选委员会"), {QStringLiteral("ID")}, where, key));
            // Member IDs and their group ID are local numbers, so they are left out; the query
            // below checks that each member points to its group's ID in the receiver.
            const QStringList leaveOut{QStringLiteral("ID"), QStringLiteral("遴选委员会ID")};
            EXPECT_EQ(tableRows(*receiver.db, QStringLiteral("遴选委员会成员"), leaveOut, where, key),
                      tableRows(*sender.db, QStringLiteral("遴选委员会成员"), leaveOut, where, key));
            // Members hang off the group's local ID.
            EXPECT_EQ(
                receiver.count(QStringLiteral("SELECT count(*) FROM 遴选委员会成员 WHERE 遴选委员会UUID = :u AND "
                                              "遴选委员会ID <> (SELECT ID FROM 遴选委员会 WHERE 遴选委员会UUID = :u)"),
                               key),
                0);
        }
        // The local group stays and the sender's two groups come in, the shared UUID replacing the
        // old group: 1 + 2 = 3.
        EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 遴选委员会")), 3);
    }
}

TEST(ExchangeImport, TheCommitteeQuestionIsForADepartmentReadingItsOwnDepartmentsFile)
{
    struct Case {
        const char* name;
        bool senderIsUnit;
        int receiverDepartment;
        // Settings are text, so the channel and the unit flag are given as the strings that
        // setSetting stores.
        QString receiverChannel;
        QString receiverIsUnit;
        bool asked;
    };
    // Only the first case asks: the sender is a department, the receiver has the same department,
    // is not a unit and is on channel 2.
    const Case cases[] = {
        {"same department", false, 12, QStringLiteral("2"), QStringLiteral("0"), true},
        // A unit's file holds no committee or contact rows: nothing to take over, no question.
        {"a nominating unit of the same department", true, 12, QStringLiteral("2"), QStringLiteral("0"), false},
        {"another department", false, 13, QStringLiteral("2"), QStringLiteral("0"), false},
        {"the receiver is a nominating unit", false, 12, QStringLiteral("2"), QStringLiteral("1"), false},
        {"the receiver is on the academicians' channel", false, 12, QStringLiteral("1"), QStringLiteral("0"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Installation sender;
        if (c.senderIsUnit)
            sender.beUnit(12);
        else
            sender.beDepartment(12);
        sender.addUnitInfo(QStringLiteral("发送方"));
        sender.addGroup(QStringLiteral("第一组"), 1);
        const QString file = exportFile(sender, {sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"))});

        Installation receiver;
        receiver.beDepartment(c.receiverDepartment);
        receiver.setSetting(QStringLiteral("遴选部门类别ID"), c.receiverChannel);
        receiver.setSetting(QStringLiteral("是否提名单位"), c.receiverIsUnit);
        receiver.addUnitInfo(QStringLiteral("接收方"));
        const QString own = receiver.addGroup(QStringLiteral("本地组"), 2);
        const QStringList committee = tableRows(*receiver.db, QStringLiteral("遴选委员会"))
            + tableRows(*receiver.db, QStringLiteral("遴选委员会成员"));

        Answers answers;
        answers.committee = true;
        importAll(receiver, file, answers);
        EXPECT_EQ(answers.committeeAsked, c.asked ? 1 : 0);
        // Without the question, a yes in the answers changes nothing: the receiver's unit
        // information, groups and members stay as they were.
        if (!c.asked) {
            EXPECT_EQ(receiver.db->scalar(QStringLiteral("SELECT 单位名称 FROM 遴选单位信息")).toString(),
                      QStringLiteral("接收方"));
            EXPECT_EQ(tableRows(*receiver.db, QStringLiteral("遴选委员会"))
                          + tableRows(*receiver.db, QStringLiteral("遴选委员会成员")),
                      committee);
        }
        // The candidate arrives in every case, whether or not the question was asked.
        EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人 WHERE 证件号码 = '110'")), 1);
    }
}

TEST(ExchangeImport, OnlyTheChosenCandidatesWithAUuidAreCopied)
{
    Installation sender;
    sender.beDepartment(12);
    const QString file = exportFile(sender,
                                    {sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110")),
                                     sender.addCandidate(QStringLiteral("乙"), QStringLiteral("120")),
                                     sender.addCandidate(QStringLiteral("丙"), QStringLiteral("130")),
                                     sender.addCandidate(QStringLiteral("丁"), QStringLiteral("140"))});
    {
        auto exchange = Connection::open(file, databasePassword());
        // One candidate gets an empty UUID and another Null; the file is closed at the end of the
        // block, before the reader opens it.
        exchange->execute(QStringLiteral("UPDATE 候选人 SET 候选人UUID = '' WHERE 证件号码 = '120'"));
        exchange->execute(QStringLiteral("UPDATE 候选人 SET 候选人UUID = NULL WHERE 证件号码 = '130'"));
    }
    Installation receiver;
    receiver.beDepartment(12);
    const int before = receiver.count(QStringLiteral("SELECT count(*) FROM 候选人主要学历"));

    ExchangeReader reader(*receiver.db, databasePassword());
    reader.open(file);
    QStringList chosen;
    // Every candidate but 140 is chosen, including the two without a usable UUID.
    for (const FileCandidate& c : reader.candidates()) {
        if (c.idNumber != QStringLiteral("140"))
            chosen << c.uuid;
    }
    Answers answers;
    const ImportResult result = reader.import(chosen, answers.questions());
    // Of three chosen, only 110 is imported; the empty and the Null UUID are both counted as
    // without a UUID.
    EXPECT_EQ(result.imported, 1);
    EXPECT_EQ(result.withoutUuid, 2);
    EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人 WHERE 证件号码 <> '110'")), 0);
    // Two rows are added, because 候选人主要学历 holds two rows per candidate.
    EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人主要学历")), before + 2);
}

TEST(ExchangeImport, ADepartmentWithoutGroupsPutsImportedCandidatesInItsWholeCommittee)
{
    Installation unit;
    unit.beUnit(12);
    const QString unitFile = exportFile(unit, {unit.addCandidate(QStringLiteral("甲"), QStringLiteral("110"))});
    Installation otherDepartment;
    otherDepartment.beDepartment(12);
    otherDepartment.addGroup(QStringLiteral("外地组"), 1);
    const qint64 grouped = otherDepartment.addCandidate(QStringLiteral("乙"), QStringLiteral("120"));
    // The candidate is placed in the other department's group, so the file names a group the
    // receiver does not have.
    otherDepartment.db->execute(
        QStringLiteral("UPDATE 候选人 SET 遴选委员会UUID = "
                       "(SELECT 遴选委员会UUID FROM 遴选委员会 WHERE 名称 = '外地组') WHERE ID = :id"),
        {{QStringLiteral("id"), grouped}});
    const QString groupedFile = exportFile(otherDepartment, {grouped}, QStringLiteral("grouped.mdb"));

    Installation department;
    department.beDepartment(12);
    // The receiver is set not to use groups, so every import should land in its whole committee.
    department.setSetting(QStringLiteral("是否分组"), QStringLiteral("0"));
    Answers answers;
    importAll(department, unitFile, answers);
    // The second file comes from the same department with a group, so the committee question comes
    // up; the no keeps 外地组 out.
    answers.committee = false;
    importAll(department, groupedFile, answers);

    const QString whole
        = department.db->scalar(QStringLiteral("SELECT 遴选委员会UUID FROM 遴选委员会 WHERE 名称 = '不分组'"))
              .toString();
    // Importing created a committee named 不分组 for the department's whole committee.
    ASSERT_FALSE(whole.isEmpty()) << "the department's whole committee was not made";
    // Both candidates point to it, including 120, which the file placed in 外地组.
    for (const char* number : {"110", "120"})
        EXPECT_EQ(department.db
                      ->scalar(QStringLiteral("SELECT 遴选委员会UUID FROM 候选人 WHERE 证件号码 = :n"),
                               {{QStringLiteral("n"), QString::fromUtf8(number)}})
                      .toString(),
                  whole)
            << number;

    // With groups, an imported candidate keeps what the file says.
    Installation grouping;
    grouping.beDepartment(12);
    grouping.setSetting(QStringLiteral("是否分组"), QStringLiteral("1"));
    importAll(grouping, unitFile, answers);
    const QString sql = QStringLiteral("SELECT 遴选委员会UUID FROM 候选人 WHERE 证件号码 = '110'");
    // With groups turned on, the imported candidate's committee UUID is the same as in the unit's
    // database, carried through the file.
    EXPECT_EQ(grouping.db->scalar(sql), unit.db->scalar(sql));
}

TEST(ExchangeExport, LeavesTheServerSettingsInTheDatabase)
{
    Installation sender;
    sender.beUnit(12);
    // Address, credential ("qvr-" followed by 43 letters) and certificate path are stored in the
    // sender's database before exporting.
    storeServerSettings(*sender.db, {QStringLiteral("https://127.0.0.1:8443"),
                                     QStringLiteral("qvr-") + QString(43, QLatin1Char('A')),
                                     QStringLiteral("/tmp/ca.pem")});
    const QString file = exportFile(sender, {sender.addCandidate(QStringLiteral("甲"), QStringLiteral("110"))});
    auto written = Connection::open(file, databasePassword());
    // None of the three server settings is written into the exchange file; all read back empty.
    EXPECT_EQ(readServerSettings(*written).address, QString());
    EXPECT_EQ(readServerSettings(*written).credential, QString()) << "the credential would travel to the server";
    EXPECT_EQ(readServerSettings(*written).trustedCertificate, QString());
    // The rest of the settings travel as before.
    EXPECT_EQ(readSetting(*written, QStringLiteral("遴选部门ID")), QStringLiteral("12"));
    // The export leaves the server settings in the sender's own database.
    EXPECT_EQ(readServerSettings(*sender.db).address, QStringLiteral("https://127.0.0.1:8443"));
}
