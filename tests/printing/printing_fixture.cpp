/*
 * Helpers behind the printing tests. SetUp gives each test its own copy of the delivered database
 * and an output folder. addCandidate and addRow insert rows with SQL built from parameter maps.
 * print calls the printing entry point with that folder and nothing shown. Written files are read
 * back through the program's Word wrapper or through LibreOffice's own conversion.
 */
#include "printing_fixture.h"

#include "data/database_files.h"
#include "office/word_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace qvr::testing {

void PrintingTest::SetUp()
{
    // The database is copied into the test's folder before it is opened. The output folder is made
    // so that printing has somewhere to write.
    databasePath = copyDeliveredDatabase(folder);
    db = data::Connection::open(databasePath, data::databasePassword());
    outputFolder = folder.path(QStringLiteral("out"));
    QDir().mkpath(outputFolder);
}

qint64 PrintingTest::addCandidate(const QString& name, int channel, const data::Params& more)
{
    data::Params values{{QStringLiteral("姓名"), name},
                        {QStringLiteral("性别"), QStringLiteral("男")},
                        {QStringLiteral("证件类型"), QStringLiteral("身份证")},
                        {QStringLiteral("证件号码"), QStringLiteral("110101196005010011")},
                        {QStringLiteral("提名渠道ID"), channel},
                        {QStringLiteral("是否删除"), QStringLiteral("否")}};
    // Entries of more are inserted over the defaults, so a key already present replaces its
    // default, e.g. a 性别 entry replaces 男.
    for (auto it = more.begin(); it != more.end(); ++it)
        values.insert(it.key(), it.value());
    QStringList columns;
    QStringList markers;
    // Columns and markers come from one pass over values, so they stay in the same order. Each
    // value is bound by name as ":column", while the column names go into the SQL text itself.
    for (auto it = values.begin(); it != values.end(); ++it) {
        columns << it.key();
        markers << QStringLiteral(":") + it.key();
    }
    db->execute(QStringLiteral("INSERT INTO 候选人 (%1) VALUES (%2)").arg(columns.join(u','), markers.join(u',')),
                values);
    // last_insert_rowid is read on the same connection right after the insert, before the
    // supplementary row is added for that ID.
    const qint64 id = db->scalar(QStringLiteral("SELECT last_insert_rowid()")).toLongLong();
    db->execute(QStringLiteral("INSERT INTO 候选人补充信息 (候选人ID) VALUES (:id)"), {{QStringLiteral("id"), id}});
    return id;
}

void PrintingTest::addRow(const QString& table, qint64 candidateId, const data::Params& values)
{
    data::Params all = values;
    // 候选人ID is inserted after the given values, so it overrides any such key in them.
    all.insert(QStringLiteral("候选人ID"), candidateId);
    QStringList columns;
    QStringList markers;
    for (auto it = all.begin(); it != all.end(); ++it) {
        columns << it.key();
        markers << QStringLiteral(":") + it.key();
    }
    db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(u','), markers.join(u',')),
                all);
}

void PrintingTest::setExtra(qint64 candidateId, const QString& column, const QVariant& value)
{
    db->execute(QStringLiteral("UPDATE 候选人补充信息 SET %1 = :value WHERE 候选人ID = :id").arg(column),
                {{QStringLiteral("value"), value}, {QStringLiteral("id"), candidateId}});
}

QString PrintingTest::dictionaryName(const QString& table, int id)
{
    return db->scalar(QStringLiteral("SELECT 名称 FROM %1 WHERE ID = :id").arg(table), {{QStringLiteral("id"), id}})
        .toString();
}

QString PrintingTest::print(printing::NominationDocument kind, qint64 candidateId, bool pdf)
{
    printing::PrintOptions options;
    options.folder = outputFolder;
    options.show = false;
    options.pdf = pdf;
    return printing::printNominationDocument(*db, kind, candidateId, options);
}

QString PrintingTest::documentText(const QString& path)
{
    office::WordDocument document = office::WordDocument::open(path);
    return document.text();
}

QString PrintingTest::convertedText(const QString& path, const QString& filter, const QString& extension)
{
    // The result is expected under the input's complete base name with the given extension, e.g.
    // "a.b.doc" becomes converted/a.b.txt. EXPECT rather than ASSERT lets the method return,
    // giving empty text when nothing could be read.
    const QString converted = folder.path(QStringLiteral("converted"));
    QProcess convert;
    convert.start(QStringLiteral("soffice"),
                  {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                   QStringLiteral("-env:UserInstallation=file://") + folder.path(QStringLiteral("profile")),
                   QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), converted, path});
    EXPECT_TRUE(convert.waitForFinished(120000));
    QFile file(converted + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QLatin1Char('.') + extension);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return QString::fromUtf8(file.readAll());
}

QStringList PrintingTest::leftPlaceholders(const QString& text)
{
    // Bounded to 1–8 characters for the group and 1–20 for the field, tighter than the unbounded
    // shape the template test uses.
    static const QRegularExpression placeholder(QStringLiteral("\\$[^$\\s]{1,8}\\$[^$\\s]{1,20}\\$"));
    QStringList found;
    for (const QRegularExpressionMatch& m : placeholder.globalMatch(text))
        found << m.captured();
    return found;
}

} // namespace qvr::testing
