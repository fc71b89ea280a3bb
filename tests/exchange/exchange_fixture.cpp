/*
 * Builds test installations and compares their databases. Each Installation copies the delivered
 * database into its own temporary folder and opens it with the program password. Its helpers then
 * set department settings and add candidates, committee groups and unit rows, filling every column
 * from its declared type. tableRows, dumpDatabase and dossier render rows as text, so tests
 * compare whole databases or single dossiers by string-list equality. exportFile, importAll and
 * Answers drive ExchangeWriter and ExchangeReader in-process, while runBatch runs the batch tool
 * as a separate process. A file-level counter makes the fill values of each added candidate differ
 * from every other in the test process.
 */
#include "exchange_fixture.h"
#include "core/identity_text.h"
#include "data/database_files.h"
#include "data/engine/field_kind.h"
#include "data/engine/statement.h"
#include "exchange/exchange_file.h"
#include "exchange/exchange_writer.h"

#include <QProcess>
#include <gtest/gtest.h>

namespace qvr::testing {

using namespace qvr::data;

namespace {

// A value for column `position` of a row, distinct per column and per `variant`.
QVariant filler(const TableColumn& column, int position, int variant)
{
    // The declared type string and the autoincrement flag decide which kind of value is made and
    // how long text may be.
    const ColumnType type = parseDeclaredType(column.declaredType, column.autoIncrement);
    switch (type.kind) {
    case FieldKind::Text:
    case FieldKind::FixedText:
        // Position 3, variant 2 gives "3值2", cut to the declared size, or to 20 characters when
        // the type gives none.
        return QStringLiteral("%1值%2").arg(position).arg(variant).left(type.size > 0 ? type.size : 20);
    case FieldKind::Integer:
        // Variant 2, position 5 gives 205, so values differ per column within a row while
        // positions stay below 100.
        return 100 * variant + position;
    case FieldKind::DateTime:
        // The day is position % 28 + 1, zero-padded, so position 30 gives "2001-02-03 08:30:00"
        // and every date is valid.
        return QStringLiteral("2001-02-%1 08:30:00").arg(position % 28 + 1, 2, 10, QLatin1Char('0'));
    case FieldKind::Memo:
        // 300 copies of one character offset by the position, so memo columns differ from one
        // another.
        return QString(300, QChar(0x6587 + position));
    case FieldKind::Blob: {
        // 48 KiB of bytes following (i * 7 + position + variant) & 0xff, so blobs differ per
        // column and per row.
        QByteArray bytes(48 * 1024, '\0');
        for (int i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7 + position + variant) & 0xff);
        return bytes;
    }
    default:
        // Kinds not handled here are stored as null.
        return QVariant();
    }
}

// Inserts one row into `table` with every non-autoincrement column set: `fixed` wins by column
// name, and filler supplies the rest. Parameters are named by column position, not by column name,
// so any column name works. Skipped columns still use up a position, so the numbering follows the
// table's declared order.
void insertFilled(Connection& db, const QString& table, const QVariantMap& fixed, int variant)
{
    QStringList names;
    QStringList markers;
    QVariantMap params;
    int position = 0;
    for (const TableColumn& column : db.tableColumns(table)) {
        const int p = position++;
        if (column.autoIncrement)
            continue;
        names << Connection::quoteIdentifier(column.name);
        markers << QStringLiteral(":p%1").arg(p);
        params.insert(QStringLiteral("p%1").arg(p),
                      fixed.contains(column.name) ? fixed.value(column.name) : filler(column, p, variant));
    }
    // Table and column names are quoted, since they are not plain identifiers.
    db.execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(Connection::quoteIdentifier(table), names.join(QLatin1Char(',')), markers.join(QLatin1Char(','))),
        params);
}

// Null is rendered apart from the empty string, and blobs as x'hex', so a text comparison sees
// every difference.
QString text(const QVariant& value)
{
    if (value.isNull())
        return QStringLiteral("<null>");
    if (value.typeId() == QMetaType::QByteArray)
        return QStringLiteral("x'%1'").arg(QString::fromLatin1(value.toByteArray().toHex()));
    return value.toString();
}

// Never reset and shared by all installations, so every addCandidate in one test process gets a
// new variant.
int fillCounter = 0;

} // namespace

// `path` is built from `folder` and `db` from `path`, which relies on the header declaring folder,
// path and db in that order.
Installation::Installation() : path(copyDeliveredDatabase(folder)), db(Connection::open(path, databasePassword()))
{
}

void Installation::setSetting(const QString& key, const QString& value)
{
    // Only updates keys already present; an unknown key changes nothing and raises no error.
    db->execute(QStringLiteral("UPDATE 下发系统设置 SET 值 = :value WHERE 字段 = :key"),
                {{QStringLiteral("key"), key}, {QStringLiteral("value"), value}});
}

// Category 2 with the given department, and not a nominating unit.
void Installation::beDepartment(int department)
{
    setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("2"));
    setSetting(QStringLiteral("遴选部门ID"), QString::number(department));
    setSetting(QStringLiteral("是否提名单位"), QStringLiteral("0"));
}

// The flag must be set after beDepartment, which resets it to 0.
void Installation::beUnit(int department)
{
    beDepartment(department);
    setSetting(QStringLiteral("是否提名单位"), QStringLiteral("1"));
}

qint64 Installation::addCandidate(const QString& name, const QString& idNumber, const QString& deleted)
{
    // One variant per candidate; its related rows use variant * 10 + n, so variant 3 gives rows 31
    // and 32.
    const int variant = ++fillCounter;
    const QString uuid = newIdentityText();
    insertFilled(*db, QStringLiteral("候选人"),
                 {{QStringLiteral("姓名"), name},
                  {QStringLiteral("证件号码"), idNumber},
                  {QStringLiteral("证件类型"), QStringLiteral("居民身份证")},
                  {QStringLiteral("性别"), QStringLiteral("男")},
                  {QStringLiteral("增选年度"), QStringLiteral("2011")},
                  {QStringLiteral("拟提名学部ID"), 2},
                  {QStringLiteral("候选人UUID"), uuid},
                  {QStringLiteral("是否删除"), deleted}},
                 variant);
    // Read before the related inserts, which would change the last insert ID.
    const qint64 id = db->lastInsertId();
    for (const QString& table : exchange::kRelatedTables) {
        // The education table gets two rows, numbered by 序号 1 and 2; every other related table
        // gets one.
        const int rows = table == QStringLiteral("候选人主要学历") ? 2 : 1;
        for (int n = 1; n <= rows; ++n) {
            insertFilled(*db, table,
                         {{QStringLiteral("候选人ID"), id},
                          {QStringLiteral("候选人UUID"), uuid},
                          {QStringLiteral("增选年度"), QStringLiteral("2011")},
                          {QStringLiteral("序号"), n}},
                         variant * 10 + n);
        }
    }
    return id;
}

QString Installation::addGroup(const QString& name, int members)
{
    const QString uuid = newIdentityText();
    // The department is read from the settings, so call this after beDepartment or beUnit for the
    // group to carry it.
    const int department = db->scalar(QStringLiteral("SELECT 值 FROM 下发系统设置 WHERE 字段 = '遴选部门ID'")).toInt();
    // 序号 is one more than the groups already present, so groups are numbered 1, 2, … in the order
    // they are added.
    db->execute(
        QStringLiteral("INSERT INTO 遴选委员会 (遴选委员会UUID, 增选年度, 遴选部门ID, 序号, 名称, 投票人数) "
                       "VALUES (:uuid, '2011', :department, (SELECT count(*) + 1 FROM 遴选委员会), :name, 9)"),
        {{QStringLiteral("uuid"), uuid}, {QStringLiteral("department"), department}, {QStringLiteral("name"), name}});
    const qint64 group = db->lastInsertId();
    // Members are numbered 1 to `members`; zero adds a group with no members.
    for (int n = 1; n <= members; ++n) {
        db->execute(
            QStringLiteral("INSERT INTO 遴选委员会成员 (增选年度, 遴选委员会ID, 遴选委员会UUID, 序号, 姓名, 工作单位, "
                           "专业, 技术职称ID, 遴选委员会职务) VALUES ('2011', :group, :uuid, :n, :name, '某研究所', "
                           "'力学', 3, '委员')"),
            {{QStringLiteral("group"), group},
             {QStringLiteral("uuid"), uuid},
             {QStringLiteral("n"), n},
             {QStringLiteral("name"), QStringLiteral("%1成员%2").arg(name).arg(n)}});
    }
    return uuid;
}

void Installation::addUnitInfo(const QString& name)
{
    // The year and department are fixed, whatever the installation's settings are.
    db->execute(
        QStringLiteral(
            "INSERT INTO 遴选单位信息 (增选年度, 遴选部门ID, 单位名称, 联系人) VALUES ('2011', 12, :name, '张三')"),
        {{QStringLiteral("name"), name}});
}

QString Installation::uuidOf(qint64 candidateId)
{
    return db
        ->scalar(QStringLiteral("SELECT 候选人UUID FROM 候选人 WHERE ID = :id"), {{QStringLiteral("id"), candidateId}})
        .toString();
}

qint64 Installation::liveIdOf(const QString& idNumber)
{
    // Only rows flagged 否 count, so deleted rows with the same number are ignored.
    return db
        ->scalar(QStringLiteral("SELECT ID FROM 候选人 WHERE 证件号码 = :n AND 是否删除 = '否'"),
                 {{QStringLiteral("n"), idNumber}})
        .toLongLong();
}

int Installation::count(const QString& sql, const QVariantMap& params)
{
    return db->scalar(sql, params).toInt();
}

QStringList tableRows(Connection& db, const QString& table, const QStringList& leaveOut, const QString& where,
                      const QVariantMap& params)
{
    // `where` is pasted in verbatim, so it must be empty or start with WHERE. Ordering by rowid
    // keeps the order stable between dumps.
    Statement statement(
        db, QStringLiteral("SELECT * FROM %1 %2 ORDER BY rowid").arg(Connection::quoteIdentifier(table), where));
    statement.bind(params);
    QStringList rows;
    while (statement.step()) {
        QStringList values;
        for (int i = 0; i < statement.columnCount(); ++i) {
            // Columns are left out by name, so a listed name missing from the table is simply
            // ignored.
            if (!leaveOut.contains(statement.columnInfo(i).name))
                values << text(statement.value(i));
        }
        // One string per row, values joined by '|'.
        rows << values.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList dumpDatabase(Connection& db)
{
    QStringList tables;
    // Every table in sqlite_master, sorted by name, so two databases list their tables in the same
    // order.
    Statement names(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    while (names.step())
        tables << names.value(0).toString();
    QStringList dump;
    for (const QString& table : tables) {
        // A header line per table, so rows cannot move from one table to another unnoticed.
        dump << QStringLiteral("== %1").arg(table);
        dump << tableRows(db, table);
    }
    return dump;
}

QMap<QString, QStringList> dossier(Connection& db, qint64 candidateId)
{
    const QVariantMap id{{QStringLiteral("id"), candidateId}};
    QMap<QString, QStringList> rows;
    // The candidate row, without the key, the UUID and the channel and department stamped by each
    // database.
    rows.insert(QStringLiteral("候选人"),
                tableRows(db, QStringLiteral("候选人"),
                          {QStringLiteral("ID"), QStringLiteral("候选人UUID"), QStringLiteral("提名渠道ID"),
                           QStringLiteral("遴选部门ID")},
                          QStringLiteral("WHERE ID = :id"), id));
    // Related rows are picked by 候选人ID, so rows whose link points elsewhere do not join the
    // dossier.
    for (const QString& table : exchange::kRelatedTables) {
        rows.insert(table,
                    tableRows(db, table,
                              {QStringLiteral("ID"), QStringLiteral("候选人ID"), QStringLiteral("候选人UUID")},
                              QStringLiteral("WHERE 候选人ID = :id"), id));
    }
    return rows;
}

QString exportFile(Installation& from, const QList<qint64>& ids, const QString& name)
{
    const QString path = from.folder.path(name);
    exchange::ExchangeWriter(*from.db, data::databasePassword()).write(path, ids);
    return path;
}

exchange::ImportQuestions Answers::questions()
{
    exchange::ImportQuestions q;
    // The lambdas capture this, so the Answers object must outlive the returned questions; each
    // call counts or records the question it answered.
    q.takeOverCommittee = [this] {
        ++committeeAsked;
        return committee;
    };
    q.replaceCandidate = [this](const exchange::FileCandidate& c) {
        // Records the question text the program would show, so tests can check which candidates
        // were asked about.
        replaceAsked << exchange::replaceQuestion(c.name, c.idNumber);
        return replace;
    };
    return q;
}

exchange::ImportResult importAll(Installation& to, const QString& file, Answers& answers)
{
    // Opens and imports with no progress callback, so the import cannot be cancelled here.
    exchange::ExchangeReader reader(*to.db, data::databasePassword());
    reader.open(file);
    return reader.import(reader.allUuids(), answers.questions());
}

BatchRun runBatch(const QStringList& arguments)
{
    QProcess process;
    // The program path comes from the QVR_BATCH_PROGRAM build macro.
    process.start(QStringLiteral(QVR_BATCH_PROGRAM), arguments);
    // Waits at most 120 seconds for the tool to finish.
    process.waitForFinished(120000);
    BatchRun run;
    // A crash gives -1; a normal exit gives the tool's exit code.
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.errors = QString::fromUtf8(process.readAllStandardError());
    // Every run also checks that the password never reaches standard error and that nothing is
    // written to standard output.
    EXPECT_FALSE(run.errors.contains(data::databasePassword()));
    EXPECT_TRUE(process.readAllStandardOutput().isEmpty());
    return run;
}

} // namespace qvr::testing
