/*
 * Turns a batch command line's server flags into a ServerAccess. The address is required and must
 * pass net::addressProblem. The credential comes from the first line of --credential-file, or else
 * from QVR_CREDENTIAL. --trust is passed on as given.
 */
#include "server_options.h"

#include <QFile>

namespace qvr::app {

net::ServerAccess serverAccess(const batch::CommandLine& line)
{
    net::ServerAccess access;
    const QString server = line.value(QStringLiteral("server"));
    if (server.isEmpty())
        throw batch::UsageError{QStringLiteral("缺少 --server")};
    access.address = QUrl(server);
    if (const QString problem = net::addressProblem(access.address); !problem.isEmpty())
        throw batch::UsageError{problem};
    const QString file = line.value(QStringLiteral("credential-file"));
    if (!file.isEmpty()) {
        QFile in(file);
        if (!in.open(QIODevice::ReadOnly))
            throw batch::UsageError{QStringLiteral("无法读取凭据文件 %1：%2").arg(file, in.errorString())};
        // Only the first line is read, and it is trimmed. A file whose first line is blank gives
        // an empty credential, which ends in the usage error below.
        access.credential = QString::fromUtf8(in.readLine()).trimmed();
    } else {
        access.credential = QString::fromUtf8(qgetenv("QVR_CREDENTIAL")).trimmed();
    }
    if (access.credential.isEmpty())
        throw batch::UsageError{
            QStringLiteral("缺少凭据：用 --credential-file 指定凭据文件，或设置环境变量 QVR_CREDENTIAL")};
    access.trustedCertificate = line.value(QStringLiteral("trust"));
    return access;
}

} // namespace qvr::app
