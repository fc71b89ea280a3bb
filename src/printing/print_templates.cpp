#include "print_templates.h"

#include "core/error.h"
#include "core/files.h"
#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/statement.h"
#include "office/word_document.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <optional>

namespace qvr::printing {

namespace {

// The template's bytes; nullopt when the database has no template of that name at all.
std::optional<QByteArray> storedTemplate(data::Connection& connection, const QString& name)
{
    data::Statement query(connection, QStringLiteral("SELECT 内容 FROM 打印模板 WHERE 名称 = :name"));
    query.bind({{QStringLiteral("name"), name}});
    if (!query.step())
        return std::nullopt;
    return query.bytes(0);
}

} // namespace

QByteArray printTemplateBytes(data::Connection& connection, const QString& name)
{
    std::optional<QByteArray> bytes = storedTemplate(connection, name);
    // A working database copied before a template was delivered has no row for it: the
    // delivered database beside the program has it. A row that is there but spoilt is not
    // replaced behind the user's back.
    const QString delivered = data::deliveredDatabasePath();
    if (!bytes && QFileInfo::exists(delivered)) {
        try {
            bytes = storedTemplate(*data::Connection::open(delivered, data::databasePassword()), name);
        } catch (const data::EngineError&) {
            // A delivered database that cannot be read leaves the template missing, as said below.
        }
    }
    if (!bytes || bytes->isEmpty())
        throw Error(QStringLiteral("数据库中没有打印模板“%1”").arg(name));
    return *bytes;
}

QString extractPrintTemplate(data::Connection& connection, const QString& name, const QString& extension)
{
    const QByteArray bytes = printTemplateBytes(connection, name);
    return files::createTemporaryFile(extension, bytes);
}

QByteArray flatPrintTemplate(data::Connection& connection, const QString& name)
{
    return flatPrintTemplate(name, printTemplateBytes(connection, name));
}

QByteArray flatPrintTemplate(const QString& name, const QByteArray& bytes)
{
    // Keyed by content, not by name: a template replaced in the database is converted anew.
    // Printers on several threads share it; two that convert the same content at once
    // store the same text.
    static QMutex lock;
    static QHash<QByteArray, QByteArray> converted;
    const QByteArray key = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    {
        const QMutexLocker guard(&lock);
        const auto found = converted.constFind(key);
        if (found != converted.constEnd())
            return *found;
    }
    const files::ScopedFile word(files::createTemporaryFile(QStringLiteral(".dot"), bytes));
    const files::ScopedFile flat(files::createTemporaryFile(QStringLiteral(".fodt")));
    try {
        office::WordDocument document = office::WordDocument::open(word.path());
        document.exportFlatXml(flat.path());
    } catch (const office::OfficeError& e) {
        throw office::OfficeError(QStringLiteral("打印模板“%1”无法作为文字文档模板打开（%2）").arg(name, e.message()));
    }
    QFile file(flat.path());
    if (!file.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("无法读取转换后的打印模板“%1”：%2").arg(name, file.errorString()));
    QByteArray xml = file.readAll();
    // The copy it was made from is gone: the documents must not name it as their template.
    static const QRegularExpression templateLink(QStringLiteral("<meta:template [^>]*/>"));
    xml = QString::fromUtf8(xml).remove(templateLink).toUtf8();
    const QMutexLocker guard(&lock);
    converted.insert(key, xml);
    return xml;
}

} // namespace qvr::printing
