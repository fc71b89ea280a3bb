#include "server_fixture.h"

#include "core/files.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace qvr::testing {
namespace {

struct BatchOutcome {
    int status = -1;
    QString out;
    QString errors;
};

// qvr-batch with the credential, when given, in QVR_CREDENTIAL.
BatchOutcome batch(const QStringList& arguments, const QString& credential = {})
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QVR_CREDENTIAL"));
    if (!credential.isEmpty())
        environment.insert(QStringLiteral("QVR_CREDENTIAL"), credential);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QVR_BATCH_PROGRAM), arguments);
    process.waitForFinished(120000);
    return BatchOutcome{process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
                        QString::fromUtf8(process.readAllStandardOutput()),
                        QString::fromUtf8(process.readAllStandardError())};
}

TEST(BatchSubmission, SubmitThenReceiveImportsMarksReadAndReturnReachesTheUnit)
{
    TestServer server;
    TempFolder folder;
    const QString unitCredential = server.addUnit(QStringLiteral("甲研究所"));
    const QString operatorCredential = server.addOperator(QStringLiteral("操作员"));
    const QString credentialFile = folder.path(QStringLiteral("凭据.txt"));
    files::writeOwnerOnlyFile(credentialFile, unitCredential.toUtf8() + '\n');
    UnitInstallation unit(QStringLiteral("甲研究所"), 2);
    const QString out = folder.path(QStringLiteral("上报.mdb"));
    const QStringList serverFlags{QStringLiteral("--server"), server.address(), QStringLiteral("--trust"),
                                  server.certificate()};

    const BatchOutcome submitted
        = batch(QStringList{QStringLiteral("submit"), QStringLiteral("--db"), unit.installation.path,
                            QStringLiteral("--out"), out, QStringLiteral("--all"), QStringLiteral("--credential-file"),
                            credentialFile, QStringLiteral("--json")}
                + serverFlags);
    ASSERT_EQ(submitted.status, 0) << submitted.errors.toStdString();
    const QJsonObject receipt = QJsonDocument::fromJson(submitted.out.toUtf8()).object();
    EXPECT_TRUE(receipt.value(QStringLiteral("receipt")).toString().startsWith(QStringLiteral("QVR-")));
    EXPECT_EQ(receipt.value(QStringLiteral("counts")).toObject().value(QStringLiteral("candidates")).toInt(), 2);
    EXPECT_TRUE(submitted.errors.contains(QStringLiteral("回执号")));
    EXPECT_FALSE(submitted.errors.contains(unitCredential));
    EXPECT_TRUE(QFileInfo::exists(out));

    Installation department;
    department.beDepartment(kDepartmentId);
    const BatchOutcome received
        = batch(QStringList{QStringLiteral("receive"), QStringLiteral("--db"), department.path,
                            QStringLiteral("--all-new"), QStringLiteral("--replace"), QStringLiteral("no"),
                            QStringLiteral("--committee"), QStringLiteral("no")}
                    + serverFlags,
                operatorCredential);
    ASSERT_EQ(received.status, 0) << received.errors.toStdString();
    EXPECT_TRUE(received.errors.contains(QStringLiteral("导入前已备份数据库"))) << received.errors.toStdString();
    EXPECT_FALSE(received.errors.contains(operatorCredential));
    EXPECT_EQ(department.count(QStringLiteral("SELECT count(*) FROM 候选人")), 2);
    net::BlockingClient unitClient(server.access(unitCredential));
    EXPECT_EQ(unitClient.list().value->first().status, net::kStatusRead);

    // Nothing new is left: a second run imports nothing and says so.
    const BatchOutcome again
        = batch(QStringList{QStringLiteral("receive"), QStringLiteral("--db"), department.path,
                            QStringLiteral("--all-new"), QStringLiteral("--replace"), QStringLiteral("no"),
                            QStringLiteral("--committee"), QStringLiteral("no")}
                    + serverFlags,
                operatorCredential);
    EXPECT_EQ(again.status, 0);
    EXPECT_TRUE(again.errors.contains(QStringLiteral("没有新的上报材料")));

    const BatchOutcome returned = batch(QStringList{QStringLiteral("receive"), QStringLiteral("--return"),
                                                    QString::number(receipt.value(QStringLiteral("id")).toInteger()),
                                                    QStringLiteral("--message"), QStringLiteral("请补充论文目录")}
                                            + serverFlags,
                                        operatorCredential);
    ASSERT_EQ(returned.status, 0) << returned.errors.toStdString();
    const auto seen = unitClient.list();
    EXPECT_EQ(seen.value->first().status, net::kStatusReturned);
    EXPECT_EQ(seen.value->first().message, QStringLiteral("请补充论文目录"));
}

TEST(BatchSubmission, RefusedOrUnauthorisedSendKeepsTheWrittenFileAndSaysWhy)
{
    TestServer server;
    TempFolder folder;
    UnitInstallation unit(QStringLiteral("甲研究所"));
    const QString out = folder.path(QStringLiteral("上报.mdb"));
    const QStringList submit{QStringLiteral("submit"),
                             QStringLiteral("--db"),
                             unit.installation.path,
                             QStringLiteral("--out"),
                             out,
                             QStringLiteral("--all"),
                             QStringLiteral("--server"),
                             server.address(),
                             QStringLiteral("--trust"),
                             server.certificate()};

    const BatchOutcome withoutCredential = batch(submit);
    EXPECT_EQ(withoutCredential.status, 2);
    EXPECT_TRUE(withoutCredential.errors.contains(QStringLiteral("QVR_CREDENTIAL")));
    EXPECT_FALSE(QFileInfo::exists(out));

    const QString wrong = QStringLiteral("qvr-") + QString(43, QLatin1Char('Z'));
    const BatchOutcome refused = batch(submit, wrong);
    EXPECT_EQ(refused.status, 1);
    EXPECT_TRUE(refused.errors.contains(QStringLiteral("凭据无效"))) << refused.errors.toStdString();
    EXPECT_TRUE(refused.errors.contains(QStringLiteral("数据文件保留在")));
    EXPECT_FALSE(refused.errors.contains(wrong));
    EXPECT_TRUE(QFileInfo::exists(out));
    EXPECT_TRUE(refused.out.isEmpty());
}

} // namespace
} // namespace qvr::testing
