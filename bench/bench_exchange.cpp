// Measures the exchange writer and reader against the bare SQLCipher calls doing the same
// copies, in the same run, for N full dossiers (every related table at its row limit, a
// 300 KB photo and a 200 KB document each):
//   export: N candidates into a new exchange file (ours: ExchangeWriter; bare: ATTACH and
//           CREATE TABLE ... AS SELECT for the eighteen tables);
//   import: that file into a database without candidates (ours: ExchangeReader; bare:
//           ATTACH and INSERT ... SELECT with the stamped columns and the re-linked candidate
//           IDs), and ours against sqlcipher_export() of the file into a new encrypted file,
//           the least any import of its pages can cost;
//   replace: the file into a database that already holds the same N candidates, all of
//           them replaced (ours against its bare work, the same DELETEs and INSERTs, and
//           against our import into the database without candidates), without and with the
//           dated backup that the batch tool and the read-data page take first.
// Each phase runs in a forked child, which reports its time and its peak memory (VmHWM).
// Usage: bench_exchange [N ...]   (default 250 500 1000)
#define SQLITE_HAS_CODEC 1
#include "bench_support.h"
#include "core/identity_text.h"
#include "data/backup.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/transaction.h"
#include "data/live_candidates.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_writer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlcipher/sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qvr;
using namespace qvr::bench;
using data::Connection;

namespace {

struct Measure {
    double ms = 0;
    double cpuMs = 0; // user and system time: what a busy machine changes least
    long peakKb = 0;
};

double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval& t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

long peakKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// Runs the work in a child process, so that its peak memory is its own.
template <typename Work> Measure inChild(Work&& work)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        qFatal("pipe failed");
    const pid_t pid = fork();
    if (pid < 0)
        qFatal("fork failed");
    if (pid == 0) {
        close(pipeEnds[0]);
        Measure measure;
        const double cpuBefore = cpuMs();
        measure.ms = timeMs(work);
        measure.cpuMs = cpuMs() - cpuBefore;
        measure.peakKb = peakKb();
        if (write(pipeEnds[1], &measure, sizeof measure) != ssize_t(sizeof measure))
            _exit(1);
        _exit(0);
    }
    close(pipeEnds[1]);
    Measure measure;
    const bool read_ok = read(pipeEnds[0], &measure, sizeof measure) == ssize_t(sizeof measure);
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!read_ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        qFatal("a measured child failed");
    return measure;
}

sqlite3* openBare(const QString& path, int flags = SQLITE_OPEN_READWRITE)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, flags, nullptr) != SQLITE_OK)
        qFatal("open failed");
    const QByteArray key = data::databasePassword().toUtf8();
    sqlite3_key(db, key.constData(), int(key.size()));
    return db;
}

void attachBare(sqlite3* db, const QString& path)
{
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "ATTACH DATABASE ? AS f KEY ?", -1, &stmt, nullptr);
    const QByteArray file = path.toUtf8();
    const QByteArray key = data::databasePassword().toUtf8();
    sqlite3_bind_text(stmt, 1, file.constData(), int(file.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(stmt, 2, key.constData(), int(key.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(stmt) != SQLITE_DONE)
        qFatal("attach failed: %s", sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
}

QStringList columnsOf(Connection& db, const QString& table)
{
    QStringList names;
    for (const data::TableColumn& column : db.tableColumns(table))
        names << column.name;
    return names;
}

QStringList candidateTables()
{
    QStringList tables{exchange::kCandidateTable};
    for (const QString& table : exchange::kRelatedTables)
        tables << table;
    return tables;
}

// ---- export --------------------------------------------------------------------------

Measure exportOurs(const QString& database, const QString& file)
{
    return inChild([&] {
        auto db = Connection::open(database, data::databasePassword());
        const QList<qint64> ids = data::liveCandidateIds(*db);
        exchange::ExchangeWriter(*db, data::databasePassword()).write(file, ids);
    });
}

Measure exportBare(const QString& database, const QString& file)
{
    return inChild([&] {
        sqlite3* created = openBare(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        execBare(created, "PRAGMA user_version = 1");
        sqlite3_close(created);
        sqlite3* db = openBare(database);
        attachBare(db, file);
        execBare(db, "BEGIN");
        const QString ids = QStringLiteral("(SELECT ID FROM main.候选人 WHERE 是否删除 = '否')");
        for (const QString& table : exchange::exchangeTables()) {
            QString where;
            if (table == exchange::kCandidateTable)
                where = QStringLiteral(" WHERE ID IN ") + ids;
            else if (table.startsWith(exchange::kCandidateTable))
                where = QStringLiteral(" WHERE 候选人ID IN ") + ids;
            execBare(db, QStringLiteral("CREATE TABLE f.%1 AS SELECT * FROM main.%1%2").arg(table, where).toUtf8());
        }
        execBare(db, "COMMIT");
        execBare(db, "DETACH DATABASE f");
        sqlite3_close(db);
    });
}

// ---- import --------------------------------------------------------------------------

// Imports the whole file; `replacing`: every candidate replaces a local one. With `backup`,
// the dated backup comes first, as the batch tool and the read-data page take it; its own
// time goes into `backupMs`.
Measure importOurs(const QString& database, const QString& file, bool replacing, bool backup = false,
                   double* backupMs = nullptr)
{
    int report[2];
    if (pipe(report) != 0)
        qFatal("pipe failed");
    const Measure measure = inChild([&] {
        close(report[0]);
        auto db = Connection::open(database, data::databasePassword());
        double backupTime = 0;
        if (backup)
            backupTime = timeMs([&] { data::writeDatedBackup(*db, data::databasePassword()); });
        if (write(report[1], &backupTime, sizeof backupTime) != ssize_t(sizeof backupTime))
            qFatal("cannot report the backup's time");
        exchange::ExchangeReader reader(*db, data::databasePassword());
        reader.open(file);
        exchange::ImportQuestions questions;
        questions.replaceCandidate = [](const exchange::FileCandidate&) { return true; };
        const exchange::ImportResult result = reader.import(reader.allUuids(), questions);
        if (result.imported != int(reader.candidates().size()) || result.replaced != (replacing ? result.imported : 0))
            qFatal("the import did not take every candidate as it should");
    });
    close(report[1]);
    double backupTime = 0;
    if (read(report[0], &backupTime, sizeof backupTime) != ssize_t(sizeof backupTime))
        qFatal("no backup time reported");
    close(report[0]);
    if (backupMs)
        *backupMs = backupTime;
    return measure;
}

Measure importBare(const QString& database, const QString& file, const QMap<QString, QStringList>& columns,
                   bool replacing)
{
    return inChild([&] {
        sqlite3* db = openBare(database);
        attachBare(db, file);
        execBare(db, "BEGIN");
        const QString numbers = QStringLiteral("(SELECT 证件号码 FROM f.候选人)");
        for (const QString& table : exchange::kRelatedTables) {
            if (!replacing)
                break;
            execBare(db,
                     QStringLiteral("DELETE FROM main.%1 WHERE 候选人UUID IN (SELECT 候选人UUID FROM main.候选人 "
                                    "WHERE 证件号码 IN %2)")
                         .arg(table, numbers)
                         .toUtf8());
        }
        if (replacing)
            execBare(db, QStringLiteral("DELETE FROM main.候选人 WHERE 证件号码 IN %1").arg(numbers).toUtf8());
        for (const QString& table : candidateTables()) {
            QStringList targets;
            QStringList sources;
            for (const QString& column : columns.value(table)) {
                if (column == QStringLiteral("ID"))
                    continue;
                targets << column;
                if (table == exchange::kCandidateTable && column == QStringLiteral("提名渠道ID"))
                    sources << QStringLiteral("2");
                else if (table == exchange::kCandidateTable && column == QStringLiteral("遴选部门ID"))
                    sources << QStringLiteral("12");
                else if (column == QStringLiteral("候选人ID"))
                    sources << QStringLiteral("(SELECT c.ID FROM main.候选人 c WHERE c.候选人UUID = r.候选人UUID)");
                else
                    sources << QStringLiteral("r.") + column;
            }
            execBare(db,
                     QStringLiteral("INSERT INTO main.%1 (%2) SELECT %3 FROM f.%1 r")
                         .arg(table, targets.join(QLatin1Char(',')), sources.join(QLatin1Char(',')))
                         .toUtf8());
        }
        execBare(db, "COMMIT");
        execBare(db, "DETACH DATABASE f");
        sqlite3_close(db);
    });
}

// The whole file decrypted and written into a new encrypted database: every page of it read
// and encrypted again, what an import of all its rows cannot do with less.
Measure exportWholeFile(const QString& file, const QString& target)
{
    return inChild([&] {
        // The attached file is created under the flags of the main one.
        sqlite3* db = openBare(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        attachBare(db, target);
        execBare(db, "SELECT sqlcipher_export('f')");
        execBare(db, "DETACH DATABASE f");
        sqlite3_close(db);
    });
}

void expectCandidates(const QString& database, int n)
{
    auto db = Connection::open(database, data::databasePassword());
    if (db->scalar(QStringLiteral("SELECT count(*) FROM 候选人")).toInt() != n)
        qFatal("the import did not leave %d candidates", n);
}

void copyFile(const QString& from, const QString& to)
{
    QFile::remove(to);
    if (!QFile::copy(from, to))
        qFatal("cannot copy a database");
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        sizes << atoi(argv[i]);
    if (sizes.isEmpty())
        sizes = {250, 500, 1000};
    std::sort(sizes.begin(), sizes.end());

    QTemporaryDir folder;
    const QString sender = copyDeliveredDatabase(folder, QStringLiteral(QVR_DELIVERED_DB));
    const QString empty = folder.filePath(QStringLiteral("empty.mdb"));
    const QString oursFile = folder.filePath(QStringLiteral("ours.mdb"));
    const QString bareFile = folder.filePath(QStringLiteral("bare.mdb"));
    const QString wholeFile = folder.filePath(QStringLiteral("whole.mdb"));
    const QString oursReceiver = folder.filePath(QStringLiteral("receiver-ours.mdb"));
    const QString bareReceiver = folder.filePath(QStringLiteral("receiver-bare.mdb"));

    QMap<QString, QStringList> columns;
    {
        auto db = Connection::open(sender, data::databasePassword());
        for (const QString& table : candidateTables())
            columns.insert(table, columnsOf(*db, table));
        for (const auto& [key, value] : {std::pair{QStringLiteral("遴选部门类别ID"), QStringLiteral("2")},
                                         std::pair{QStringLiteral("遴选部门ID"), QStringLiteral("12")},
                                         std::pair{QStringLiteral("是否提名单位"), QStringLiteral("0")}})
            db->execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = :v WHERE 字段 = :k"),
                        {{QStringLiteral("k"), key}, {QStringLiteral("v"), value}});
    }
    // The same department without candidates: the receiver of the import of new candidates.
    copyFile(sender, empty);
    const Measure idle = inChild([] {});
    out << QStringLiteral("peak memory of an idle child: %1 MB").arg(idle.peakKb / 1024.0, 0, 'f', 1) << Qt::endl;

    int made = 0;
    for (const int n : sizes) {
        {
            // The sender grows to n dossiers.
            auto db = Connection::open(sender, data::databasePassword());
            data::Transaction transaction(*db);
            for (; made < n; ++made)
                makeDossier(*db, data::newIdentityText(), QStringLiteral("1101%1").arg(made, 8, 10, QLatin1Char('0')));
            transaction.commit();
        }
        QFile::remove(oursFile);
        QFile::remove(bareFile);
        const Measure bareOut = exportBare(sender, bareFile);
        const Measure oursOut = exportOurs(sender, oursFile);

        QFile::remove(wholeFile);
        const Measure whole = exportWholeFile(oursFile, wholeFile);

        copyFile(empty, oursReceiver);
        copyFile(empty, bareReceiver);
        const Measure bareIn = importBare(bareReceiver, oursFile, columns, false);
        const Measure oursIn = importOurs(oursReceiver, oursFile, false);
        expectCandidates(oursReceiver, n);

        copyFile(sender, oursReceiver);
        copyFile(sender, bareReceiver);
        const Measure bareReplace = importBare(bareReceiver, oursFile, columns, true);
        const Measure oursReplace = importOurs(oursReceiver, oursFile, true);
        expectCandidates(oursReceiver, n);
        copyFile(sender, oursReceiver);
        double backupMs = 0;
        const Measure oursBackupReplace = importOurs(oursReceiver, oursFile, true, true, &backupMs);
        QDir(data::backupFolder(oursReceiver)).removeRecursively();

        const double fileMb = QFile(oursFile).size() / 1048576.0;
        out << QStringLiteral("N=%1 (file %2 MB)").arg(n).arg(fileMb, 0, 'f', 0) << Qt::endl;
        const auto report = [&](const QString& phase, const Measure& ours, const QString& against, const Measure& bare,
                                double target) {
            out << QStringLiteral("  %1: ours %2 ms (%3 ms/candidate), %4 %5 ms, ratio %6 (target <= %7); "
                                  "processor time ours %8 ms, %4 %9 ms, ratio %10; ")
                       .arg(phase)
                       .arg(ours.ms, 0, 'f', 0)
                       .arg(ours.ms / n, 0, 'f', 2)
                       .arg(against)
                       .arg(bare.ms, 0, 'f', 0)
                       .arg(ours.ms / bare.ms, 0, 'f', 2)
                       .arg(target)
                       .arg(ours.cpuMs, 0, 'f', 0)
                       .arg(bare.cpuMs, 0, 'f', 0)
                       .arg(ours.cpuMs / bare.cpuMs, 0, 'f', 2)
                << QStringLiteral("peak memory ours %1 MB, %2 %3 MB")
                       .arg(ours.peakKb / 1024.0, 0, 'f', 1)
                       .arg(against)
                       .arg(bare.peakKb / 1024.0, 0, 'f', 1)
                << Qt::endl;
        };
        const QString bare = QStringLiteral("bare");
        const QString newImport = QStringLiteral("import of new");
        report(QStringLiteral("export"), oursOut, bare, bareOut, 2);
        report(QStringLiteral("import of new candidates"), oursIn, bare, bareIn, 3);
        report(QStringLiteral("import of new candidates"), oursIn, QStringLiteral("sqlcipher_export of the file"),
               whole, 1.5);
        report(QStringLiteral("import replacing all"), oursReplace, bare, bareReplace, 3);
        report(QStringLiteral("import replacing all"), oursReplace, newImport, oursIn, 1.5);
        report(QStringLiteral("import replacing all after its backup (%1 ms)").arg(backupMs, 0, 'f', 0),
               oursBackupReplace, newImport, oursIn, 1.5);
        QFile::remove(oursReceiver);
        QFile::remove(bareReceiver);
        QFile::remove(bareFile);
        QFile::remove(wholeFile);
    }
    return 0;
}
