// Gives the benchmarks their common pieces: a private copy of the delivered database, timing by
// median, bare SQLCipher reads and statements to measure the program against, and builders of
// candidate dossiers. SQLITE_HAS_CODEC is defined before the SQLCipher header is included so that
// header declares its encryption calls. insertFilledRow is the one writer, and makeDossier and
// addLightCandidates fix a few columns and leave the rest to it. kDossier drives the dossier
// measure: selectOf builds each table's read, and dossierBare times those reads plus one update
// per table, whose column and value come from changedColumn and changedValue.
#define SQLITE_HAS_CODEC 1
#include "bench_support.h"

#include "data/engine/field_kind.h"
#include "data/engine/transaction.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <sqlcipher/sqlite3.h>
#include <vector>

namespace qvr::bench {

using namespace qvr::data;

QString copyDeliveredDatabase(const QTemporaryDir& folder, const QString& delivered)
{
    const QString path = folder.filePath(QStringLiteral("qvr2011.mdb"));
    if (!QFile::copy(delivered, path))
        qFatal("cannot copy the delivered database");
    // QFile::copy keeps the source's permissions; this makes the copy writable by its owner
    // whatever the delivered file's mode.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return path;
}

// Sorts a copy; for an even count, index size / 2 takes the upper middle value, the third of four.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Reads every column of every row the way a bare caller would.
void readAll(sqlite3* db, const QByteArray& sql, long long parameter)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK)
        qFatal("prepare failed: %s", sqlite3_errmsg(db));
    // Only parameter 1 is bound, such as selectOf's :ID; statements with none run as written.
    if (sqlite3_bind_parameter_count(stmt) > 0)
        sqlite3_bind_int64(stmt, 1, parameter);
    // volatile, so the fetched values are used and the reads cannot be dropped as dead work.
    volatile size_t sink = 0;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            switch (sqlite3_column_type(stmt, i)) {
            case SQLITE_INTEGER:
                sink = sink + size_t(sqlite3_column_int64(stmt, i));
                break;
            case SQLITE_FLOAT:
                sink = sink + size_t(sqlite3_column_double(stmt, i));
                break;
            case SQLITE_TEXT:
                // Fetching the text itself, not only its length, makes SQLite produce the value a
                // caller would read.
                sink = sink + size_t(sqlite3_column_bytes(stmt, i)) + (sqlite3_column_text(stmt, i) ? 1 : 0);
                break;
            case SQLITE_BLOB:
                sink = sink + size_t(sqlite3_column_bytes(stmt, i)) + (sqlite3_column_blob(stmt, i) ? 1 : 0);
                break;
            default:
                break;
            }
        }
    }
    sqlite3_finalize(stmt);
}

// Runs the statements without a row callback; any failure aborts the benchmark with SQLite's
// message.
void execBare(sqlite3* db, const QByteArray& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("exec failed: %s", error);
}

// The editor's fourteen tables, with the row limits of its lists.
const DossierTable kDossier[14] = {
    {"Party", "候选人所属党派", 3, "ORDER BY 序号"},
    {"SchoolRecord", "候选人主要学历", 6, "ORDER BY 序号"},
    {"Experience", "候选人主要经历", 10, "ORDER BY 序号"},
    {"PartTimeJob", "候选人主要兼职", 6, "ORDER BY 序号"},
    {"Prize", "候选人科技奖项", 6, "ORDER BY 序号"},
    {"Patent", "候选人发明专利", 6, "ORDER BY 序号"},
    {"Paper", "候选人论文专著", 10, "ORDER BY 序号"},
    {"Fruit", "候选人主要成果", 5, "ORDER BY 序号"},
    {"Candidate", "候选人", 1, ""},
    {"ExtraInfo", "候选人补充信息", 1, ""},
    {"Company", "候选人工作单位", 1, ""},
    {"Contact", "候选人联系信息", 1, ""},
    {"SocietyJob", "候选人社会职务", 5, "ORDER BY 序号"},
    {"AcadList", "候选人提名院士", 6, "ORDER BY 创建时间"},
};

// Keys 候选人 by its own ID and every other table by 候选人ID, then appends the table's order; the Party
// entry gives SELECT * FROM 候选人所属党派 WHERE 候选人ID=:ID ORDER BY 序号.
QString selectOf(const DossierTable& t)
{
    const QString key
        = QString::fromUtf8(t.table) == QStringLiteral("候选人") ? QStringLiteral("ID") : QStringLiteral("候选人ID");
    return QStringLiteral("SELECT * FROM %1 WHERE %2=:ID %3")
        .arg(QString::fromUtf8(t.table), key, QString::fromUtf8(t.order));
}

namespace {

// Columns whose values the editor checks before it saves, or the import when it reads a
// file: filled as a person would.
const QVariantMap kCheckedValues{{QStringLiteral("增选年度"), QStringLiteral("2011")},
                                 {QStringLiteral("开始年月"), QStringLiteral("1990.9")},
                                 {QStringLiteral("结束年月"), QStringLiteral("1995.7")},
                                 {QStringLiteral("电子邮箱"), QStringLiteral("zi@example.com")},
                                 {QStringLiteral("邮政编码"), QStringLiteral("100081")},
                                 {QStringLiteral("家庭邮政编码"), QStringLiteral("100081")},
                                 {QStringLiteral("邮编"), QStringLiteral("100081")}};

} // namespace

// Fills a row of the table: text columns to a realistic length, numbers, dates.
void insertFilledRow(Connection& db, const QString& table, const QVariantMap& fixed)
{
    QStringList names;
    QStringList markers;
    QVariantMap params;
    int i = 0;
    // Auto-increment columns stay out of the insert so the database assigns them; fixed keys the
    // table has no column for are never read, so one map can serve several tables.
    for (const TableColumn& column : db.tableColumns(table)) {
        if (column.autoIncrement)
            continue;
        // A value the caller fixed wins, then the checked values, then a default by declared kind.
        QVariant value = fixed.value(column.name);
        if (!fixed.contains(column.name) && kCheckedValues.contains(column.name)) {
            value = kCheckedValues.value(column.name);
        } else if (!fixed.contains(column.name)) {
            // Text takes at most 12 characters: a declared size of 50 gives 12, a size of 4 gives
            // 4. Columns of a kind not handled here get no value from this insert.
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
        // Markers are numbered only for included columns, p0, p1 and on, so skipped columns leave
        // no gaps.
        markers << QStringLiteral(":p%1").arg(i);
        params.insert(QStringLiteral("p%1").arg(i++), value);
    }
    db.execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(Connection::quoteIdentifier(table), names.join(QLatin1Char(',')), markers.join(QLatin1Char(','))),
        params);
}

namespace {

// Inserts the candidate first and uses its new ID as 候选人ID for the other thirteen tables, each
// filled to its row limit with 序号 from 1 up.
qint64 insertDossier(Connection& db, const QVariantMap& candidate, const QString& uuid)
{
    insertFilledRow(db, QStringLiteral("候选人"), candidate);
    const qint64 id = db.lastInsertId();
    for (const DossierTable& t : kDossier) {
        const QString table = QString::fromUtf8(t.table);
        if (table == QStringLiteral("候选人"))
            continue;
        for (int n = 1; n <= t.rows; ++n) {
            QVariantMap fixed{{QStringLiteral("候选人ID"), id},
                              {QStringLiteral("候选人UUID"), uuid},
                              {QStringLiteral("增选年度"), QStringLiteral("2011")},
                              {QStringLiteral("序号"), n}};
            // Its limit is one row, so the dossier holds one 300 KB photo and one 200 KB document.
            if (table == QStringLiteral("候选人补充信息")) {
                fixed.insert(QStringLiteral("照片"), QByteArray(300 * 1024, 'p'));
                fixed.insert(QStringLiteral("主要成就文档"), QByteArray(200 * 1024, 'd'));
            }
            insertFilledRow(db, table, fixed);
        }
    }
    return id;
}

} // namespace

qint64 makeDossier(Connection& db)
{
    // Related rows carry this fixed UUID; the candidate map fixes only the deleted flag.
    return insertDossier(db, {{QStringLiteral("是否删除"), QStringLiteral("否")}},
                         QStringLiteral("{6F9619FF-8B86-D011-B42D-00C04FC964FF}"));
}

qint64 makeDossier(Connection& db, const QString& uuid, const QString& idNumber)
{
    // Candidate row and related rows share the given UUID, so several dossiers can sit in one
    // database.
    return insertDossier(db,
                         {{QStringLiteral("是否删除"), QStringLiteral("否")},
                          {QStringLiteral("候选人UUID"), uuid},
                          {QStringLiteral("证件号码"), idNumber}},
                         uuid);
}

std::vector<qint64> addLightCandidates(Connection& db, int count)
{
    std::vector<qint64> ids;
    ids.reserve(size_t(count));
    // One transaction for all the candidates and their two related rows each.
    Transaction transaction(db);
    for (int i = 0; i < count; ++i) {
        // Zero-padded to eight digits: i = 7 gives {light-00000007}.
        const QString uuid = QStringLiteral("{light-%1}").arg(i, 8, 10, QLatin1Char('0'));
        // Names in many families and lengths, so that orders and widths are not all alike.
        static const QString kFamilies = QStringLiteral("张王李赵刘陈杨黄周吴徐孙马朱胡郭何高林罗欧阳司马");
        // Takes one or two characters from position i modulo the string length, so i = 1 takes two
        // starting at the second; at the last position a two-character take yields one.
        const QString name = kFamilies.mid(i % kFamilies.size(), 1 + i % 2) + QStringLiteral("候选人%1").arg(i);
        insertFilledRow(db, QStringLiteral("候选人"),
                        {{QStringLiteral("是否删除"), QStringLiteral("否")},
                         {QStringLiteral("姓名"), name},
                         {QStringLiteral("性别"), i % 5 == 0 ? QStringLiteral("女") : QStringLiteral("男")},
                         {QStringLiteral("证件类型"), QStringLiteral("居民身份证")},
                         {QStringLiteral("拟提名学部ID"), 1 + i % 6},
                         {QStringLiteral("提名单位名称"), QStringLiteral("提名单位%1").arg(i % 120)},
                         {QStringLiteral("候选人UUID"), uuid},
                         {QStringLiteral("证件号码"), QStringLiteral("1101011960%1").arg(i, 8, 10, QLatin1Char('0'))}});
        const qint64 id = db.lastInsertId();
        // The same owner keys for both related rows, each the first (序号 1).
        const QVariantMap owner{{QStringLiteral("候选人ID"), id},
                                {QStringLiteral("候选人UUID"), uuid},
                                {QStringLiteral("增选年度"), QStringLiteral("2011")},
                                {QStringLiteral("序号"), 1}};
        insertFilledRow(db, QStringLiteral("候选人工作单位"), owner);
        insertFilledRow(db, QStringLiteral("候选人主要学历"), owner);
        ids.push_back(id);
    }
    transaction.commit();
    return ids;
}

// The one text column changed in each table's first row.
QString changedColumn(Connection& db, const QString& table)
{
    // The first Text column declared 10 or more long that is neither a UUID nor the year;
    // declaration order decides.
    for (const TableColumn& column : db.tableColumns(table)) {
        const ColumnType type = parseDeclaredType(column.declaredType);
        if (type.kind == FieldKind::Text && type.size >= 10 && !column.name.contains(QStringLiteral("UUID"))
            && column.name != QStringLiteral("增选年度"))
            return column.name;
    }
    // Returned for a table with no such column; it ends in ID, so changedValue gives it a number.
    return QStringLiteral("提名院士所在学部ID");
}

// The new value for that column in one round: text, or a number for a number column.
QVariant changedValue(const QString& column, int round)
{
    if (column.endsWith(QStringLiteral("ID")))
        return round + 1;
    // Round 1005 gives 1950 + 83 % 40 = 1953 and month 1005 % 12 + 1 = 10, so 1953.10.
    if (column.endsWith(QStringLiteral("年月"))) // a month the editor takes, different each round
        return QStringLiteral("%1.%2").arg(1950 + round / 12 % 40).arg(round % 12 + 1);
    // Any other column takes 改 and the round number, such as 改1005.
    return QStringLiteral("改%1").arg(round);
}

// Times one bare load and save of a dossier: each table read by selectOf, then one row per table
// updated between SAVEPOINT and RELEASE, which outside an open transaction begin and commit one.
double dossierBare(Connection& db, qint64 id, int round)
{
    sqlite3* handle = db.handle();
    return timeMs([&] {
        for (const DossierTable& t : kDossier)
            readAll(handle, selectOf(t).toUtf8(), id);
        execBare(handle, "SAVEPOINT bare");
        for (const DossierTable& t : kDossier) {
            const QString table = QString::fromUtf8(t.table);
            // 候选人补充信息 is updated by 候选人ID directly; other tables update only their first row in
            // the table's order, through a subquery with LIMIT 1, and 候选人 matches on its own ID.
            const bool extra = table == QStringLiteral("候选人补充信息");
            const QString key = table == QStringLiteral("候选人") ? QStringLiteral("ID") : QStringLiteral("候选人ID");
            const QString sql = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3")
                                    .arg(table, changedColumn(db, table),
                                         extra ? QStringLiteral("候选人ID = ?")
                                               : QStringLiteral("ID = (SELECT ID FROM %1 WHERE %2 = ? %3 LIMIT 1)")
                                                     .arg(table, key, QString::fromUtf8(t.order)));
            sqlite3_stmt* stmt = nullptr;
            sqlite3_prepare_v2(handle, sql.toUtf8().constData(), -1, &stmt, nullptr);
            // The round is offset by 1000 before its value is made: round 5 writes 改1005 to a text
            // column.
            const QVariant value = changedValue(changedColumn(db, table), round + 1000);
            // Integers bind as numbers; text binds as UTF-8 with SQLITE_TRANSIENT, so SQLite
            // copies it before the local buffer goes.
            if (value.typeId() == QMetaType::Int) {
                sqlite3_bind_int64(stmt, 1, value.toInt());
            } else {
                const QByteArray text = value.toString().toUtf8();
                sqlite3_bind_text(stmt, 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
            // Parameter 2 is the candidate ID in either form of the WHERE clause.
            sqlite3_bind_int64(stmt, 2, id);
            // Each update must finish in one step; anything else aborts with SQLite's message.
            if (sqlite3_step(stmt) != SQLITE_DONE)
                qFatal("update failed: %s", sqlite3_errmsg(handle));
            sqlite3_finalize(stmt);
        }
        execBare(handle, "RELEASE bare");
    });
}

} // namespace qvr::bench
