// Measures the backup of a database of N full dossiers (every related table at its row
// limit, a 300 KB photo and a 200 KB document each) against a plain copy of its file, in
// the same run:
//   ours:  writeBackup(), the encrypted file copied under a read transaction into a new
//          owner-only file, synced, checked (every page of the copy read with the key) and
//          renamed into place; the copy and the check are timed apart;
//   batch: the whole `qvr-batch backup --db FILE` (start, lock, key, backup, pruning);
//   and, for comparison with the check kept, PRAGMA quick_check on the same copy;
//   and once, for reference, `qvr-batch restore` from the backup;
//   bare:  the file's bytes read and written into a new file and synced (the same
//          durability; cp + sync), and, for reference, the same without the sync.
// Each figure is the median of the rounds.
// Usage: bench_backup [N] [rounds]   (default 1000 and 3)
#include "bench_support.h"
#include "core/identity_text.h"
#include "data/backup.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

using namespace qvr;
using namespace qvr::bench;
using data::Connection;

namespace {

constexpr double kTarget = 1.5;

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

void runBatch(const QStringList& arguments)
{
    QProcess batch;
    batch.start(QStringLiteral(QVR_BATCH_PROGRAM), arguments);
    if (!batch.waitForFinished(600000) || batch.exitStatus() != QProcess::NormalExit || batch.exitCode() != 0)
        qFatal("qvr-batch %s failed: %s", qPrintable(arguments.first()), batch.readAllStandardError().constData());
}

// Each measurement starts with nothing of an earlier one left to write back: on a journaled
// file system one file's sync also writes out what others left unsynced.
void settle()
{
    ::sync();
}

QString ratioLine(const QString& what, double ms, double bare)
{
    const double ratio = ms / bare;
    return QStringLiteral("  %1: %2 ms, plain copy synced %3 ms, ratio %4 (target <= %5: %6)")
        .arg(what)
        .arg(ms, 0, 'f', 0)
        .arg(bare, 0, 'f', 0)
        .arg(ratio, 0, 'f', 2)
        .arg(kTarget, 0, 'f', 1)
        .arg(ratio <= kTarget ? QStringLiteral("met") : QStringLiteral("NOT met"));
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

    std::vector<double> ours, copies, checks, quickChecks, batch, synced, unsynced;
    for (int round = 0; round < rounds; ++round) {
        QFile::remove(bareFile);
        settle();
        synced.push_back(timeMs([&] { copyBare(database, bareFile, true); }));
        QFile::remove(bareFile);
        unsynced.push_back(timeMs([&] { copyBare(database, bareFile, false); }));
        QFile::remove(oursFile);
        settle();
        QElapsedTimer timer;
        double copied = 0;
        timer.start();
        data::writeBackup(*db, data::databasePassword(), oursFile, [&](data::BackupStage stage, qint64, qint64) {
            if (stage == data::BackupStage::Checking && copied == 0)
                copied = double(timer.nsecsElapsed()) / 1e6;
        });
        ours.push_back(double(timer.nsecsElapsed()) / 1e6);
        copies.push_back(copied);
        checks.push_back(ours.back() - copied);
        quickChecks.push_back(timeMs([&] {
            if (Connection::open(oursFile, data::databasePassword())
                    ->scalar(QStringLiteral("PRAGMA quick_check"))
                    .toString()
                != QStringLiteral("ok"))
                qFatal("the copy fails its quick check");
        }));
        settle();
        batch.push_back(timeMs([&] { runBatch({QStringLiteral("backup"), QStringLiteral("--db"), database}); }));
        QDir(data::backupFolder(database)).removeRecursively();
    }
    if (!data::checkBackupFile(oursFile, data::databasePassword(), db.get()).isEmpty())
        qFatal("the backup does not pass its check");
    // Once, at the end: it replaces the database under the connection.
    db.reset();
    settle();
    const double restore = timeMs([&] {
        runBatch({QStringLiteral("restore"), QStringLiteral("--db"), database, oursFile});
    });

    const double mb = QFile(database).size() / 1048576.0;
    const double bare = median(synced);
    out << QStringLiteral("N=%1 (database %2 MB), median of %3 rounds").arg(n).arg(mb, 0, 'f', 0).arg(rounds)
        << Qt::endl;
    out << ratioLine(QStringLiteral("backup"), median(ours), bare) << Qt::endl;
    out << QStringLiteral("    of it: copy %1 ms (ratio %2), check of the copy %3 ms (ratio %4)")
               .arg(median(copies), 0, 'f', 0)
               .arg(median(copies) / bare, 0, 'f', 2)
               .arg(median(checks), 0, 'f', 0)
               .arg(median(checks) / bare, 0, 'f', 2)
        << Qt::endl;
    out << QStringLiteral("    the check reads every page's authentication code; PRAGMA quick_check on the same copy "
                          "would take %1 ms (ratio %2)")
               .arg(median(quickChecks), 0, 'f', 0)
               .arg(median(quickChecks) / bare, 0, 'f', 2)
        << Qt::endl;
    out << ratioLine(QStringLiteral("qvr-batch backup"), median(batch), bare) << Qt::endl;
    out << QStringLiteral(
               "  for reference: plain copy without sync %1 ms; qvr-batch restore (PRAGMA integrity_check of "
               "the file, then a backup of the database) %2 ms, ratio %3 (no target)")
               .arg(median(unsynced), 0, 'f', 0)
               .arg(restore, 0, 'f', 0)
               .arg(restore / bare, 0, 'f', 2)
        << Qt::endl;
    return 0;
}
