#include "exchange_writer.h"

#include "core/files.h"
#include "core/identity_text.h"
#include "core/run_owner.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/external_database.h"
#include "data/engine/statement.h"
#include "data/engine/transaction.h"
#include "data/live_candidates.h"
#include "data/server_settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <filesystem>
#include <unistd.h>

namespace qvr::exchange {

using data::Connection;

namespace {

const QString kUuidColumn = QStringLiteral("候选人UUID");
const QString kCandidateKey = QStringLiteral("候选人ID");

// Scratch tables of one export on the local connection; they live inside its transaction.
const QString kIdTable = QStringLiteral("temp.qvr_export_ids");
const QString kUuidTable = QStringLiteral("temp.qvr_export_uuids");

// A name beside the target that nothing uses yet; hidden, so that a half-written file is
// not mistaken for an exchange file. It names the machine and the process that writes it
// (".候选人.mdb.host.1234.9f3ac2.tmp"), so that a later export can tell the temporary of a
// killed export from one still being written.
QString temporaryNameBeside(const QString& target)
{
    const QFileInfo info(target);
    for (;;) {
        const QString suffix = QString::number(QRandomGenerator::global()->generate64(), 16);
        const QString name
            = info.dir().filePath(QStringLiteral(".%1.%2.%3.%4.tmp")
                                      .arg(info.fileName(), runs::machineName(), QString::number(::getpid()), suffix));
        if (!QFileInfo::exists(name))
            return name;
    }
}

// Removes the temporaries, with their journals, that exports on this machine left in the
// folder when they were killed: those whose process no longer exists. A temporary of a
// running export, or of another machine sharing the folder, stays.
void removeAbandonedTemporaries(const QDir& folder)
{
    static const QRegularExpression temporaryName(
        QStringLiteral("^\\..+\\.([A-Za-z0-9-]+)\\.([0-9]+)\\.[0-9a-f]+\\.tmp(-journal)?$"));
    const QFileInfoList entries = folder.entryInfoList({QStringLiteral(".*.tmp"), QStringLiteral(".*.tmp-journal")},
                                                       QDir::Files | QDir::Hidden);
    for (const QFileInfo& entry : entries) {
        const QRegularExpressionMatch match = temporaryName.match(entry.fileName());
        if (!entry.isSymLink() && match.hasMatch()
            && runs::ownerGone(match.captured(1), match.captured(2).toLongLong()))
            QFile::remove(entry.filePath());
    }
}

// Refuses a target with a journal beside it: the journal belongs to the file there, and
// the engine would take it for the new file's own when the new file is opened.
void checkNoJournalBeside(const QString& target, const QString& path)
{
    const QString journal = data::leftoverJournal(target);
    if (!journal.isEmpty())
        throw ExchangeError(QStringLiteral("文件 %1 旁有未完成写入的日志文件 %2，它可能正被其他程序使用。"
                                           "请换一个文件名，或稍后再试。")
                                .arg(path, journal));
}

void removeFile(const QString& path)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

// Replaces whatever is at `target` in one step, so that the old file stays until the new
// one is in its place.
bool moveOnto(const QString& from, const QString& target)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(from).toStdString()),
                            std::filesystem::path(QFile::encodeName(target).toStdString()), error);
    return !error;
}

// The select that copies one candidate table, every column in the local order and the
// candidate UUID taken from the export's map. Rows whose (UUID, candidate ID) pair is not
// in the map get Null from the join, so the map also holds the pairs that keep their value.
QString copySelect(Connection& local, const QString& table, const QString& key)
{
    QStringList columns;
    bool renewed = false;
    for (const data::TableColumn& column : local.tableColumns(table)) {
        if (column.name == kUuidColumn) {
            columns << QStringLiteral("m.新UUID AS %1").arg(Connection::quoteIdentifier(kUuidColumn));
            renewed = true;
        } else {
            columns << QStringLiteral("r.") + Connection::quoteIdentifier(column.name);
        }
    }
    const QString keyColumn = QStringLiteral("r.") + Connection::quoteIdentifier(key);
    QString sql = QStringLiteral("SELECT %1 FROM main.%2 AS r")
                      .arg(columns.join(QStringLiteral(", ")), Connection::quoteIdentifier(table));
    if (renewed)
        sql += QStringLiteral(" LEFT JOIN %1 AS m ON m.候选人ID = %2 AND m.旧UUID = r.候选人UUID")
                   .arg(kUuidTable, keyColumn);
    sql += QStringLiteral(" WHERE %1 IN (SELECT ID FROM %2) ORDER BY %1, r.rowid").arg(keyColumn, kIdTable);
    return sql;
}

} // namespace

ExchangeWriter::ExchangeWriter(Connection& local, QString password) : m_local(local), m_password(std::move(password))
{
}

void ExchangeWriter::write(const QString& path, const QList<qint64>& candidateIds, const ProgressCallback& progress)
{
    if (candidateIds.isEmpty())
        throw ExchangeError(QStringLiteral("没有选择要导出的候选人"));
    // Only a regular file is replaced (through a link, the file it names): never a folder,
    // a device or a pipe, and never the database itself under another name.
    const QString target = files::fileToReplace(path);
    if (target.isEmpty())
        throw ExchangeError(cannotWriteMessage(path)
                            + QStringLiteral("：那里不是普通文件（可能是文件夹、设备、管道或指向不存在的文件的链接）。"
                                             "请换一个文件名。"));
    if (files::sameFile(target, m_local.path()))
        throw ExchangeError(cannotWriteMessage(path) + QStringLiteral("：它就是正在使用的数据库。请换一个文件名。"));
    checkNoJournalBeside(target, path);
    removeAbandonedTemporaries(QFileInfo(target).dir());

    const QString temporary = temporaryNameBeside(target);
    try {
        Connection::createDatabase(temporary, m_password);
    } catch (const data::EngineError&) {
        removeFile(temporary);
        throw ExchangeError(cannotWriteMessage(path));
    }
    // Only the header is written so far: no candidate data is readable by others at any time.
    QFile::setPermissions(temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    try {
        writeTables(temporary, candidateIds, progress);
    } catch (const ExchangeError&) {
        removeFile(temporary);
        throw;
    } catch (const data::EngineError& e) {
        removeFile(temporary);
        throw ExchangeError(e.message());
    } catch (const data::DataError& e) {
        removeFile(temporary);
        throw ExchangeError(e.message());
    } catch (...) {
        removeFile(temporary);
        throw;
    }
    try {
        checkNoJournalBeside(target, path);
    } catch (...) {
        removeFile(temporary);
        throw;
    }
    if (!moveOnto(temporary, target)) {
        removeFile(temporary);
        throw ExchangeError(cannotWriteMessage(path));
    }
}

void ExchangeWriter::writeTables(const QString& file, const QList<qint64>& candidateIds,
                                 const ProgressCallback& progress)
{
    const int total = 1 + int(kDepartmentSelectionTables.size()) + 1 + int(kRelatedTables.size());
    int done = 0;
    auto report = [&] {
        if (progress && !progress(done, total))
            throw ExchangeCancelled();
    };
    report();

    const bool unit = isNominatingUnit(m_local);
    QString uuidType;
    for (const data::TableColumn& column : m_local.tableColumns(kCandidateTable)) {
        if (column.name == kUuidColumn)
            uuidType = column.declaredType;
    }

    // One transaction over the local scratch tables and the new file: a single commit
    // writes the file, and a failure leaves neither scratch tables nor half a file.
    data::ExternalDatabase target(m_local, file, m_password);
    data::Transaction transaction(m_local);

    m_local.execute(QStringLiteral("CREATE TABLE %1 (ID INTEGER PRIMARY KEY)").arg(kIdTable));
    {
        data::Statement insert(m_local, QStringLiteral("INSERT OR IGNORE INTO %1 (ID) VALUES (:id)").arg(kIdTable));
        for (const qint64 id : candidateIds) {
            insert.bind({{QStringLiteral("id"), id}});
            insert.run();
            insert.reset();
        }
    }
    const QVariant missing
        = m_local.scalar((QStringLiteral("SELECT min(ID) FROM %1 WHERE ID NOT IN (SELECT ID FROM main.候选人 WHERE ")
                          + data::kLiveCandidate + QStringLiteral(")"))
                             .arg(kIdTable));
    if (!missing.isNull())
        throw ExchangeError(QStringLiteral("没有 ID 为 %1 的候选人（或已删除），无法导出").arg(missing.toLongLong()));

    // Fresh UUIDs for the file, keyed by (old UUID, candidate ID). The related rows whose
    // pair is not a candidate's map onto themselves; a Null UUID matches nothing and stays Null.
    m_local.execute(QStringLiteral("CREATE TABLE %1 (候选人ID INTEGER NOT NULL, 旧UUID TEXT NOT NULL, 新UUID %2, "
                                   "PRIMARY KEY (候选人ID, 旧UUID))")
                        .arg(kUuidTable, uuidType));
    {
        data::Statement candidates(m_local,
                                   QStringLiteral("SELECT ID, 候选人UUID FROM main.候选人 WHERE ID IN "
                                                  "(SELECT ID FROM %1) AND 候选人UUID IS NOT NULL")
                                       .arg(kIdTable));
        data::Statement insert(m_local,
                               QStringLiteral("INSERT OR IGNORE INTO %1 VALUES (:id, :old, :new)").arg(kUuidTable));
        while (candidates.step()) {
            insert.bind({{QStringLiteral("id"), candidates.value(0)},
                         {QStringLiteral("old"), candidates.value(1)},
                         {QStringLiteral("new"), data::newIdentityText()}});
            insert.run();
            insert.reset();
        }
    }
    for (const QString& table : kRelatedTables) {
        m_local.execute(QStringLiteral("INSERT OR IGNORE INTO %1 SELECT 候选人ID, 候选人UUID, 候选人UUID FROM main.%2 "
                                       "WHERE 候选人ID IN (SELECT ID FROM %3) AND 候选人UUID IS NOT NULL")
                            .arg(kUuidTable, Connection::quoteIdentifier(table), kIdTable));
    }

    auto copy = [&](const QString& table, const QString& select, const data::Params& params = {}) {
        target.copyQueryInto(table, select, params);
        ++done;
        report();
    };
    // The server's address and credential belong to this installation, not to the file.
    data::Params serverKeys;
    for (const QString& key : data::serverSettingKeys())
        serverKeys.insert(QStringLiteral("k%1").arg(serverKeys.size()), key);
    copy(kSettingsTable,
         QStringLiteral("SELECT * FROM main.%1 WHERE 字段 NOT IN (:%2)")
             .arg(Connection::quoteIdentifier(kSettingsTable), serverKeys.keys().join(QStringLiteral(", :"))),
         serverKeys);
    for (const QString& table : unit ? kUnitSelectionTables : kDepartmentSelectionTables) {
        copy(table,
             QStringLiteral("SELECT * FROM main.%1%2")
                 .arg(Connection::quoteIdentifier(table), unit ? QStringLiteral(" WHERE 1 = 0") : QString()));
    }
    copy(kCandidateTable, copySelect(m_local, kCandidateTable, QStringLiteral("ID")));
    for (const QString& table : kRelatedTables)
        copy(table, copySelect(m_local, table, kCandidateKey));

    m_local.execute(QStringLiteral("DROP TABLE %1").arg(kUuidTable));
    m_local.execute(QStringLiteral("DROP TABLE %1").arg(kIdTable));
    transaction.commit();
    target.detach();
}

} // namespace qvr::exchange
