#include "print_templates.h"

#include "data/engine/connection.h"
#include "data/engine/statement.h"
#include "shell/system_helpers.h"

#include <QFile>
#include <stdexcept>

namespace qvr::printing {

QString ExtractPrintTemplate(data::Connection& connection, const QString& name, const QString& extension)
{
    data::Statement query(connection, QStringLiteral("SELECT 内容 FROM 打印模板 WHERE 名称 = :name"));
    query.bind({{QStringLiteral("name"), name}});
    const QByteArray bytes = query.step() ? query.bytes(0) : QByteArray();
    if (bytes.isEmpty())
        throw std::runtime_error(QStringLiteral("数据库中没有打印模板“%1”").arg(name).toStdString());

    const QString path = MakeTempFileName(extension);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw std::runtime_error(
            QStringLiteral("无法创建临时文件 %1：%2").arg(path, file.errorString()).toStdString());
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        const QString error = file.errorString();
        file.close();
        QFile::remove(path);
        throw std::runtime_error(QStringLiteral("无法写入临时文件 %1：%2").arg(path, error).toStdString());
    }
    return path;
}

} // namespace qvr::printing
