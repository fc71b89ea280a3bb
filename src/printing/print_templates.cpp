#include "print_templates.h"

#include "data/engine/connection.h"
#include "data/engine/statement.h"
#include "shell/system_helpers.h"

#include <stdexcept>

namespace qvr::printing {

QString extractPrintTemplate(data::Connection& connection, const QString& name, const QString& extension)
{
    data::Statement query(connection, QStringLiteral("SELECT 内容 FROM 打印模板 WHERE 名称 = :name"));
    query.bind({{QStringLiteral("name"), name}});
    const QByteArray bytes = query.step() ? query.bytes(0) : QByteArray();
    if (bytes.isEmpty())
        throw std::runtime_error(QStringLiteral("数据库中没有打印模板“%1”").arg(name).toStdString());

    const QString path = makeTempFileName(extension);
    writeOwnerOnlyFile(path, bytes);
    return path;
}

} // namespace qvr::printing
