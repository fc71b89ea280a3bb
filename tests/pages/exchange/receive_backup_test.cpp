// The import page keeps a copy of the database before it imports, and imports nothing
// without that copy.
#include "core/identity_text.h"
#include "data/backup.h"
#include "data/database_files.h"
#include "data/engine/transaction.h"
#include "data/live_candidates.h"
#include "exchange/exchange_writer.h"
#include "pages/exchange/receive_page.h"
#include "shell/page_registry.h"
#include "support/shell_fixture.h"
#include "widgets/action.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressDialog>
#include <QTimer>
#include <algorithm>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// A selection department of channel 2 that reads a nominating unit's file of two candidates.
class ReceiveBackupTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // The sender is its own copy of the delivered database in senderFolder, so everything
        // written to it stays apart from the database at databasePath that the page imports into.
        auto sender = Connection::open(copyDeliveredDatabase(senderFolder), databasePassword());
        // Three rows of the sender's 下发系统设置 are set by key through bound parameters: category 3,
        // nominating unit on, department 101; fromUtf8 turns the non-ASCII literals into QString.
        for (const auto& [key, value] :
             {std::pair{"遴选部门类别ID", "3"}, std::pair{"是否提名单位", "1"}, std::pair{"遴选部门ID", "101"}})
            sender->execute(
                QStringLiteral("UPDATE 下发系统设置 SET 值 = :v WHERE 字段 = :k"),
                {{QStringLiteral("k"), QString::fromUtf8(key)}, {QStringLiteral("v"), QString::fromUtf8(value)}});
        // Each candidate uses its number as both name and id number (:n is bound once and used
        // twice) and gets a fresh UUID; channel 3 and department 101 match the sender's settings.
        for (const char* number : {"S1", "S2"})
            sender->execute(
                QStringLiteral(
                    "INSERT INTO 候选人 (姓名, 证件号码, 候选人UUID, 提名渠道ID, 遴选部门ID, 拟提名学部ID, 是否删除) "
                    "VALUES (:n, :n, :u, 3, 101, 1, '否')"),
                {{QStringLiteral("n"), QString::fromUtf8(number)}, {QStringLiteral("u"), newIdentityText()}});
        exchangeFile = senderFolder.path(QStringLiteral("unit.mdb"));
        // Only the ids liveCandidateIds returns are written, here S1 and S2, so unit.mdb carries
        // two candidates.
        exchange::ExchangeWriter(*sender, databasePassword()).write(exchangeFile, data::liveCandidateIds(*sender));
        // The receiving database becomes category 2, department 5, which is what lets it read the
        // file from department 101.
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("2"));
        setSetting(QStringLiteral("遴选部门ID"), QStringLiteral("5"));
        // Every file dialog answers exchangeFile, so chooseFile opens unit.mdb without a prompt.
        setFileDialogHook([this](const QString&, bool) { return exchangeFile; });
    }
    // Counts every row of 候选人 in the receiving database, deleted or not.
    int candidates() { return scalar(QStringLiteral("SELECT count(*) FROM 候选人")).toInt(); }
    // The order matters: chooseFile loads the file's rows, select all marks them, and import acts
    // on that selection.
    void importAll(ReceivePage& page)
    {
        page.chooseFile();
        page.selectAllAction()->execute();
        page.importAction()->execute();
    }

    TempFolder senderFolder;
    QString exchangeFile;
};

} // namespace

TEST_F(ReceiveBackupTest, TheDatabaseIsKeptBeforeTheImportAndWithoutThatCopyNothingIsImported)
{
    std::unique_ptr<ReceivePage> page(static_cast<ReceivePage*>(createPage(pageClass<ReceivePage>(), 0)));
    // A file holds the backup folder's name: no copy can be written there.
    QFile(backupFolder(databasePath)).open(QIODevice::WriteOnly);
    // With the backup folder's path taken by a file, the import has to stop before it writes a
    // single row.
    importAll(*page);
    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("导入前备份数据库失败，没有导入任何数据")))
        << messages.last().toStdString();
    // Zero means neither of the two candidates in the file arrived.
    EXPECT_EQ(candidates(), 0);

    // Once the blocking file is gone the backup can create its folder; the same page imports
    // again.
    QFile::remove(backupFolder(databasePath));
    importAll(*page);
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("数据导入完成"))) << messages.last().toStdString();
    EXPECT_EQ(candidates(), 2);
    // One dated backup after both tries: the refused import adds none.
    const QStringList backups = datedBackups(databasePath);
    ASSERT_EQ(backups.size(), 1);
    // The copy was taken before the rows went in, so it still holds no candidates while the live
    // database holds 2.
    EXPECT_EQ(Connection::open(backups.first(), databasePassword())
                  ->scalar(QStringLiteral("SELECT count(*) FROM 候选人"))
                  .toInt(),
              0);
}

TEST_F(ReceiveBackupTest, TheWindowGoesOnWhileTheBackupBeforeAnImportRuns)
{
    // Enough photos that copying and checking the database takes a good while.
    {
        // 150 rows of one 1 MiB photo each (1 << 20 = 1,048,576 bytes), about 150 MB in all,
        // committed together in one transaction.
        Transaction transaction(*dataModule->connection());
        for (int i = 0; i < 150; ++i)
            dataModule->connection()->execute(
                QStringLiteral("INSERT INTO 候选人补充信息 (候选人ID, 照片) VALUES (:id, :photo)"),
                {{QStringLiteral("id"), 5000 + i}, {QStringLiteral("photo"), QByteArray(1 << 20, char('a' + i % 26))}});
        transaction.commit();
    }
    std::unique_ptr<ReceivePage> page(static_cast<ReceivePage*>(createPage(pageClass<ReceivePage>(), 0)));
    page->show();
    page->chooseFile();
    page->selectAllAction()->execute();

    // The timer measures how long the event loop goes between ticks; a backup run on the GUI
    // thread would show up as one gap about as long as the whole import.
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longestGap = 0;
    QStringList shown;
    QTimer tick;
    tick.setInterval(10);
    // Each tick keeps the longest gap since the previous tick and the label of any visible
    // progress dialog.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestGap = std::max(longestGap, now - last);
        last = now;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<QProgressDialog*>(window); dialog && dialog->isVisible())
                shown << dialog->labelText();
        }
    });
    clock.start();
    tick.start();
    // Ticks can fire during this call only if the page keeps the event loop running while the
    // import and its backup proceed.
    page->importAction()->execute();
    tick.stop();
    const qint64 took = clock.elapsed();
    // The stretch from the last tick to the end counts too, so a stall just before the import
    // returns is not missed.
    longestGap = std::max(longestGap, took - last);

    ASSERT_FALSE(messages.isEmpty());
    EXPECT_TRUE(messages.last().startsWith(QStringLiteral("数据导入完成"))) << messages.last().toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("正在备份数据…"))) << "the progress of the backup was shown";
    // Served all along: no pause near the length of the work (the reading of the file and
    // the checks after it run on the GUI thread and are short).
    EXPECT_LT(longestGap * 3, took) << "the timer went unserved for " << longestGap << " of " << took << " ms";
    EXPECT_EQ(datedBackups(databasePath).size(), 1);
}
