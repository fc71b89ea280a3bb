// Measures the data layer against the bare SQLCipher calls doing the same work, in the
// same run, and prints each figure as a ratio (ours / bare):
//   1. start-up data work: open the delivered database and every start-up query of the
//      data module;
//   2. a full dossier: a candidate with every related table at its row limit, a 300 KB
//      photo and a 200 KB document, loaded into client datasets and written back with one
//      changed row per table.
// Usage: bench_data [rounds]   (median of the rounds; default 15)
#define SQLITE_HAS_CODEC 1
#include "data/database_files.h"
#include "data/engine/client_dataset.h"
#include "data/engine/connection.h"
#include "data/engine/provider.h"
#include "data/engine/query.h"
#include "data/engine/statement.h"
#include "data/engine/transaction.h"
#include "data/global_data.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <sqlcipher/sqlite3.h>

using namespace qvr::data;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Work>
double timeMs(Work&& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

// Reads every column of every row the way a bare caller would.
void readAll(sqlite3* db, const QByteArray& sql, sqlite3_int64 parameter = 0)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("prepare failed: %s", sqlite3_errmsg(db));
    if (sqlite3_bind_parameter_count(stmt) > 0)
        sqlite3_bind_int64(stmt, 1, parameter);
    volatile size_t sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER: sink = sink + size_t(sqlite3_column_int64(stmt, i)); break;
            case SQLITE_FLOAT: sink = sink + size_t(sqlite3_column_double(stmt, i)); break;
            case SQLITE_TEXT: sink = sink + size_t(sqlite3_column_bytes(stmt, i)) + (sqlite3_column_text(stmt, i) ? 1 : 0); break;
            case SQLITE_BLOB: sink = sink + size_t(sqlite3_column_bytes(stmt, i)) + (sqlite3_column_blob(stmt, i) ? 1 : 0); break;
            default: break;
            }
        }
    }
    sqlite3_finalize(stmt);
}

void execBare(sqlite3* db, const QByteArray& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("exec failed: %s", error);
}

// ---- figure 1 ------------------------------------------------------------------------

double startupOurs(const QString& path)
{
    return timeMs([&] {
        TGlobalData data;
        if (!data.DataModuleCreate(path, databasePassword()).isEmpty())
            qFatal("data module failed to open");
    });
}

double startupBare(const QString& path, const QList<QByteArray>& statements)
{
    return timeMs([&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        const QByteArray key = databasePassword().toUtf8();
        sqlite3_key(db, key.constData(), int(key.size()));
        execBare(db, "SELECT count(*) FROM sqlite_master");
        for (const QByteArray& sql : statements)
            readAll(db, sql);
        sqlite3_close(db);
    });
}

// ---- figure 2 ------------------------------------------------------------------------

struct DossierTable {
    const char* stem;
    const char* table;
    int rows;
    const char* order;
};

// The editor's fourteen tables, with the row limits of its lists.
const DossierTable kDossier[] = {
    {"Party", "候选人所属党派", 3, "ORDER BY 序号"},    {"SchoolRecord", "候选人主要学历", 6, "ORDER BY 序号"},
    {"Experience", "候选人主要经历", 10, "ORDER BY 序号"}, {"PartTimeJob", "候选人主要兼职", 6, "ORDER BY 序号"},
    {"Prize", "候选人科技奖项", 6, "ORDER BY 序号"},      {"Patent", "候选人发明专利", 6, "ORDER BY 序号"},
    {"Paper", "候选人论文专著", 10, "ORDER BY 序号"},     {"Fruit", "候选人主要成果", 5, "ORDER BY 序号"},
    {"Candidate", "候选人", 1, ""},                       {"ExtraInfo", "候选人补充信息", 1, ""},
    {"Company", "候选人工作单位", 1, ""},                 {"Contact", "候选人联系信息", 1, ""},
    {"SocietyJob", "候选人社会职务", 5, "ORDER BY 序号"}, {"AcadList", "候选人提名院士", 6, "ORDER BY 创建时间"},
};

QString selectOf(const DossierTable& t)
{
    const QString key = QString::fromUtf8(t.table) == QStringLiteral("候选人") ? QStringLiteral("ID") : QStringLiteral("候选人ID");
    return QStringLiteral("SELECT * FROM %1 WHERE %2=:ID %3").arg(QString::fromUtf8(t.table), key, QString::fromUtf8(t.order));
}

// Fills a row of the table: text columns to a realistic length, numbers, dates.
void insertFilledRow(Connection& db, const QString& table, const QVariantMap& fixed)
{
    QStringList names;
    QStringList markers;
    QVariantMap params;
    int i = 0;
    for (const TableColumn& column : db.tableColumns(table)) {
        if (column.autoIncrement)
            continue;
        QVariant value = fixed.value(column.name);
        if (!fixed.contains(column.name)) {
            const ColumnType type = parseDeclaredType(column.declaredType);
            if (type.kind == FieldKind::Text || type.kind == FieldKind::FixedText)
                value = QString(std::min(type.size, 12), QChar(0x5B57));
            else if (type.kind == FieldKind::Memo)
                value = QString(300, QChar(0x6587));
            else if (type.kind == FieldKind::Integer)
                value = 1;
            else if (type.kind == FieldKind::DateTime)
                value = QDateTime(QDate(2010, 5, 1), QTime(8, 30));
            else
                continue;
        }
        names << Connection::quoteIdentifier(column.name);
        markers << QStringLiteral(":p%1").arg(i);
        params.insert(QStringLiteral("p%1").arg(i++), value);
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(Connection::quoteIdentifier(table), names.join(QLatin1Char(',')), markers.join(QLatin1Char(','))),
               params);
}

qint64 makeDossier(Connection& db)
{
    insertFilledRow(db, QStringLiteral("候选人"), {{QStringLiteral("是否删除"), QStringLiteral("否")}});
    const qint64 id = db.lastInsertId();
    const QString uuid = QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}");
    for (const DossierTable& t : kDossier) {
        const QString table = QString::fromUtf8(t.table);
        if (table == QStringLiteral("候选人"))
            continue;
        for (int n = 1; n <= t.rows; ++n) {
            QVariantMap fixed{{QStringLiteral("候选人ID"), id}, {QStringLiteral("候选人UUID"), uuid},
                              {QStringLiteral("增选年度"), QStringLiteral("2011")}, {QStringLiteral("序号"), n}};
            if (table == QStringLiteral("候选人补充信息")) {
                fixed.insert(QStringLiteral("照片"), QByteArray(300 * 1024, 'p'));
                fixed.insert(QStringLiteral("主要成就文档"), QByteArray(200 * 1024, 'd'));
            }
            insertFilledRow(db, table, fixed);
        }
    }
    return id;
}

// The one text column changed in each table's first row.
QString changedColumn(Connection& db, const QString& table)
{
    for (const TableColumn& column : db.tableColumns(table)) {
        const ColumnType type = parseDeclaredType(column.declaredType);
        if (type.kind == FieldKind::Text && type.size >= 10 && !column.name.contains(QStringLiteral("UUID"))
            && column.name != QStringLiteral("增选年度"))
            return column.name;
    }
    return QStringLiteral("提名院士所在学部ID");
}

// The new value for that column in one round: text, or a number for a number column.
QVariant changedValue(const QString& column, int round)
{
    if (column.endsWith(QStringLiteral("ID")))
        return round + 1;
    return QStringLiteral("改%1").arg(round);
}

double dossierOurs(Connection& db, qint64 id, int round)
{
    return timeMs([&] {
        std::vector<std::unique_ptr<Query>> queries;
        std::vector<std::unique_ptr<Provider>> providers;
        std::vector<std::unique_ptr<ClientDataSet>> sets;
        for (const DossierTable& t : kDossier) {
            auto query = std::make_unique<Query>(&db);
            query->setSql(selectOf(t));
            query->setParam(QStringLiteral("ID"), id);
            if (QString::fromUtf8(t.stem) == QStringLiteral("ExtraInfo"))
                query->setKeyFields({QStringLiteral("候选人ID")});
            auto provider = std::make_unique<Provider>(query.get());
            auto cds = std::make_unique<ClientDataSet>();
            cds->setProvider(provider.get());
            cds->open();
            queries.push_back(std::move(query));
            providers.push_back(std::move(provider));
            sets.push_back(std::move(cds));
        }
        // The editor shows the photo and hands the document to the word processor.
        ClientDataSet& extra = *sets[9];
        volatile qsizetype sink = extra.fieldByName(QStringLiteral("照片")).asBytes().size()
                                  + extra.fieldByName(QStringLiteral("主要成就文档")).asBytes().size();
        (void)sink;
        for (size_t i = 0; i < sets.size(); ++i) {
            ClientDataSet& cds = *sets[i];
            cds.first();
            cds.edit();
            const QString column = changedColumn(db, QString::fromUtf8(kDossier[i].table));
            cds.fieldByName(column).setValue(changedValue(column, round));
            cds.post();
        }
        Transaction transaction(db);
        for (auto& cds : sets)
            cds->writeUpdates(0);
        transaction.commit();
        for (auto& cds : sets)
            cds->mergeWrittenChanges();
    });
}

double dossierBare(Connection& db, qint64 id, int round)
{
    sqlite3* handle = db.handle();
    return timeMs([&] {
        for (const DossierTable& t : kDossier)
            readAll(handle, selectOf(t).toUtf8(), id);
        execBare(handle, "SAVEPOINT bare");
        for (const DossierTable& t : kDossier) {
            const QString table = QString::fromUtf8(t.table);
            const bool extra = table == QStringLiteral("候选人补充信息");
            const QString key = table == QStringLiteral("候选人") ? QStringLiteral("ID") : QStringLiteral("候选人ID");
            const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                                    .arg(table, changedColumn(db, table),
                                         extra ? QStringLiteral("候选人ID = ?")
                                               : QStringLiteral("ID = (SELECT ID FROM %1 WHERE %2 = ? %3 LIMIT 1)")
                                                     .arg(table, key, QString::fromUtf8(t.order)));
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
            const QVariant value = changedValue(changedColumn(db, table), round + 1000);
            if (value.typeId() == QMetaType::Int) {
                sqlite3_bind_int64(stmt, 1, value.toInt());
            } else {
                const QByteArray text = value.toString().toUtf8();
                sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            sqlite3_bind_int64(stmt, 2, id);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                qFatal("update failed: %s", sqlite3_errmsg(handle));
            sqlite3_finalize(stmt);
        }
        execBare(handle, "RELEASE bare");
    });
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int rounds = argc > 1 ? std::max(3, atoi(argv[1])) : 15;
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("qvr2011.mdb"));
    if (!QFile::copy(QStringLiteral(QVR_DELIVERED_DB), path))
        qFatal("cannot copy the delivered database");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    // Figure 1.
    QList<QByteArray> startupStatements;
    {
        TGlobalData probe;
        for (Query* query : probe.queries())
            if (query->tag == 1)
                startupStatements << query->sql().toUtf8();
    }
    std::vector<double> ours;
    std::vector<double> bare;
    startupBare(path, startupStatements); // warm the file cache
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(startupOurs(path));
        bare.push_back(startupBare(path, startupStatements));
    }
    const double startRatio = median(ours) / median(bare);
    out << QStringLiteral("start-up data work (open + %1 start-up queries): ours %2 ms, bare %3 ms, ratio %4 (target <= 1.5)")
               .arg(startupStatements.size())
               .arg(median(ours), 0, 'f', 2)
               .arg(median(bare), 0, 'f', 2)
               .arg(startRatio, 0, 'f', 2)
        << Qt::endl;

    // Figure 2.
    auto db = Connection::open(path, databasePassword());
    const qint64 id = makeDossier(*db);
    ours.clear();
    bare.clear();
    dossierBare(*db, id, 0);
    for (int i = 0; i < rounds; ++i) {
        ours.push_back(dossierOurs(*db, id, i));
        bare.push_back(dossierBare(*db, id, i));
    }
    const double dossierRatio = median(ours) / median(bare);
    out << QStringLiteral("full dossier load and save (14 tables, 300 KB photo, 200 KB document): ours %1 ms, bare %2 ms, "
                          "ratio %3 (target <= 2)")
               .arg(median(ours), 0, 'f', 2)
               .arg(median(bare), 0, 'f', 2)
               .arg(dossierRatio, 0, 'f', 2)
        << Qt::endl;
    return 0;
}
