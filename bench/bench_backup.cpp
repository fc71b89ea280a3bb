// Measures the backup of a database of N full dossiers (every related table at its row
// limit, a 300 KB photo and a 200 KB document each) against a plain copy of its file, in
// the same run:
//   ours: writeBackup(), SQLite's online backup from the open connection into a new keyed
//         file, owner-only, synced and renamed into place;
//   bare: the file's bytes read and written into a new file and synced (the same
//         durability), and, for reference, the same without the sync;
//   and, to show what our layer adds, the bare online backup: sqlite3_backup_init, _step
//   and _finish from the same connection into a new file keyed by sqlite3_key.
// Each figure is the median of the rounds.
// Usage: bench_backup [N] [rounds]   (default 1000 and 3)
#define SQLITE_HAS_CODEC 1
#include "bench_support.h"
#include "core/identity_text.h"
#include "data/backup.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/transaction.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <fcntl.h>
#include <sqlcipher/sqlite3.h>
#include <unistd.h>
#include <vector>

using namespace qvr;
using namespace qvr::bench;
using data::Connection;

namespace {

void copyBare(const QString& from, const QString& to, bool sync)
{
    const int in = ::open(QFile::encodeName(from).constData(), O_RDONLY);
    const int out = ::open(QFile::encodeName(to).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0)
        qFatal("cannot open the files of the plain copy");
    std::vector<char> buffer(1 << 20);
    for (ssize_t got; (got = ::read(in, buffer.data(), buffer.size())) > 0;) {
        if (::write(out, buffer.data(), size_t(got)) != got)
            qFatal("the plain copy failed");
    }
    if (sync && ::fsync(out) != 0)
        qFatal("the plain copy failed to sync");
    ::close(in);
    ::close(out);
}

void backupBare(Connection& source, const QString& to)
{
    sqlite3* target = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(to).constData(), &target, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr)
        != SQLITE_OK)
        qFatal("cannot create the bare backup");
    const QByteArray key = data::databasePassword().toUtf8();
    sqlite3_key(target, key.constData(), int(key.size()));
    sqlite3_backup* backup = sqlite3_backup_init(target, "main", source.handle(), "main");
    if (!backup || sqlite3_backup_step(backup, -1) != SQLITE_DONE || sqlite3_backup_finish(backup) != SQLITE_OK)
        qFatal("the bare backup failed: %s", sqlite3_errmsg(target));
    sqlite3_close(target);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int n = argc > 1 ? atoi(argv[1]) : 1000;
    const int rounds = argc > 2 ? atoi(argv[2]) : 3;

    QTemporaryDir folder;
    const QString database = copyDeliveredDatabase(folder, QStringLiteral(QVR_DELIVERED_DB));
    auto db = Connection::open(database, data::databasePassword());
    {
        data::Transaction transaction(*db);
        for (int made = 0; made < n; ++made)
            makeDossier(*db, data::newIdentityText(), QStringLiteral("1101%1").arg(made, 8, 10, QLatin1Char('0')));
        transaction.commit();
    }
    const QString oursFile = folder.filePath(QStringLiteral("ours.mdb"));
    const QString bareFile = folder.filePath(QStringLiteral("bare.mdb"));

    const QString apiFile = folder.filePath(QStringLiteral("api.mdb"));
    std::vector<double> ours, synced, unsynced, api;
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(bareFile);
        synced.push_back(timeMs([&] { copyBare(database, bareFile, true); }));
        QFile::remove(bareFile);
        unsynced.push_back(timeMs([&] { copyBare(database, bareFile, false); }));
        QFile::remove(oursFile);
        ours.push_back(timeMs([&] { data::writeBackup(*db, data::databasePassword(), oursFile); }));
        QFile::remove(apiFile);
        api.push_back(timeMs([&] { backupBare(*db, apiFile); }));
    }
    if (!data::checkBackupFile(oursFile, data::databasePassword(), db.get()).isEmpty())
        qFatal("the backup does not pass its check");

    const double mb = QFile(database).size() / 1048576.0;
    out << QStringLiteral("N=%1 (database %2 MB), median of %3 rounds").arg(n).arg(mb, 0, 'f', 0).arg(rounds)
        << Qt::endl;
    out << QStringLiteral("  backup: ours %1 ms (%2 MB/s), plain copy synced %3 ms, ratio %4 (target <= 2)")
               .arg(median(ours), 0, 'f', 0)
               .arg(mb / (median(ours) / 1000.0), 0, 'f', 0)
               .arg(median(synced), 0, 'f', 0)
               .arg(median(ours) / median(synced), 0, 'f', 2)
        << Qt::endl;
    out << QStringLiteral("  for reference: plain copy without sync %1 ms, ratio %2")
               .arg(median(unsynced), 0, 'f', 0)
               .arg(median(ours) / median(unsynced), 0, 'f', 2)
        << Qt::endl;
    // The online backup decrypts and encrypts every page again; the copy moves bytes.
    out << QStringLiteral("  our layer over the bare online backup (%1 ms): ratio %2")
               .arg(median(api), 0, 'f', 0)
               .arg(median(ours) / median(api), 0, 'f', 2)
        << Qt::endl;
    return 0;
}
