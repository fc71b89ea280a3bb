// An exchange file whose rows, values and extra schema the fuzzer decides, imported into a real
// working database: the import either comes through with the database's promises kept or is
// refused with a message, and a refusal leaves the working database exactly as it was.

#include "fuzz_support.h"

#include "core/identity_text.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/field_kind.h"
#include "data/engine/statement.h"
#include "data/engine/transaction.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_reader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

using namespace qvr;
using data::Connection;
using data::Statement;
using qvr::fuzz::expect;

namespace {

const QString kCandidateUuids[] = {
    QStringLiteral("{11111111-1111-1111-1111-111111111111}"), QStringLiteral("{22222222-2222-2222-2222-222222222222}"),
    QStringLiteral("{33333333-3333-3333-3333-333333333333}"), QString(), QStringLiteral(" ")};
// A live local candidate holds the first number and the local UUID below, a deleted one the
// third; the fourth is the first as a user may type it.
const QString kIdNumbers[] = {QStringLiteral("11010519491231002X"), QStringLiteral("440524188001010014"),
                              QStringLiteral("110105194912310029"), QStringLiteral("11010519491231002x "), QString()};
const QString kLocalCandidateUuid = QStringLiteral("{44444444-4444-4444-4444-444444444444}");
const QString kGroupUuids[] = {QStringLiteral("{55555555-5555-5555-5555-555555555555}"),
                               QStringLiteral("{66666666-6666-6666-6666-666666666666}"), QString()};

struct Place {
    QTemporaryDir dir;
    QString base; // the working database before any run, with a few candidates and a group
    QString password;
};

void addLocalCandidate(Connection& db, const QString& number, const QString& uuid, const QString& deleted)
{
    db.execute(
        QStringLiteral("INSERT INTO 候选人 (增选年度, 姓名, 证件类型, 证件号码, 性别, 候选人UUID, 是否删除) "
                       "VALUES ('2011', '本地', '居民身份证', :number, '女', :uuid, :deleted)"),
        {{QStringLiteral("number"), number}, {QStringLiteral("uuid"), uuid}, {QStringLiteral("deleted"), deleted}});
    const qint64 id = db.lastInsertId();
    for (const QString& table : exchange::kRelatedTables)
        db.execute(QStringLiteral("INSERT INTO %1 (候选人ID, 候选人UUID, 增选年度) VALUES (:id, :uuid, '2011')")
                       .arg(Connection::quoteIdentifier(table)),
                   {{QStringLiteral("id"), id}, {QStringLiteral("uuid"), uuid}});
}

// Key derivation is what an open costs, and it is not under test: the working copy and every
// file of the run are keyed with one iteration, set as the engine's default for new keys.
Place& place()
{
    // Destroyed at exit, which removes the folder.
    static const std::unique_ptr<Place> made = [] {
        auto p = std::make_unique<Place>();
        p->password = data::databasePassword();
        p->base = p->dir.filePath(QStringLiteral("base.mdb"));
        const QString delivered = p->dir.filePath(QStringLiteral("delivered.mdb"));
        QFile::copy(QStringLiteral(QVR_DELIVERED_DB), delivered);
        QFile::setPermissions(delivered, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        {
            auto source = Connection::open(delivered, p->password);
            source->execute(QStringLiteral("PRAGMA cipher_default_kdf_iter = 1"));
            Connection::createDatabase(p->base, p->password);
            source->execute(QStringLiteral("ATTACH :file AS fast KEY :key"),
                            {{QStringLiteral("file"), p->base}, {QStringLiteral("key"), p->password}});
            source->scalar(QStringLiteral("SELECT sqlcipher_export('fast')"));
            source->execute(QStringLiteral("DETACH fast"));
        }
        auto db = Connection::open(p->base, p->password);
        addLocalCandidate(*db, kIdNumbers[0], kLocalCandidateUuid, QStringLiteral("否"));
        addLocalCandidate(*db, kIdNumbers[2], data::newIdentityText(), QStringLiteral("是"));
        db->execute(
            QStringLiteral("INSERT INTO 遴选委员会 (遴选委员会UUID, 增选年度, 遴选部门ID, 序号, 名称, 投票人数) "
                           "VALUES (:uuid, '2011', 7, 1, '本地组', 9)"),
            {{QStringLiteral("uuid"), kGroupUuids[0]}});
        db->execute(QStringLiteral("INSERT INTO 遴选委员会成员 (增选年度, 遴选委员会ID, 遴选委员会UUID, 序号, 姓名) "
                                   "VALUES ('2011', :group, :uuid, 1, '委员')"),
                    {{QStringLiteral("group"), db->lastInsertId()}, {QStringLiteral("uuid"), kGroupUuids[0]}});
        return p;
    }();
    return *made;
}

// Every row of every table and the schema itself: equal digests, equal databases. The engine
// quotes the values, each table's in one text, so that the check costs little beside the import.
QByteArray digest(Connection& db)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    QStringList tables;
    Statement schema(db, QStringLiteral("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    while (schema.step()) {
        for (int c = 0; c < 3; ++c)
            hash.addData(schema.value(c).toString().toUtf8() + '\x1f');
        if (schema.value(0).toString() == QStringLiteral("table"))
            tables << schema.value(1).toString();
    }
    db.clearSchemaCache();
    for (const QString& table : tables) {
        QStringList values{QStringLiteral("quote(rowid)")};
        for (const data::TableColumn& column : db.tableColumns(table))
            values << QStringLiteral("quote(%1)").arg(Connection::quoteIdentifier(column.name));
        Statement rows(db,
                       QStringLiteral("SELECT group_concat(%1, char(30)) FROM (SELECT rowid, * FROM %2 "
                                      "ORDER BY rowid)")
                           .arg(values.join(QStringLiteral(" || ',' || ")), Connection::quoteIdentifier(table)));
        rows.step();
        hash.addData(rows.bytes(0));
    }
    return hash.result();
}

const QString& pick(FuzzedDataProvider& data, const QString* choices, int count)
{
    return choices[data.ConsumeIntegralInRange(0, count - 1)];
}

// How often a value is anything at all rather than what its column holds: never, one in 64,
// one in 8 or every other, chosen once per file so that clean files reach the import.
int noiseOdds = 0;

// `row` spreads the plain choices over the rows: the candidates of a file differ by default.
QVariant columnValue(FuzzedDataProvider& data, const QString& column, const data::ColumnType& type, int row = 0)
{
    const bool noise = noiseOdds > 0 && data.ConsumeIntegralInRange(1, noiseOdds) == 1;
    switch (noise ? data.ConsumeIntegralInRange(0, 4) : 5) {
    case 0:
        return QVariant();
    case 1:
        return data.ConsumeIntegral<qint64>();
    case 2:
        return data.ConsumeFloatingPoint<double>();
    case 3:
        return qvr::fuzz::unitsText(data, 60);
    case 4:
        return QByteArray::fromStdString(data.ConsumeRandomLengthString(64));
    default:
        break;
    }
    const int choice = data.ConsumeIntegralInRange(0, 5);
    if (column == QStringLiteral("候选人UUID"))
        return choice == 5 ? kLocalCandidateUuid : kCandidateUuids[(choice + row) % 5];
    if (column == QStringLiteral("遴选委员会UUID"))
        return kGroupUuids[(choice + row) % 3];
    if (column == QStringLiteral("证件号码"))
        return kIdNumbers[(choice + row) % 5];
    if (column == QStringLiteral("是否删除"))
        return data.ConsumeIntegralInRange(0, 5) == 5 ? QStringLiteral("是") : QStringLiteral("否");
    if (column == QStringLiteral("增选年度"))
        return QStringLiteral("2011");
    switch (type.kind) {
    case data::FieldKind::Integer:
    case data::FieldKind::AutoInc:
        return data.ConsumeIntegralInRange<qint64>(-2, 12);
    case data::FieldKind::Float:
        return data.ConsumeFloatingPoint<double>();
    case data::FieldKind::DateTime:
        return QStringLiteral("19%1-0%2-1%3 08:00:00")
            .arg(data.ConsumeIntegralInRange(10, 99))
            .arg(data.ConsumeIntegralInRange(1, 9))
            .arg(data.ConsumeIntegralInRange(0, 9));
    case data::FieldKind::Blob:
        return QByteArray::fromStdString(data.ConsumeRandomLengthString(256));
    default: {
        QString text = qvr::fuzz::utf8Text(data, 24);
        return type.size > 0 && data.ConsumeBool() ? text.left(type.size) : text;
    }
    }
}

void insertRow(Connection& file, const QString& table, const std::vector<data::TableColumn>& columns,
               const QVariantList& values)
{
    QStringList markers;
    for (qsizetype i = 0; i < values.size(); ++i)
        markers << QStringLiteral("?");
    Statement insert(file,
                     QStringLiteral("INSERT INTO %1 VALUES (%2)")
                         .arg(Connection::quoteIdentifier(table), markers.join(QLatin1Char(','))));
    for (qsizetype i = 0; i < values.size(); ++i)
        insert.bindValue(int(i) + 1, values[i]);
    insert.run();
    (void)columns;
}

// One exchange table in the local layout, or, when `broken`, missing, widened, narrowed, with
// two columns swapped, or a view.
void writeTable(Connection& file, Connection& local, const QString& table, bool broken, FuzzedDataProvider& data)
{
    std::vector<data::TableColumn> columns = local.tableColumns(table);
    const int shape = broken ? data.ConsumeIntegralInRange(0, 4) : -1;
    if (shape == 0)
        return; // missing
    if (shape == 1)
        columns.push_back({QStringLiteral("多余"), QStringLiteral("TEXT(10)")});
    if (shape == 2 && !columns.empty())
        columns.pop_back();
    if (shape == 3 && columns.size() > 2)
        std::swap(columns[1], columns[2]);
    QStringList definitions;
    for (const data::TableColumn& column : columns)
        definitions << Connection::quoteIdentifier(column.name) + QLatin1Char(' ') + column.declaredType;
    const QString name = shape == 4 ? QStringLiteral("底表_") + table : table;
    file.execute(QStringLiteral("CREATE TABLE %1 (%2)")
                     .arg(Connection::quoteIdentifier(name), definitions.join(QLatin1Char(','))));
    if (shape == 4)
        file.execute(QStringLiteral("CREATE VIEW %1 AS SELECT * FROM %2")
                         .arg(Connection::quoteIdentifier(table), Connection::quoteIdentifier(name)));

    const bool settings = table == exchange::kSettingsTable;
    // The candidates get rows also when the fuzzer's bytes have run out.
    const int rows = settings                ? 4
        : table == exchange::kCandidateTable ? 3 - data.ConsumeIntegralInRange(0, 3)
                                             : data.ConsumeIntegralInRange(0, 3);
    const QString version = data::readSetting(local, exchange::kKeyVersion);
    for (int r = 0; r < rows; ++r) {
        QVariantList values;
        if (settings && columns.size() == 2) {
            // 软件版本 must match for anything else to be read; the department decides the committee.
            static const QString keys[]
                = {exchange::kKeyVersion, exchange::kKeyDepartment, exchange::kKeyChannel, exchange::kKeyIsUnit};
            values << keys[r];
            if (r == 0)
                values << (data.ConsumeIntegralInRange(0, 7) == 7 ? columnValue(data, keys[r], {}) : QVariant(version));
            else
                values << (data.ConsumeBool() ? QVariant(QString::number(data.ConsumeIntegralInRange(0, 8)))
                                              : columnValue(data, keys[r], {}));
        } else {
            for (const data::TableColumn& column : columns)
                values << columnValue(data, column.name,
                                      data::parseDeclaredType(column.declaredType, column.autoIncrement), r);
        }
        insertRow(file, name, columns, values);
    }
}

// Schema the reader should never be led by: triggers, views and tables of other names.
void writeExtras(Connection& file, FuzzedDataProvider& data)
{
    const int extras = data.ConsumeIntegralInRange(0, 3);
    for (int i = 0; i < extras; ++i) {
        try {
            switch (data.ConsumeIntegralInRange(0, 3)) {
            case 0:
                file.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS 多余表 (a, b)"));
                break;
            case 1:
                file.execute(QStringLiteral("CREATE VIEW IF NOT EXISTS 多余视图 AS SELECT 1 AS a"));
                break;
            case 2:
                if (file.tableExists(exchange::kCandidateTable))
                    file.execute(QStringLiteral("CREATE TRIGGER IF NOT EXISTS 多余触发器 AFTER UPDATE ON 候选人 "
                                                "BEGIN DELETE FROM 候选人; END"));
                break;
            default:
                file.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS \"候选人 \" (ID)"));
            }
        } catch (const data::EngineError&) {
            // Schema this file cannot take (a trigger on a view): the file goes without it.
        }
    }
}

void damage(const QString& path, FuzzedDataProvider& data)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) || file.size() == 0)
        return;
    file.seek(data.ConsumeIntegralInRange<qint64>(0, file.size() - 1));
    file.write(QByteArray::fromStdString(data.ConsumeBytesAsString(data.ConsumeIntegralInRange(1, 16))));
}

void beInstallation(Connection& db, FuzzedDataProvider& data)
{
    auto set = [&](const QString& key, const QString& value) {
        db.execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = :value WHERE 字段 = :key"),
                   {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
    };
    set(exchange::kKeyChannel, QString::number(data.ConsumeIntegralInRange(0, 3)));
    set(exchange::kKeyDepartment, QString::number(data.ConsumeIntegralInRange(0, 8)));
    set(exchange::kKeyIsUnit, data.ConsumeBool() ? QStringLiteral("1") : QStringLiteral("0"));
    set(QStringLiteral("是否分组"), data.ConsumeBool() ? QStringLiteral("1") : QStringLiteral("0"));
}

// What an import must leave behind: one live candidate per identity number, one candidate per
// UUID, and related rows that belong to a candidate.
void checkPromises(Connection& db)
{
    expect(db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM 候选人 WHERE 是否删除 = '否' AND "
                                    "trim(ifnull(证件号码, '')) <> '' GROUP BY upper(trim(证件号码)) "
                                    "HAVING count(*) > 1)"))
                   .toInt()
               == 0,
           "two live candidates with one identity number");
    expect(db.scalar(QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM 候选人 WHERE 候选人UUID IS NOT NULL "
                                    "GROUP BY 候选人UUID HAVING count(*) > 1)"))
                   .toInt()
               == 0,
           "two candidates with one 候选人UUID");
    for (const QString& table : exchange::kRelatedTables)
        expect(db.scalar(QStringLiteral("SELECT count(*) FROM %1 r WHERE NOT EXISTS (SELECT 1 FROM 候选人 c "
                                        "WHERE c.ID = r.候选人ID AND c.候选人UUID IS r.候选人UUID)")
                             .arg(Connection::quoteIdentifier(table)))
                       .toInt()
                   == 0,
               "a related row without its candidate", table);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// QVR_FUZZ_TELL=1 says how each run ended: how much of the corpus gets past the checks.
void tell(const QString& outcome)
{
    static const bool telling = qEnvironmentVariableIsSet("QVR_FUZZ_TELL");
    if (telling)
        std::fprintf(stderr, "%s\n", outcome.left(120).toUtf8().constData());
}

// The user's side of an import, read before the file so that it keeps its place in the input.
struct Choices {
    int uuids = 0; // 0: all candidates of the file; 1: some of them; 2: UUIDs the file may not hold
    bool committee = false;
    bool replace = false;
    int cancelAt = -1; // the progress count at which the user cancels; -1: never

    explicit Choices(FuzzedDataProvider& data)
        : uuids(data.ConsumeIntegralInRange(0, 2)), committee(data.ConsumeBool()), replace(data.ConsumeBool())
    {
        if (data.ConsumeIntegralInRange(0, 15) == 15)
            cancelAt = data.ConsumeIntegralInRange(0, 8);
    }
};

void runImport(Connection& local, const QString& filePath, const Choices& choices, FuzzedDataProvider& data)
{
    // The file as it stands between statements is the database: equal bytes, nothing changed.
    // Rolled-back pages are written back encrypted anew, so other bytes are compared by content.
    const QByteArray before = fileBytes(local.path());
    exchange::ExchangeReader reader(local, place().password);
    try {
        reader.open(filePath);
        QStringList uuids;
        switch (choices.uuids) {
        case 0:
            uuids = reader.allUuids();
            break;
        case 1:
            for (const QString& uuid : reader.allUuids())
                if (data.ConsumeBool())
                    uuids << uuid;
            break;
        default:
            uuids << pick(data, kCandidateUuids, 5) << kLocalCandidateUuid;
        }
        const bool committee = choices.committee;
        const bool replace = choices.replace;
        exchange::ImportQuestions questions;
        questions.takeOverCommittee = [committee] { return committee; };
        questions.replaceCandidate = [replace](const exchange::FileCandidate&) { return replace; };
        const int cancelAt = choices.cancelAt;
        const exchange::ImportResult result
            = reader.import(uuids, questions, [cancelAt](int done, int) { return done != cancelAt; });
        expect(result.imported == int(result.importedIds.size()), "imported count and IDs differ");
        tell(QStringLiteral("imported %1, replaced %2, kept %3%4")
                 .arg(result.imported)
                 .arg(result.replaced)
                 .arg(result.kept)
                 .arg(result.committeeTaken ? QStringLiteral(", committee taken") : QString()));
    } catch (const exchange::ExchangeError& refused) {
        tell(QStringLiteral("refused: ") + refused.message());
        expect(!refused.message().trimmed().isEmpty(), "a refusal without a message");
        if (fileBytes(local.path()) != before) {
            const QString copy = local.path() + QStringLiteral(".before");
            QFile::remove(copy);
            QFile saved(copy);
            saved.open(QIODevice::WriteOnly);
            saved.write(before);
            saved.close();
            auto unchanged = Connection::open(copy, place().password);
            expect(digest(local) == digest(*unchanged), "a refused import changed the working database",
                   refused.message());
        }
        return;
    }
    checkPromises(local);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    FuzzedDataProvider data(bytes, size);
    Place& p = place();
    const QString workPath = p.dir.filePath(QStringLiteral("work.mdb"));
    const QString filePath = p.dir.filePath(QStringLiteral("file.mdb"));
    QFile::remove(workPath);
    QFile::remove(filePath);
    QFile::copy(p.base, workPath);
    QFile::setPermissions(workPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Nothing here has to survive a power cut: syncing would be most of the time of a run.
    auto local = Connection::open(workPath, p.password);
    local->execute(QStringLiteral("PRAGMA synchronous = OFF"));
    beInstallation(*local, data);
    const Choices choices(data);
    {
        Connection::createDatabase(filePath, p.password);
        auto file = Connection::open(filePath, p.password);
        file->execute(QStringLiteral("PRAGMA synchronous = OFF"));
        data::Transaction writing(*file);
        static const int odds[] = {0, 64, 8, 2};
        noiseOdds = odds[data.ConsumeIntegralInRange(0, 3)];
        const QStringList tables = exchange::exchangeTables();
        // Half the files have one table of another shape. The fuzzer's choices read as 0 once its
        // bytes are used up, and 0 is always the plain choice: here, no table broken.
        const int broken = int(2 * tables.size()) - 1 - data.ConsumeIntegralInRange(0, int(2 * tables.size()) - 1);
        for (int t = 0; t < tables.size(); ++t)
            writeTable(*file, *local, tables[t], t == broken, data);
        writeExtras(*file, data);
        writing.commit();
    }
    // Now and then a file damaged on its way: the engine finds it at whichever page is read.
    if (data.ConsumeIntegralInRange(0, 15) == 15)
        damage(filePath, data);
    runImport(*local, filePath, choices, data);
    return 0;
}
