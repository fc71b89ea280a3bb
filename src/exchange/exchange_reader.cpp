#include "exchange_reader.h"
#include "local_candidate_index.h"
#include "selection/whole_committee.h"

#include "core/files.h"
#include "core/identity_text.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/field_kind.h"
#include "data/engine/sql_value.h"
#include "data/engine/statement.h"
#include "data/engine/transaction.h"
#include "data/live_candidates.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <sys/stat.h>

namespace qvr::exchange {

using data::Connection;
using data::Statement;

namespace {

const QString kUuidColumn = QStringLiteral("候选人UUID");

QStringList columnNames(Connection& connection, const QString& table)
{
    QStringList names;
    for (const data::TableColumn& column : connection.tableColumns(table))
        names << column.name;
    return names;
}

ExchangeError damagedFile(const data::EngineError& error)
{
    return ExchangeError(QStringLiteral("数据文件已损坏，无法读取：%1").arg(error.message()));
}

// The next row of a statement on the file: an engine error there means a damaged file.
bool nextFileRow(Statement& statement)
{
    try {
        return statement.step();
    } catch (const data::EngineError& error) {
        throw damagedFile(error);
    }
}

// A setting value as the column would hold it: a number when it reads as one.
QVariant settingValue(const QString& text)
{
    bool ok = false;
    const qlonglong number = text.toLongLong(&ok);
    if (ok)
        return number;
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// Why a file value cannot go into its column; empty when it can. Values are checked against
// the declared type, and the flag and year columns against what the program writes there.
// `readDates` remembers which date texts read as dates: reading one goes through the local
// time zone, which costs more than the rest of a row's checks together.
QString invalidValue(const QString& column, const data::ColumnType& type, const QVariant& value,
                     QHash<QString, bool>& readDates)
{
    if (value.isNull())
        return QString();
    const int kind = value.typeId();
    const bool text = kind == QMetaType::QString;
    if (column == QStringLiteral("是否删除")
        && !(text && (value.toString() == QStringLiteral("是") || value.toString() == QStringLiteral("否"))))
        return QStringLiteral("应为“是”或“否”");
    static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
    if (column == QStringLiteral("增选年度") && !fourDigits.match(value.toString()).hasMatch())
        return QStringLiteral("应为四位数字的年份");
    switch (type.kind) {
    case data::FieldKind::Integer:
    case data::FieldKind::AutoInc:
        return kind == QMetaType::LongLong ? QString() : QStringLiteral("应为整数");
    case data::FieldKind::Float:
        return kind == QMetaType::LongLong || kind == QMetaType::Double ? QString() : QStringLiteral("应为数值");
    case data::FieldKind::DateTime: {
        if (!text)
            return QStringLiteral("应为日期");
        const QString date = value.toString();
        auto known = readDates.constFind(date);
        if (known == readDates.constEnd())
            known = readDates.insert(date, data::dateTimeFromText(date).isValid());
        return *known ? QString() : QStringLiteral("应为日期");
    }
    case data::FieldKind::Blob:
        return kind == QMetaType::QByteArray ? QString() : QStringLiteral("应为二进制数据");
    default:
        return text ? QString() : QStringLiteral("应为文本");
    }
}

// Copies file rows into one local table by column position: the local AutoNumber `ID` is
// left to the engine, and the named columns take the caller's values instead of the file's.
// The file's layout was checked against the local one when it was opened; every copied
// value is checked against its column before it is written.
class RowCopy {
public:
    RowCopy(Connection& local, const QString& table, const QStringList& overridden) : m_table(table)
    {
        QStringList names;
        QStringList markers;
        const auto& columns = local.tableColumns(table);
        for (int position = 0; position < int(columns.size()); ++position) {
            const data::TableColumn& column = columns[size_t(position)];
            if (column.name == QStringLiteral("ID"))
                continue;
            m_positions.push_back(position);
            m_override.push_back(int(overridden.indexOf(column.name)));
            m_names << column.name;
            m_types.push_back(data::parseDeclaredType(column.declaredType, column.autoIncrement));
            names << Connection::quoteIdentifier(column.name);
            markers << QStringLiteral("?");
        }
        m_insert = std::make_unique<Statement>(
            local,
            QStringLiteral("INSERT INTO main.%1 (%2) VALUES (%3)")
                .arg(Connection::quoteIdentifier(table), names.join(QLatin1Char(',')), markers.join(QLatin1Char(','))));
    }

    // Copies the current row of `source` (a SELECT * on the file's table of the same name).
    // `owner` names whose row it is in the message that refuses a wrong value.
    void copy(const Statement& source, const QVariantList& overrides = {}, const QString& owner = QString())
    {
        for (size_t i = 0; i < m_positions.size(); ++i) {
            const int override = m_override[i];
            if (override >= 0) {
                m_insert->bindValue(int(i) + 1, overrides.at(override));
                continue;
            }
            const QVariant value = source.value(m_positions[i]);
            // Decoding turns bytes that are no UTF-8 into replacement characters without a word.
            if (source.isMalformedText(m_positions[i]))
                throw ExchangeError(
                    QStringLiteral("数据文件已损坏，无法导入：%1表“%2”中“%3”的值不是有效的 UTF-8 文本。")
                        .arg(owner, m_table, m_names[int(i)]));
            const QString problem = invalidValue(m_names[int(i)], m_types[i], value, m_readDates);
            if (!problem.isEmpty())
                throw ExchangeError(QStringLiteral("数据文件已损坏，无法导入：%1表“%2”中“%3”的值“%4”有误，%5。")
                                        .arg(owner, m_table, m_names[int(i)], value.toString().left(40), problem));
            m_insert->bindValue(int(i) + 1, value);
        }
        m_insert->run();
        m_insert->reset();
    }

    const QString& table() const { return m_table; }

private:
    QString m_table;
    std::vector<int> m_positions;
    std::vector<int> m_override;
    QStringList m_names;
    std::vector<data::ColumnType> m_types;
    std::unique_ptr<Statement> m_insert;
    QHash<QString, bool> m_readDates;
};

// Counts copied rows and tells the caller now and then; a No from the caller cancels.
class Progress {
public:
    Progress(const ProgressCallback& callback, int total)
        : m_callback(callback), m_total(total), m_stride(std::max(1, total / 200))
    {
        tell();
    }
    void advance()
    {
        ++m_done;
        if (m_done == m_total || m_done - m_told >= m_stride)
            tell();
    }

private:
    void tell()
    {
        m_told = m_done;
        if (m_callback && !m_callback(m_done, m_total))
            throw ExchangeCancelled();
    }

    const ProgressCallback& m_callback;
    int m_total;
    int m_stride;
    int m_done = 0;
    int m_told = 0;
};

// Holds one read transaction on the file while an import copies from it: one lock and one
// look at the file for the whole copy instead of one for each row read, and one state of
// the file throughout.
class FileReading {
public:
    explicit FileReading(Connection& file) : m_file(file) { m_file.execute(QStringLiteral("BEGIN")); }
    ~FileReading()
    {
        try {
            m_file.execute(QStringLiteral("ROLLBACK")); // nothing was written
        } catch (const data::EngineError&) {
            // The engine ended the transaction itself after a failed read.
        }
    }
    FileReading(const FileReading&) = delete;
    FileReading& operator=(const FileReading&) = delete;

private:
    Connection& m_file;
};

// The file rows of one table that an import copies: row IDs in file order, each with the
// position of its candidate in the import. Only these rows are read in full later.
struct PickedRows {
    QString table;
    std::vector<std::pair<qint64, int>> rows;
};

// Reads which rows of the file an import copies, and the file's committee UUIDs. Related
// rows whose 候选人UUID is no candidate's of the file (`fileUuids`) belong to nobody: they
// are counted by table in `strays`.
void collectRows(Connection& file, const QHash<QString, int>& importing, const QSet<QString>& fileUuids, bool committee,
                 std::vector<PickedRows>& picked, QStringList& committeeUuids, int& total, QMap<QString, int>& strays)
{
    auto pick = [&](const QString& table) {
        PickedRows rows{table, {}};
        Statement scan(file,
                       QStringLiteral("SELECT rowid, 候选人UUID FROM %1").arg(Connection::quoteIdentifier(table)));
        while (scan.step()) {
            const QString uuid = scan.value(1).toString();
            const auto candidate = importing.constFind(uuid);
            if (candidate != importing.constEnd())
                rows.rows.emplace_back(scan.value(0).toLongLong(), *candidate);
            else if (table != kCandidateTable && !fileUuids.contains(uuid))
                ++strays[table];
        }
        total += int(rows.rows.size());
        picked.push_back(std::move(rows));
    };
    if (!importing.isEmpty()) {
        pick(kCandidateTable);
        for (const QString& table : kRelatedTables)
            pick(table);
    }
    if (committee) {
        for (const QString& table : kDepartmentSelectionTables)
            total += file.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(Connection::quoteIdentifier(table)))
                         .toInt();
        Statement groups(file, QStringLiteral("SELECT 遴选委员会UUID FROM 遴选委员会"));
        while (groups.step())
            committeeUuids << groups.value(0).toString();
    }
}

} // namespace

QString importSummary(const QString& file, const ImportResult& result)
{
    QStringList lines;
    lines << QStringLiteral("已导入 %1 中的 %2 名候选人：").arg(file).arg(result.imported);
    lines << QStringLiteral("新增 %1 名").arg(result.imported - result.replaced);
    lines << QStringLiteral("替换现有 %1 名").arg(result.replaced);
    lines << (result.kept > 0
                  ? QStringLiteral("保留现有 %1 名（数据文件中证件号码相同的候选人未导入）").arg(result.kept)
                  : QStringLiteral("保留现有 0 名"));
    QStringList reasons;
    if (result.withoutUuid > 0)
        reasons << QStringLiteral("%1 名没有候选人UUID").arg(result.withoutUuid);
    if (result.notLive > 0)
        reasons << QStringLiteral("%1 名在数据文件中已标记删除").arg(result.notLive);
    const int skipped = result.withoutUuid + result.notLive;
    lines << (reasons.isEmpty()
                  ? QStringLiteral("跳过 0 名")
                  : QStringLiteral("跳过 %1 名：%2").arg(skipped).arg(reasons.join(QStringLiteral("，"))));
    if (result.renewedUuids > 0)
        lines << QStringLiteral("其中 %1 名的候选人UUID与本地候选人相同，已重新生成").arg(result.renewedUuids);
    if (!result.strayRows.isEmpty()) {
        QStringList tables;
        int rows = 0;
        for (const QString& table : kRelatedTables) {
            if (const int n = result.strayRows.value(table); n > 0) {
                tables << QStringLiteral("%1 %2 行").arg(table).arg(n);
                rows += n;
            }
        }
        lines << QStringLiteral("另有 %1 行记录未导入：它们的候选人UUID为空或不是数据文件中任何候选人的（%2）")
                     .arg(rows)
                     .arg(tables.join(QStringLiteral("，")));
    }
    if (result.committeeTaken)
        lines << QStringLiteral("并导入了遴选委员会");
    if (result.unitInfoKept)
        lines << QStringLiteral("数据文件中没有遴选单位信息，本地的遴选单位信息保持不变");
    return lines.join(QLatin1Char('\n'));
}

ExchangeReader::ExchangeReader(Connection& local, QString password) : m_local(local), m_password(std::move(password))
{
}

ExchangeReader::~ExchangeReader() = default;

void ExchangeReader::close()
{
    m_file.reset();
    m_candidates.clear();
    m_path.clear();
}

QStringList ExchangeReader::allUuids() const
{
    QStringList uuids;
    for (const FileCandidate& candidate : m_candidates)
        uuids << candidate.uuid;
    return uuids;
}

void ExchangeReader::open(const QString& path)
{
    close();
    try {
        openFile(path);
    } catch (...) {
        close();
        throw;
    }
}

void ExchangeReader::openFile(const QString& path)
{
    if (!QFileInfo(path).isFile())
        throw ExchangeError(kMissingFileMessage);
    if (files::sameFile(path, m_local.path()))
        throw ExchangeError(QStringLiteral("不能从本系统正在使用的数据库导入"));
    try {
        m_file = Connection::open(path, m_password);
    } catch (const data::EngineError& e) {
        // The engine cannot tell a wrong password from a file that is no database at all.
        throw ExchangeError(QStringLiteral("无法打开数据文件 %1：文件已损坏、不是本系统的数据文件，或密码不符。\n%2")
                                .arg(path, e.message()));
    }
    m_path = path;

    try {
        // The settings first: the version decides before anything else is looked at.
        const QStringList tables = exchangeTables();
        auto checkTable = [&](const QString& table) {
            if (!m_file->tableExists(table))
                throw ExchangeError(QStringLiteral("数据文件中缺少表“%1”，无法导入").arg(table));
            // A virtual table (rtree, fts) can carry the right column names over other rules.
            const QString definition
                = m_file
                      ->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = :name"),
                               {{QStringLiteral("name"), table}})
                      .toString();
            if (!definition.startsWith(QStringLiteral("CREATE TABLE"), Qt::CaseInsensitive))
                throw ExchangeError(QStringLiteral("数据文件中表“%1”不是普通的数据表，无法导入").arg(table));
            // Rows are copied by column position, so the layout has to be the local one.
            if (columnNames(*m_file, table) != columnNames(m_local, table))
                throw ExchangeError(QStringLiteral("数据文件中表“%1”的字段与本系统的不一致，无法导入").arg(table));
        };
        checkTable(kSettingsTable);
        const QVariant version = m_file->scalar(QStringLiteral("SELECT 值 FROM 下发系统设置 WHERE 字段 = :key"),
                                                {{QStringLiteral("key"), kKeyVersion}});
        if (version.isNull() || version.toString() != readSetting(m_local, kKeyVersion))
            throw ExchangeError(kVersionMessage);
        for (const QString& table : tables)
            checkTable(table);

        Statement list(*m_file,
                       QStringLiteral("SELECT ID, 姓名, 性别, 证件类型, 证件号码, 出生日期, 拟提名学部ID, "
                                      "候选人UUID, 遴选委员会UUID, 是否删除 FROM 候选人"));
        QHash<QString, QString> nameByUuid;
        while (nextFileRow(list)) {
            FileCandidate candidate;
            candidate.id = list.value(0).toLongLong();
            candidate.name = list.value(1).toString();
            candidate.gender = list.value(2).toString();
            candidate.idType = list.value(3).toString();
            candidate.idNumber = list.value(4).toString();
            if (!list.isNull(5))
                candidate.birthDate = data::dateTimeFromText(list.value(5).toString());
            candidate.departmentId = list.value(6).toInt();
            candidate.uuid = list.value(7).toString();
            candidate.committeeUuid = list.value(8).toString();
            const QVariant deleted = list.value(9);
            if (deleted != QVariant(QStringLiteral("否")) && deleted != QVariant(QStringLiteral("是")))
                throw ExchangeError(
                    QStringLiteral("数据文件已损坏，无法导入：候选人%1的“是否删除”值“%2”有误，应为“是”或“否”。")
                        .arg(candidate.name, deleted.toString()));
            candidate.live = deleted.toString() == QStringLiteral("否");
            // Two rows of one identity would both be written, each with the other's dossier rows.
            if (!candidate.uuid.trimmed().isEmpty()) {
                if (nameByUuid.contains(candidate.uuid))
                    throw ExchangeError(QStringLiteral("数据文件已损坏，无法导入：候选人%1与%2的候选人UUID相同。")
                                            .arg(nameByUuid.value(candidate.uuid), candidate.name));
                nameByUuid.insert(candidate.uuid, candidate.name);
            }
            m_candidates.push_back(candidate);
        }
    } catch (const data::EngineError& e) {
        throw damagedFile(e);
    }
}

bool ExchangeReader::offersCommittee()
{
    if (!m_file)
        return false;
    if (readSetting(m_local, kKeyChannel) == QStringLiteral("1")
        || readSetting(m_local, kKeyIsUnit) != QStringLiteral("0"))
        return false;
    try {
        if (readSetting(*m_file, kKeyDepartment) != readSetting(m_local, kKeyDepartment))
            return false;
        // A file without committee or contact rows (a nominating unit's) has nothing to take
        // over; Yes would only empty this department's own contact record.
        for (const char* table : {"遴选委员会", "遴选委员会成员", "遴选单位信息"})
            if (m_file->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM %1)").arg(QString::fromUtf8(table)))
                    .toBool())
                return true;
        return false;
    } catch (const data::EngineError& e) {
        throw damagedFile(e);
    }
}

ImportResult ExchangeReader::import(const QStringList& uuids, const ImportQuestions& questions,
                                    const ProgressCallback& progress)
{
    if (!m_file)
        throw ExchangeError(QStringLiteral("没有打开数据文件"));
    // Read the file anew: it may have been replaced since it was listed.
    open(QString(m_path));
    try {
        return importFile(uuids, questions, progress);
    } catch (const data::EngineError& e) {
        throw ExchangeError(e.message());
    } catch (const data::DataError& e) {
        throw ExchangeError(e.message());
    }
}

ImportResult ExchangeReader::importFile(const QStringList& uuids, const ImportQuestions& questions,
                                        const ProgressCallback& progress)
{
    ImportResult result;
    QSet<QString> wanted;
    for (const QString& uuid : uuids) {
        if (uuid.trimmed().isEmpty())
            ++result.withoutUuid;
        else
            wanted.insert(uuid);
    }

    // The working list, in file order. A candidate the file marks deleted is not imported:
    // it would be invisible here, and replacing a live candidate with it would lose one.
    std::vector<const FileCandidate*> chosen;
    QHash<QString, const FileCandidate*> byNumber;
    for (const FileCandidate& candidate : m_candidates) {
        if (!wanted.contains(candidate.uuid))
            continue;
        if (!candidate.live) {
            ++result.notLive;
            continue;
        }
        const QString number = data::normalizedIdNumber(candidate.idNumber);
        if (!number.isEmpty()) {
            // Two of them would both end up live under one number.
            if (byNumber.contains(number))
                throw ExchangeError(QStringLiteral("数据文件中候选人%1与%2的证件号码同为 %3，无法导入")
                                        .arg(byNumber.value(number)->name, candidate.name, number));
            byNumber.insert(number, &candidate);
        }
        chosen.push_back(&candidate);
    }

    // Every question before any change, on the data as they are now. What another writer
    // changes meanwhile is looked at again once this import holds the database.
    const bool committee = offersCommittee() && questions.takeOverCommittee && questions.takeOverCommittee();
    QHash<QString, bool> answers; // UUID to the answer to its replace question
    {
        const LocalCandidateIndex asked(m_local);
        for (const FileCandidate* candidate : chosen)
            if (asked.hasLive(candidate->idNumber))
                answers.insert(candidate->uuid, questions.replaceCandidate && questions.replaceCandidate(*candidate));
    }

    data::Transaction transaction(m_local);
    const LocalCandidateIndex local(m_local);

    QHash<QString, int> importing; // UUID to position in the import
    QStringList replacedNumbers;
    std::vector<QString> replacing; // by position: the normalised number it replaces, or empty
    for (const FileCandidate* candidate : chosen) {
        QString replaced;
        if (local.hasLive(candidate->idNumber)) {
            // A number that became live since the questions is asked about now.
            const bool replace = answers.contains(candidate->uuid)
                ? answers.value(candidate->uuid)
                : questions.replaceCandidate && questions.replaceCandidate(*candidate);
            if (!replace) {
                ++result.kept;
                continue;
            }
            replaced = data::normalizedIdNumber(candidate->idNumber);
            replacedNumbers << replaced;
            ++result.replaced;
        }
        replacing.push_back(replaced);
        importing.insert(candidate->uuid, int(importing.size()));
    }

    const FileReading reading(*m_file);
    // Which file rows to copy, read without their large columns.
    std::vector<PickedRows> picked;
    QStringList committeeUuids;
    int total = 0;
    QSet<QString> fileUuids;
    for (const FileCandidate& candidate : m_candidates)
        if (!candidate.uuid.trimmed().isEmpty())
            fileUuids.insert(candidate.uuid);
    try {
        collectRows(*m_file, importing, fileUuids, committee, picked, committeeUuids, total, result.strayRows);
    } catch (const data::EngineError& e) {
        throw damagedFile(e);
    }
    Progress counter(progress, total);

    if (committee) {
        const QString owner = QStringLiteral("遴选委员会信息中");
        // A file with groups but no contact record would only empty this department's own.
        result.unitInfoKept = !m_file->scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM 遴选单位信息)")).toBool();
        if (!result.unitInfoKept) {
            m_local.execute(QStringLiteral("DELETE FROM 遴选单位信息"));
            RowCopy unitInfo(m_local, kUnitInfoTable, {});
            Statement infoRows(*m_file, QStringLiteral("SELECT * FROM 遴选单位信息"));
            while (nextFileRow(infoRows)) {
                unitInfo.copy(infoRows, {}, owner);
                counter.advance();
            }
        }
        RowCopy groupCopy(m_local, kCommitteeTable, {});
        RowCopy memberCopy(m_local, kMemberTable, {QStringLiteral("遴选委员会ID")});
        Statement groupRows(*m_file, QStringLiteral("SELECT * FROM 遴选委员会 WHERE 遴选委员会UUID = :uuid"));
        Statement memberRows(*m_file, QStringLiteral("SELECT * FROM 遴选委员会成员 WHERE 遴选委员会UUID = :uuid"));
        for (const QString& uuid : committeeUuids) {
            const data::Params key{{QStringLiteral("uuid"), uuid}};
            // A group of the file replaces the local group of the same UUID with its members.
            m_local.execute(QStringLiteral("DELETE FROM 遴选委员会 WHERE 遴选委员会UUID = :uuid"), key);
            m_local.execute(QStringLiteral("DELETE FROM 遴选委员会成员 WHERE 遴选委员会UUID = :uuid"), key);
            groupRows.bind(key);
            while (nextFileRow(groupRows)) {
                groupCopy.copy(groupRows, {}, owner);
                counter.advance();
            }
            groupRows.reset();
            // Members hang off the local group ID, which their file rows do not know.
            const QVariant localGroup = m_local.scalar(
                QStringLiteral("SELECT ID FROM 遴选委员会 WHERE 遴选委员会UUID = :uuid ORDER BY ID LIMIT 1"), key);
            memberRows.bind(key);
            while (nextFileRow(memberRows)) {
                memberCopy.copy(memberRows, {localGroup}, owner);
                counter.advance();
            }
            memberRows.reset();
        }
        result.committeeTaken = true;
    }

    // Two local candidates never share an identity: one that is still held here after the
    // replacements comes in under a new one, with its rows.
    const QSet<QString> heldUuids = local.uuidsHeldWithout(replacedNumbers);
    std::vector<QString> localUuids(size_t(importing.size()));
    std::vector<QString> owners(size_t(importing.size()));
    for (const FileCandidate* candidate : chosen) {
        const auto position = importing.constFind(candidate->uuid);
        if (position == importing.constEnd())
            continue;
        const bool renew = heldUuids.contains(candidate->uuid);
        localUuids[size_t(*position)] = renew ? data::newIdentityText() : candidate->uuid;
        if (renew)
            ++result.renewedUuids;
        owners[size_t(*position)] = QStringLiteral("候选人%1的").arg(candidate->name);
    }

    // The candidates, stamped with this installation's channel and department and stored
    // with their normalised number; then their related rows, tied to the new local IDs.
    std::vector<qint64> localIds(size_t(importing.size()), 0);
    const QVariant channel = settingValue(readSetting(m_local, kKeyChannel));
    const QVariant department = settingValue(readSetting(m_local, kKeyDepartment));
    for (PickedRows& rows : picked) {
        const bool candidates = rows.table == kCandidateTable;
        RowCopy copy(m_local, rows.table,
                     candidates ? QStringList{QStringLiteral("提名渠道ID"), QStringLiteral("遴选部门ID"), kUuidColumn,
                                              QStringLiteral("证件号码")}
                                : QStringList{QStringLiteral("候选人ID"), kUuidColumn});
        Statement row(
            *m_file,
            QStringLiteral("SELECT * FROM %1 WHERE rowid = :row").arg(Connection::quoteIdentifier(rows.table)));
        const int numberColumn
            = candidates ? int(columnNames(*m_file, rows.table).indexOf(QStringLiteral("证件号码"))) : -1;
        // A replaced candidate's related rows of this table go just before its new ones come
        // in, so that the pages they free are written again while the cache holds them. The
        // rows that are its own carry both its ID and its UUID. Its 候选人 rows go last: until
        // then no new candidate can take one of their IDs.
        std::unique_ptr<Statement> removal;
        if (!candidates)
            removal = std::make_unique<Statement>(
                m_local,
                QStringLiteral("DELETE FROM main.%1 WHERE 候选人ID = :id AND 候选人UUID IS :uuid")
                    .arg(Connection::quoteIdentifier(rows.table)));
        std::stable_sort(rows.rows.begin(), rows.rows.end(),
                         [](const auto& a, const auto& b) { return a.second < b.second; });
        auto next = rows.rows.cbegin();
        for (int candidate = 0; candidate < int(importing.size()); ++candidate) {
            if (const QString& number = replacing[size_t(candidate)]; removal && !number.isEmpty()) {
                for (const LocalCandidateIndex::Candidate& old : local.withNumber(number)) {
                    removal->bind({{QStringLiteral("id"), old.id}, {QStringLiteral("uuid"), old.uuid}});
                    removal->run();
                    removal->reset();
                }
            }
            for (; next != rows.rows.cend() && next->second == candidate; ++next) {
                row.bind({{QStringLiteral("row"), next->first}});
                if (!nextFileRow(row))
                    throw ExchangeError(QStringLiteral("数据文件在读取时被改动，无法导入"));
                const QString& uuid = localUuids[size_t(candidate)];
                const QString& owner = owners[size_t(candidate)];
                if (candidates) {
                    const QVariant number = row.value(numberColumn);
                    copy.copy(row,
                              {channel, department, uuid,
                               number.isNull() ? number : QVariant(data::normalizedIdNumber(number.toString()))},
                              owner);
                    if (localIds[size_t(candidate)] == 0) {
                        localIds[size_t(candidate)] = m_local.lastInsertId();
                        result.importedIds << localIds[size_t(candidate)];
                        ++result.imported;
                    }
                } else {
                    copy.copy(row, {localIds[size_t(candidate)], uuid}, owner);
                }
                row.reset();
                counter.advance();
            }
        }
    }
    // The replaced candidates themselves, live and deleted, with every number replaced.
    Statement removal(m_local, QStringLiteral("DELETE FROM main.候选人 WHERE ID = :id"));
    for (const QString& number : replacedNumbers) {
        for (const LocalCandidateIndex::Candidate& old : local.withNumber(number)) {
            removal.bind({{QStringLiteral("id"), old.id}});
            removal.run();
            removal.reset();
        }
    }

    // Without groups every candidate belongs to the department's "不分组" row; one that comes
    // with a group unknown here (a unit's file has none) would be missing from the opinions.
    if (worksWithoutGroups(m_local)) {
        const QString whole = wholeCommitteeIdentity(m_local);
        Statement regroup(m_local,
                          QStringLiteral("UPDATE 候选人 SET 遴选委员会UUID = :whole WHERE ID = :id AND "
                                         "(遴选委员会UUID IS NULL OR 遴选委员会UUID NOT IN "
                                         "(SELECT 遴选委员会UUID FROM 遴选委员会 WHERE 遴选委员会UUID IS NOT NULL))"));
        for (const qint64 id : localIds) {
            if (id == 0)
                continue;
            regroup.bind({{QStringLiteral("whole"), whole}, {QStringLiteral("id"), id}});
            regroup.run();
            regroup.reset();
        }
    }

    transaction.commit();
    return result;
}

} // namespace qvr::exchange
