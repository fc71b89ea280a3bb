// Builds the delivered database from the schema and reference data kept as SQL text and the
// converted print templates:
//   make_delivered_db OUTPUT SCHEMA_DIR DATA_DIR TEMPLATE_DIR
// The scripts of each folder run in file-name order; then every row of 打印模板 takes the bytes
// of TEMPLATE_DIR/<名称>.dot or .xlt. The file is encrypted with the database password setting.
#include "data/database_files.h"
#include "data/engine/column_rules.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/statement.h"
#include "data/engine/transaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTextStream>

using namespace qvr::data;

namespace {

// Runs every .sql file of the folder, each file's whole text as one script. An unreadable file or
// a rejected script stops the build with an error that names the file.
void runScripts(Connection& connection, const QString& folder)
{
    // QDir::Name sorts by file name, so 01_tables.sql runs before 02_rows.sql. A script that needs
    // an earlier one depends on this order.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        QFile file(QDir(folder).absoluteFilePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw EngineError(QStringLiteral("无法读取 %1").arg(file.fileName()));
        try {
            connection.executeScript(QString::fromUtf8(file.readAll()));
        } catch (const EngineError& e) {
            // Adds the script's file name in front of the engine's message.
            throw EngineError(QStringLiteral("%1：%2").arg(name, e.message()));
        }
    }
}

// A template that did not convert must stop the build, not ship as an empty row.
void storeTemplates(Connection& connection, const QString& folder)
{
    QStringList names;
    {
        // The names are collected, and this reading statement goes out of scope, before any update
        // writes to the same table.
        Statement rows(connection, QStringLiteral("SELECT 名称 FROM 打印模板 ORDER BY 名称"));
        while (rows.step())
            names << rows.value(0).toString();
    }
    const QDir dir(folder);
    Statement update(connection, QStringLiteral("UPDATE 打印模板 SET 内容 = :content WHERE 名称 = :name"));
    for (const QString& name : names) {
        QString path;
        // When both files exist, .xlt is used, because it is checked last and overwrites path.
        for (const QString& extension : {QStringLiteral(".dot"), QStringLiteral(".xlt")}) {
            if (QFile::exists(dir.filePath(name + extension)))
                path = dir.filePath(name + extension);
        }
        if (path.isEmpty())
            throw EngineError(QStringLiteral("打印模板“%1”：%2 中没有 %1.dot 或 %1.xlt").arg(name, folder));
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EngineError(QStringLiteral("打印模板“%1”：无法读取 %2").arg(name, path));
        const QByteArray content = file.readAll();
        // An empty file counts as a failed conversion.
        if (content.isEmpty())
            throw EngineError(QStringLiteral("打印模板“%1”：%2 是空文件").arg(name, path));
        // One prepared update serves every row. It is reset before each row's values are bound.
        update.reset();
        update.bind({{QStringLiteral("content"), content}, {QStringLiteral("name"), name}});
        update.run();
    }
}

// Lists the tables the schema scripts created, in name order, leaving out SQLite's own sqlite_
// tables.
QStringList userTables(Connection& connection)
{
    QStringList tables;
    Statement statement(connection,
                        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' "
                                       "AND name NOT LIKE 'sqlite_%' ORDER BY name"));
    while (statement.step())
        tables << statement.value(0).toString();
    return tables;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream err(stderr);
    if (argc != 5) {
        err << "usage: make_delivered_db OUTPUT SCHEMA_DIR DATA_DIR TEMPLATE_DIR" << Qt::endl;
        // Exit code 2 means wrong usage; 1 means the build failed.
        return 2;
    }
    const QString output = QString::fromLocal8Bit(argv[1]);
    // The database is built under OUTPUT.part and renamed only after a successful commit, so a
    // failed run never leaves a half-built OUTPUT. A .part file left by an earlier run is removed
    // first.
    const QString partial = output + QStringLiteral(".part");
    QFile::remove(partial);
    try {
        Connection::createDatabase(partial, databasePassword());
        {
            auto connection = Connection::open(partial, databasePassword());
            // Schema scripts, column rules, data scripts and templates all run inside one
            // transaction, and any exception thrown before commit skips the commit.
            Transaction transaction(*connection);
            runScripts(*connection, QString::fromLocal8Bit(argv[2]));
            // Column rules are installed after the schema scripts and before the data scripts, so
            // reference rows go in with the rules already in place.
            for (const QString& table : userTables(*connection))
                installColumnRules(*connection, table);
            runScripts(*connection, QString::fromLocal8Bit(argv[3]));
            storeTemplates(*connection, QString::fromLocal8Bit(argv[4]));
            transaction.commit();
        }
        // QFile::rename fails when the target exists, so the old output is removed first.
        QFile::remove(output);
        if (!QFile::rename(partial, output))
            throw EngineError(QStringLiteral("无法写入 %1").arg(output));
    } catch (const EngineError& e) {
        QFile::remove(partial);
        err << e.message() << Qt::endl;
        return 1;
    }
    return 0;
}
