#include "data/database_files.h"
#include "data/engine/memory_dataset.h"
#include "data/engine/query.h"
#include "data/identity_text.h"
#include "exchange/exchange_file.h"
#include "exchange/receive_page.h"
#include "exchange/send_page.h"
#include "shell/page_registry.h"
#include "support/child_widgets.h"
#include "support/shell_fixture.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/dialogs.h"

#include <QFileInfo>
#include <QLineEdit>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// Two installations: a nominating unit that sends, a selection department that reads.
class ExchangePagesTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
        setSetting(QStringLiteral("是否提名单位"), QStringLiteral("1"));
        setSetting(QStringLiteral("遴选部门ID"), QStringLiteral("101"));
        for (const char* number : {"S1", "S2", "S3"})
            addCandidate(QString::fromUtf8(number));
        exchangeFile = folder.path(QStringLiteral("unit.mdb"));
        setFileDialogHook([this](const QString&, bool) { return exchangeFile; });
    }
    void addCandidate(const QString& number)
    {
        const QString uuid = newIdentityText();
        dataModule->connection()->execute(
            QStringLiteral("INSERT INTO 候选人 (姓名, 证件号码, 候选人UUID, 提名渠道ID, 遴选部门ID, 拟提名学部ID, 是否删除) "
                           "VALUES (:n, :n, :u, 3, 101, 1, '否')"),
            {{QStringLiteral("n"), number}, {QStringLiteral("u"), uuid}});
        dataModule->connection()->execute(
            QStringLiteral("INSERT INTO 候选人补充信息 (候选人ID, 候选人UUID, 提名单位意见) VALUES (:id, :u, '同意')"),
            {{QStringLiteral("id"), dataModule->connection()->lastInsertId()}, {QStringLiteral("u"), uuid}});
    }
    template <class Page>
    std::unique_ptr<Page> open()
    {
        return std::unique_ptr<Page>(static_cast<Page*>(createPage(pageClass<Page>(), 0)));
    }
    // The reading installation: another copy of the delivered database, a department of channel 2.
    void switchToReader()
    {
        TempFolder* other = &readerFolder;
        const QString path = copyDeliveredDatabase(*other);
        dataModule = std::make_unique<DataModule>();
        ASSERT_TRUE(dataModule->open(path, databasePassword()).isEmpty());
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("2"));
        setSetting(QStringLiteral("遴选部门ID"), QStringLiteral("5"));
    }

    TempFolder readerFolder;
    QString exchangeFile;
};

} // namespace

TEST_F(ExchangePagesTest, CandidatesTravelFromOneInstallationToAnother)
{
    auto send = open<SendPage>();
    send->exportAction()->update();
    EXPECT_FALSE(send->exportAction()->isEnabled()) << "nothing selected";
    send->selectAllAction()->execute();
    EXPECT_EQ(send->selectedCount(), 3);
    EXPECT_TRUE(send->exportAction()->execute());
    EXPECT_EQ(messages, QStringList{QStringLiteral("数据导出成功")});
    ASSERT_TRUE(QFileInfo::exists(exchangeFile));
    send.reset();

    switchToReader();
    auto receive = open<ReceivePage>();
    auto* fileCandidates = child<MemoryDataSet>(*receive, "fileCandidates");
    receive->chooseFile();
    ASSERT_TRUE(fileCandidates->active());
    EXPECT_EQ(fileCandidates->recordCount(), 3);
    EXPECT_EQ(child<QLineEdit>(*receive, "fileEdit")->text(), exchangeFile);
    receive->selectAllAction()->execute();
    EXPECT_TRUE(receive->importAction()->execute());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("数据导入完成\n已导入 "))) << messages.last().toStdString();
    EXPECT_FALSE(fileCandidates->active()) << "another import needs a new file choice";

    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人 WHERE 提名渠道ID = 2 AND 遴选部门ID = 5")).toInt(), 3);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人补充信息 s JOIN 候选人 c ON c.ID = s.候选人ID "
                                    "AND c.候选人UUID = s.候选人UUID WHERE s.提名单位意见 = '同意'"))
                  .toInt(),
              3);

    // The same file again: each candidate is found by its number; No keeps the local one.
    receive->chooseFile();
    receive->selectAllAction()->execute();
    answer({false, true, false});
    receive->importAction()->execute();
    EXPECT_EQ(messages.mid(messages.size() - 4, 3),
              (QStringList{exchange::replaceQuestion(QStringLiteral("S1"), QStringLiteral("S1")),
                           exchange::replaceQuestion(QStringLiteral("S2"), QStringLiteral("S2")),
                           exchange::replaceQuestion(QStringLiteral("S3"), QStringLiteral("S3"))}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人")).toInt(), 3);
}

TEST_F(ExchangePagesTest, AFileOfAnotherVersionIsRefused)
{
    auto send = open<SendPage>();
    send->selectAllAction()->execute();
    send->exportAction()->execute();
    send.reset();
    switchToReader();
    setSetting(QStringLiteral("软件版本"), QStringLiteral("1999.1"));
    auto receive = open<ReceivePage>();
    auto* fileCandidates = child<MemoryDataSet>(*receive, "fileCandidates");
    receive->chooseFile();
    EXPECT_EQ(messages.last(), QStringLiteral("数据文件的版本与软件的版本不符!"));
    EXPECT_FALSE(fileCandidates->active());
    receive->selectAllAction()->update();
    EXPECT_FALSE(receive->selectAllAction()->isEnabled());
}
