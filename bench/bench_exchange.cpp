// Measures the exchange writer and reader against the bare SQLCipher calls doing the same
// copies, in the same run, for N full dossiers (every related table at its row limit, a
// 300 KB photo and a 200 KB document each):
//   export: N candidates into a new exchange file (ours: ExchangeWriter; bare: ATTACH and
//           CREATE TABLE ... AS SELECT for the eighteen tables);
//   import: that file into a database that already holds the same N candidates, all of
//           them replaced (ours: ExchangeReader; bare: ATTACH, the same DELETEs and
//           INSERT ... SELECT with the stamped columns and the re-linked candidate IDs).
// Each phase runs in a forked child, which reports its time and its peak memory (VmHWM).
// Usage: bench_exchange [N ...]   (default 250 500 1000)
#define SQLITE_HAS_CODEC 1
#include "bench_support.h"
#include "core/identity_text.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/transaction.h"
#include "data/live_candidates.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_reader.h"
#include "exchange/exchange_writer.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <sqlcipher/sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qvr;
using namespace qvr::bench;
using data::Connection;

namespace {

struct Measure {
    double ms = 0;
    long peakKb = 0;
};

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
        measure.ms = timeMs(work);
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

Measure importOurs(const QString& database, const QString& file)
{
    return inChild([&] {
        auto db = Connection::open(database, data::databasePassword());
        exchange::ExchangeReader reader(*db, data::databasePassword());
        reader.open(file);
        exchange::ImportQuestions questions;
        questions.replaceCandidate = [](const exchange::FileCandidate&) { return true; };
        const exchange::ImportResult result = reader.import(reader.allUuids(), questions);
        if (result.replaced != result.imported)
            qFatal("not every candidate was replaced");
    });
}

Measure importBare(const QString& database, const QString& file, const QMap<QString, QStringList>& columns)
{
    return inChild([&] {
        sqlite3* db = openBare(database);
        attachBare(db, file);
        execBare(db, "BEGIN");
        const QString numbers = QStringLiteral("(SELECT 证件号码 FROM f.候选人)");
        for (const QString& table : exchange::kRelatedTables) {
            execBare(db,
                     QStringLiteral("DELETE FROM main.%1 WHERE 候选人UUID IN (SELECT 候选人UUID FROM main.候选人 "
                                    "WHERE 证件号码 IN %2)")
                         .arg(table, numbers)
                         .toUtf8());
        }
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
    const QString oursFile = folder.filePath(QStringLiteral("ours.mdb"));
    const QString bareFile = folder.filePath(QStringLiteral("bare.mdb"));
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

        copyFile(sender, oursReceiver);
        copyFile(sender, bareReceiver);
        const Measure bareIn = importBare(bareReceiver, oursFile, columns);
        const Measure oursIn = importOurs(oursReceiver, oursFile);
        {
            auto db = Connection::open(oursReceiver, data::databasePassword());
            if (db->scalar(QStringLiteral("SELECT count(*) FROM 候选人")).toInt() != n)
                qFatal("the import lost candidates");
        }
        const double fileMb = QFile(oursFile).size() / 1048576.0;
        out << QStringLiteral("N=%1 (file %2 MB)").arg(n).arg(fileMb, 0, 'f', 0) << Qt::endl;
        const auto report = [&](const char* phase, const auto& ours, const auto& bare, int target) {
            out << QStringLiteral("  %1: ours %2 ms (%3 ms/candidate), bare %4 ms, ratio %5 (target <= %6); "
                                  "peak memory ours %7 MB, bare %8 MB")
                       .arg(QString::fromUtf8(phase))
                       .arg(ours.ms, 0, 'f', 0)
                       .arg(ours.ms / n, 0, 'f', 2)
                       .arg(bare.ms, 0, 'f', 0)
                       .arg(ours.ms / bare.ms, 0, 'f', 2)
                       .arg(target)
                       .arg(ours.peakKb / 1024.0, 0, 'f', 1)
                       .arg(bare.peakKb / 1024.0, 0, 'f', 1)
                << Qt::endl;
        };
        report("export", oursOut, bareOut, 2);
        report("import (all replaced)", oursIn, bareIn, 3);
        QFile::remove(oursReceiver);
        QFile::remove(bareReceiver);
        QFile::remove(bareFile);
    }
    return 0;
}
