#include "server_fixture.h"

#include "server/arrival_check.h"

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>

namespace qvr::testing {
namespace {

QString copyWith(const QString& from, const QString& to, const std::function<void(QByteArray&)>& change)
{
    QFile in(from);
    in.open(QIODevice::ReadOnly);
    QByteArray bytes = in.readAll();
    change(bytes);
    QFile out(to);
    out.open(QIODevice::WriteOnly);
    out.write(bytes);
    return to;
}

// Every refusal answers with its status and a Chinese message, and leaves the store as it was.
TEST(Refusals, EachIsAnsweredWithItsStatusAndMessageAndStoresNothing)
{
    UnitInstallation unit(QStringLiteral("甲研究所"));
    const QString good = unit.exportAll(QStringLiteral("甲.mdb"));
    const qint64 goodSize = QFileInfo(good).size();
    // The limit lets a real file through and stops one a little bigger.
    TestServer server({QStringLiteral("--max-file-size"), QString::number(goodSize + 4096),
                       QStringLiteral("--max-files-per-day"), QStringLiteral("1")});
    const QString unitCredential = server.addUnit(QStringLiteral("甲研究所"));
    const QString otherCredential = server.addUnit(QStringLiteral("乙大学"));
    const QString revokedCredential = server.addUnit(QStringLiteral("丙学会"));
    ASSERT_EQ(server.admin({QStringLiteral("revoke"), QStringLiteral("丙学会")}), 0);
    const QString operatorCredential = server.addOperator(QStringLiteral("王操作员"));
    net::BlockingClient unitClient(server.access(unitCredential));
    net::BlockingClient otherClient(server.access(otherCredential));
    net::BlockingClient operatorClient(server.access(operatorCredential));

    // One accepted file: the unit's day is then full, and another unit has something to ask for.
    const auto first = unitClient.send(good);
    ASSERT_TRUE(first.ok()) << first.error.message.toStdString();
    const qint64 id = first.value->id;
    const auto othersView = otherClient.list();
    ASSERT_TRUE(othersView.ok());
    EXPECT_TRUE(othersView.value->isEmpty());

    TempFolder folder;
    UnitInstallation tianjin(QStringLiteral("乙大学"), 1, 2);
    const QString foreignDepartment = tianjin.exportAll(QStringLiteral("天津.mdb"));
    UnitInstallation other(QStringLiteral("乙大学"));
    const QString othersFile = other.exportAll(QStringLiteral("乙.mdb"));
    UnitInstallation otherAgain(QStringLiteral("乙大学"));
    const QString othersSecond = otherAgain.exportAll(QStringLiteral("乙二.mdb"));
    const QString oversized = copyWith(good, folder.path(QStringLiteral("大.mdb")),
                                       [](QByteArray& b) { b.append(QByteArray(8192, '\0')); });
    const QString damaged
        = copyWith(othersFile, folder.path(QStringLiteral("坏.mdb")), [](QByteArray& b) { b.truncate(b.size() / 2); });
    const QString picture = copyWith(othersFile, folder.path(QStringLiteral("照片.mdb")), [](QByteArray& b) {
        b = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c489");
        b.append(QByteArray(4000, '\x11'));
    });
    net::BlockingClient untrusted(net::ServerAccess{QUrl(server.address()), otherCredential, {}});
    net::BlockingClient stranger(server.access(QStringLiteral("qvr-") + QString(43, QLatin1Char('x'))));
    net::BlockingClient revoked(server.access(revokedCredential));
    TempFolder downloads;

    struct Case {
        const char* what;
        std::function<net::ServerError()> call;
        int status;
        QString message;
    };
    auto failure = [](const auto& outcome) {
        EXPECT_FALSE(outcome.ok());
        return outcome.error;
    };
    const Case cases[] = {
        {"unknown credential", [&] { return failure(stranger.send(othersFile)); }, 401, QStringLiteral("凭据无效")},
        {"revoked credential", [&] { return failure(revoked.list()); }, 401, QStringLiteral("已被吊销")},
        {"operator sends", [&] { return failure(operatorClient.send(othersFile)); }, 403,
         QStringLiteral("只有提名单位")},
        {"unit marks read", [&] { return failure(unitClient.markRead(id)); }, 403,
         QStringLiteral("只有遴选部门的操作员")},
        {"another unit's submission",
         [&] { return failure(otherClient.fetch(id, downloads.path(QStringLiteral("x")))); }, 404,
         QStringLiteral("没有这份上报材料")},
        {"oversized file", [&] { return failure(otherClient.send(oversized)); }, 413,
         QStringLiteral("超过了服务器允许的")},
        {"damaged file", [&] { return failure(otherClient.send(damaged)); }, 422, QStringLiteral("没有通过检查")},
        {"another program's file", [&] { return failure(otherClient.send(picture)); }, 422,
         QStringLiteral("不是本系统的数据文件")},
        {"another department's file", [&] { return failure(otherClient.send(foreignDepartment)); }, 422,
         QStringLiteral("不属于本服务器的遴选部门“北京市”")},
        {"another unit's file", [&] { return failure(otherClient.send(good)); }, 422,
         QStringLiteral("与本凭据的单位“乙大学”不符")},
        {"second file of the day", [&] { return failure(unitClient.send(good)); }, 429,
         QStringLiteral("达到了每天的上限")},
        {"untrusted certificate", [&] { return failure(untrusted.send(othersFile)); }, 0,
         QStringLiteral("服务器证书不受信任")},
        {"return without a message", [&] { return failure(operatorClient.markReturned(id, QStringLiteral("  "))); },
         400, QStringLiteral("写明")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList filesBefore = server.storedFiles();
        const net::ServerError error = c.call();
        EXPECT_EQ(error.httpStatus, c.status);
        EXPECT_TRUE(error.message.contains(c.message)) << error.message.toStdString();
        EXPECT_FALSE(error.message.contains(server.store())) << error.message.toStdString();
        EXPECT_EQ(server.storedFiles(), filesBefore);
        const auto all = operatorClient.list();
        ASSERT_TRUE(all.ok());
        ASSERT_EQ(all.value->size(), 1);
        EXPECT_EQ(all.value->first().status, net::kStatusReceived);
    }
    EXPECT_FALSE(QFileInfo::exists(downloads.path(QStringLiteral("x"))));

    // The other unit's own file is taken once its refusals are behind it.
    const auto accepted = otherClient.send(othersSecond);
    EXPECT_TRUE(accepted.ok()) << accepted.error.message.toStdString();
}

// A check that cannot keep within its limits refuses the file; the server goes on serving.
TEST(Refusals, CheckOverItsMemoryLimitRefusesTheFile)
{
    if (!server::kCheckMemoryIsLimited)
        GTEST_SKIP() << "a sanitizer build cannot limit the check's address space";
    TestServer server({QStringLiteral("--check-memory"), QStringLiteral("48M")});
    UnitInstallation unit(QStringLiteral("甲研究所"));
    net::BlockingClient client(server.access(server.addUnit(QStringLiteral("甲研究所"))));
    const auto refused = client.send(unit.exportAll());
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error.httpStatus, 422);
    EXPECT_TRUE(refused.error.message.contains(QStringLiteral("没有接收"))) << refused.error.message.toStdString();
    EXPECT_TRUE(server.storedFiles().isEmpty());
    EXPECT_TRUE(client.whoami().ok());
}

} // namespace
} // namespace qvr::testing
