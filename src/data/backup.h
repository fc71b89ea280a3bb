#pragma once

// Backups of the working database, their checks and the restore from one: shared by the
// desktop program and the batch tool. Nothing here shows a widget; every failure is a
// BackupError whose message is ready to show.
#include "core/error.h"
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace qvr::data {

class Connection;

// A backup, check or restore that could not be done. The database is as it was, and no
// half-written file is left behind.
class BackupError : public Error {
public:
    explicit BackupError(const QString& message) : Error(message) { }
};

// Backups of a database go into this folder beside it.
inline const QString kBackupFolderName = QStringLiteral("备份");
// The settings row that says how many dated backups are kept; without it, the default.
inline const QString kKeptBackupsKey = QStringLiteral("备份保留份数");
inline constexpr int kDefaultKeptBackups = 20;

// The folder of the database's backups (it may not exist yet), beside the real file when
// the database is reached through a symbolic link.
QString backupFolder(const QString& databasePath);

// How many dated backups are kept: the settings row when it holds a positive number,
// else kDefaultKeptBackups.
int keptBackupCount(Connection& connection);
// Stores the count in the settings, adding the row when the database has none.
void storeKeptBackupCount(Connection& connection, int count);

// What a backup is doing, told from the thread that takes it: the bytes of the file
// copied so far (done of total), then the check of the copy (no figures).
enum class BackupStage { Copying, Checking };
using BackupProgress = std::function<void(BackupStage stage, qint64 done, qint64 total)>;

// Writes a consistent copy of the database open on `source` to `target`: its encrypted file
// copied under a read transaction (one committed state; other connections and programs may
// go on reading, and a writer's commit waits for the copy), keyed as the database is. The
// copy is then opened with `password` and every page of it checked; one that fails, or a
// password that does not open it, fails the backup. The file is readable by the owner only
// from its first byte and appears whole or not at all; a regular file at `target` (or the
// one a link there names) is replaced, anything else is refused. `source` must not be
// inside a transaction. Throws BackupError.
void writeBackup(Connection& source, const QString& password, const QString& target,
                 const BackupProgress& progress = {});

// Writes a backup into the backup folder, named by the database and the time
// ("qvr2011-20261215-093012.mdb", then "-2", "-3"... within one second) and with that time
// as its own, then keeps it and the newest others up to keptBackupCount() and removes the
// older ones. Returns the new file's path. Throws BackupError; a failure to remove an old
// backup is not one.
QString writeDatedBackup(Connection& source, const QString& password,
                         const QDateTime& when = QDateTime::currentDateTime(), const BackupProgress& progress = {});

// The database's dated backups, newest first by the files' own times (not their names);
// files whose time lies in the future come last. Other files in the folder are not backups.
QStringList datedBackups(const QString& databasePath);
// Removes all but the newest `keep` dated backups (`justWritten` stays whatever its time, as
// one of them), and the temporaries of backups and restores whose program has ended;
// returns the backups removed.
QStringList pruneBackups(const QString& databasePath, int keep, const QString& justWritten = QString());
// Whether a dated backup was taken on that day, by the file's own time.
bool hasBackupOfDay(const QString& databasePath, const QDate& day);

// Runs PRAGMA quick_check on the database and looks for its settings table; with a
// `reference` (the delivered database), its tables, views, indexes and triggers must be
// the reference's, nothing more. Returns empty text when it is sound, else the reason in
// Chinese. Opening it rolls back a journal left by a program that ended mid-write. Throws
// BackupError when it cannot be read now (another program's lock, a failing disk): that
// says nothing of damage.
QString checkDatabase(const QString& path, const QString& password, Connection* reference = nullptr);

// Checks a file before it may replace the database: it opens with the password, passes
// PRAGMA integrity_check, holds the software version row of `reference` (the delivered
// database) and exactly its tables, views, indexes and triggers, their SQL compared without
// blanks and letter case. Returns empty text when it passes, else the reason in Chinese;
// without a reference it never passes.
QString checkBackupFile(const QString& path, const QString& password, Connection* reference);

// Restoring runs in two steps, so that the program can close its own connection between
// them: the chosen file is copied beside the database and checked, then put in its place.

// Copies `backupFile` beside the database (the real file, when the path is a symbolic link)
// under a hidden name (owner-only, synced to disk) and checks the copy with
// checkBackupFile(). Removes the staged copies of restores that were killed. Returns the
// copy's path. Throws BackupError with the reason; then nothing is left behind.
QString stageRestore(const QString& databasePath, const QString& backupFile, const QString& password,
                     Connection* reference);
// Puts the staged copy in the database's place. First takes the database's lock
// exclusively (refused at once, naming them, while other programs hold it); under it, keeps
// the database as it is (a dated backup; a damaged one as it is, see restoreDatabase()),
// then renames the copy onto it and syncs the folder. This program's connections to the
// database must be closed; another program's transaction is waited for, then refused.
// Refused also while a journal lies beside the database, which belongs to the file it lies
// beside. Returns the path of the copy of the database as it was (empty when there was
// none). Throws BackupError; then the database is as it was and the staged copy is removed.
QString installRestore(const QString& stagedCopy, const QString& databasePath, const QString& password);
// Why a restore cannot replace the database now, ready to show: the other programs that
// hold it, named. Empty when none is seen (installRestore() still decides).
QString restoreBlockedBy(const QString& databasePath);
// Removes a staged copy that will not be installed.
void discardRestore(const QString& stagedCopy);

// The whole restore for a caller that holds no connection to the database (the batch tool,
// the start-up check): the file is checked against `referencePath` (the delivered
// database), then installed. A database that passes checkDatabase() is backed up first (a
// dated backup); a damaged one is kept in the backup folder as it is
// ("qvr2011-20261215-093012-损坏.mdb"). Returns the path of the copy of the database as it
// was (empty when there was no database). Throws BackupError; then the database is as it was.
QString restoreDatabase(const QString& databasePath, const QString& backupFile, const QString& password,
                        const QString& referencePath);

// What the start-up check found and what to tell the user.
struct StartupCheck {
    enum class Outcome { Sound, Restored, Unusable };
    Outcome outcome = Outcome::Sound;
    QString message; // empty when sound
};

// The check at start-up, before anything uses the database: a damaged database, or one
// whose schema is not `referencePath`'s, is not used.
// The newest dated backup that passes checkBackupFile() against `referencePath` is offered
// through `offerRestore` (the question; true restores it). Unusable when the user declines,
// when there is no usable backup or when the restore fails.
StartupCheck checkDatabaseAtStart(const QString& databasePath, const QString& password, const QString& referencePath,
                                  const std::function<bool(const QString& question)>& offerRestore);

} // namespace qvr::data
