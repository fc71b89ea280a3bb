/*
 * Checks a server address before use: https is accepted for any host, plain http only for a host
 * that names this machine's loopback.
 */
#include "server_access.h"

#include <QHostAddress>

namespace qvr::net {

bool isLoopbackHost(const QString& host)
{
    // "localhost" is matched by name, ignoring case, because QHostAddress parses only literal
    // addresses.
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

QString addressProblem(const QUrl& address)
{
    if (!address.isValid() || address.host().isEmpty())
        return QStringLiteral("服务器地址“%1”无效，应形如 https://服务器:端口").arg(address.toString());
    if (address.scheme() == QStringLiteral("https"))
        return {};
    if (address.scheme() == QStringLiteral("http")) {
        if (isLoopbackHost(address.host()))
            return {};
        return QStringLiteral("服务器地址“%1”不安全：只有本机地址可以用 http://，其他服务器必须用 https://")
            .arg(address.toString());
    }
    // Any scheme other than http or https, such as ftp, ends here.
    return QStringLiteral("服务器地址“%1”无效，应以 https:// 开头").arg(address.toString());
}

} // namespace qvr::net
