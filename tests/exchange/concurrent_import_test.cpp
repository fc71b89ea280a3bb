// Two batch imports of overlapping files into one database at the same time, as two real
// processes: each number ends up live once, and neither run ends half-written.
#include "data/database_files.h"
#include "exchange_fixture.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <memory>

using namespace qvr::data;
using namespace qvr::testing;

TEST(ExchangeConcurrentImport, TwoProcessesImportingOverlappingFilesLeaveOneLiveRowPerNumber)
{
    Installation sender;
    sender.beUnit(12);
    QList<qint64> first, second;
    // Candidates 1 to 40 go into the first file and 21 to 60 into the second, so numbers 21 to 40
    // appear in both.
    for (int n = 1; n <= 60; ++n) {
        const qint64 id = sender.addCandidate(QStringLiteral("候选人%1").arg(n),
                                              QStringLiteral("N%1").arg(n, 3, 10, QLatin1Char('0')));
        if (n <= 40)
            first << id;
        if (n > 20)
            second << id;
    }
    const QStringList files{exportFile(sender, first, QStringLiteral("a.mdb")),
                            exportFile(sender, second, QStringLiteral("b.mdb"))};

    // Three rounds on new receivers. Round 1 imports with --replace yes, the others with no.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Installation receiver;
        receiver.beDepartment(12);
        receiver.db.reset(); // the imports are the only writers
        std::vector<std::unique_ptr<QProcess>> runs;
        for (const QString& file : files) {
            auto process = std::make_unique<QProcess>();
            // Both processes are started before either is waited on, so the two imports run at the
            // same time.
            process->start(QStringLiteral(QVR_BATCH_PROGRAM),
                           {QStringLiteral("import"), QStringLiteral("--db"), receiver.path, file,
                            QStringLiteral("--replace"), round == 1 ? QStringLiteral("yes") : QStringLiteral("no"),
                            QStringLiteral("--committee"), QStringLiteral("no")});
            runs.push_back(std::move(process));
        }
        for (auto& process : runs) {
            ASSERT_TRUE(process->waitForFinished(120000));
            const QString errors = QString::fromUtf8(process->readAllStandardError());
            // Both runs must succeed; neither may fail because the other holds the database.
            EXPECT_EQ(process->exitCode(), 0) << errors.toStdString();
            EXPECT_FALSE(errors.contains(QStringLiteral("locked"))) << "no engine text in English";
        }
        receiver.db = Connection::open(receiver.path, databasePassword());
        // 60 live rows with 60 distinct numbers: each of the 20 numbers in both files ends up live
        // only once.
        EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人 WHERE 是否删除 = '否'")), 60);
        EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(DISTINCT 证件号码) FROM 候选人 WHERE 是否删除 = '否'")),
                  60);
        // No education row may point at a candidate ID that no longer exists.
        EXPECT_EQ(receiver.count(QStringLiteral("SELECT count(*) FROM 候选人主要学历 r WHERE NOT EXISTS "
                                                "(SELECT 1 FROM 候选人 c WHERE c.ID = r.候选人ID)")),
                  0)
            << "no row of a replaced candidate is left behind";
    }
}
