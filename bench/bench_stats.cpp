// The statistics of 10,000 candidates: every chart's figures as the page and `qvr-batch stats`
// compute them, against the bare grouped queries that give the same counts (target <= 1.3);
// and the statistics page opened on them, offscreen, with the charts in sight drawn, against
// the same queries (target < 2).
// Usage: bench_stats
#include "bench_support.h"

#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/transaction.h"
#include "pages/page_table.h"
#include "pages/statistics/statistics_page.h"
#include "shell/page_registry.h"
#include "statistics/candidate_statistics.h"
#include "widgets/shared_look.h"

#include <QApplication>
#include <QTextStream>
#include <memory>

using namespace qvr;
using namespace qvr::bench;

namespace {

// Number of candidate rows fill inserts, also printed with the results.
constexpr int kCandidates = 10000;

// Builds the data the figures are measured on: five selection groups, then kCandidates candidates
// with one work-unit row each. Each field cycles on i by its own modulus so every chart gets
// several keys; for i = 14 that is 男 (14 % 5 = 4), born 1944, division 6, not deleted, no group
// (14 % 7 == 0) and 14 votes (14 % 3 != 0).
void fill(data::Connection& db)
{
    // All 20,005 inserts share one transaction, committed at the end.
    data::Transaction transaction(db);
    // The groups are group-1 to group-5 with 25 voters each; the vote-share query divides by that
    // count.
    for (int group = 1; group <= 5; ++group)
        db.execute(QStringLiteral("INSERT INTO 遴选委员会 (遴选委员会UUID, 增选年度, 遴选部门ID, 序号, 名称, 投票人数)"
                                  " VALUES (:uuid, '2011', 7, :n, :name, 25)"),
                   {{"uuid", QStringLiteral("group-%1").arg(group)},
                    {"n", group},
                    {"name", QStringLiteral("第%1组").arg(group)}});
    for (int i = 0; i < kCandidates; ++i) {
        db.execute(
            QStringLiteral("INSERT INTO 候选人 (增选年度, 姓名, 性别, 出生日期, 拟提名学部ID, 提名渠道ID, 技术职称ID,"
                           " 提名单位名称, 是否删除, 遴选委员会UUID, 遴选得票数) VALUES ('2011', :name, :sex, :birth,"
                           " :division, :channel, :title, :unit, :deleted, :group, :votes)"),
            {{"name", QStringLiteral("候选人%1").arg(i)},
             {"sex", i % 5 == 0 ? QStringLiteral("女") : QStringLiteral("男")},
             {"birth", QStringLiteral("%1-03-01 00:00:00").arg(1930 + i % 40)},
             {"division", 1 + i % 9},
             {"channel", 1 + i % 5},
             {"title", 1 + i % 6},
             {"unit", QStringLiteral("提名单位%1").arg(i % 120)},
             {"deleted", i % 50 == 0 ? QStringLiteral("是") : QStringLiteral("否")},
             {"group", i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("group-%1").arg(1 + i % 5))},
             {"votes", i % 3 == 0 ? QVariant() : QVariant(i % 26)}});
        // Read straight after the candidate insert, before the work-unit insert changes it.
        const qint64 id = db.lastInsertId();
        // 序号 1 is the row the province query joins on.
        db.execute(
            QStringLiteral("INSERT INTO 候选人工作单位 (候选人ID, 序号, 全称, 省市ID) VALUES (:id, 1, '单位', :place)"),
            {{"id", id}, {"place", 1 + i % 31}});
    }
    transaction.commit();
}

// The same counts by the plainest grouped statements, keys left as IDs.
void bareQueries(sqlite3* db)
{
    // Shared filter: every 50th candidate is marked deleted and drops out, leaving 9,800 rows.
    const QByteArray live = "FROM 候选人 c WHERE c.是否删除 = '否' AND c.增选年度 = '2011'";
    // Age in 2011 from the first four characters of the birth text; born 1944 gives 67.
    const QByteArray age = "(2011 - CAST(substr(c.出生日期, 1, 4) AS INTEGER))";
    // Headline: total, women (the comparison counts as 1 or 0) and distinct nominating units.
    readAll(db, "SELECT count(*), sum(c.性别 = '女'), count(DISTINCT c.提名单位名称) " + live);
    readAll(db, "SELECT " + age + " AS a, count(*) " + live + " AND c.出生日期 IS NOT NULL GROUP BY a");
    // One grouped count per chart key, keys left as stored.
    for (const char* key :
         {"c.拟提名学部ID", "c.提名渠道ID", "c.性别", "c.技术职称ID", "c.提名单位名称", "c.遴选委员会UUID"})
        readAll(db, "SELECT " + QByteArray(key) + " AS k, count(*) " + live + " GROUP BY k");
    // Five-year age bands between 50 and 75; age 67 falls in band 4.
    readAll(db,
            "SELECT CASE WHEN " + age + " <= 50 THEN 0 WHEN " + age + " <= 55 THEN 1 WHEN " + age
                + " <= 60 THEN 2 WHEN " + age + " <= 65 THEN 3 WHEN " + age + " <= 70 THEN 4 WHEN " + age
                + " <= 75 THEN 5 ELSE 6 END AS b, count(*) " + live + " GROUP BY b");
    // Province of each live candidate's first work unit.
    readAll(db,
            "SELECT w.省市ID, count(*) FROM 候选人 c JOIN 候选人工作单位 w ON w.候选人ID = c.ID AND w.序号 = 1"
            " WHERE c.是否删除 = '否' AND c.增选年度 = '2011' GROUP BY w.省市ID");
    // Vote share in fifths of the group's voters, in integer arithmetic: 14 votes of 25 give 70 /
    // 25 = 2. Candidates without a group or votes drop out by the join and the IS NOT NULL test.
    readAll(db,
            "SELECT CAST(c.遴选得票数 * 5 / g.投票人数 AS INTEGER) AS b, count(*) FROM 候选人 c JOIN 遴选委员会 g"
            " ON g.遴选委员会UUID = c.遴选委员会UUID WHERE c.是否删除 = '否' AND c.增选年度 = '2011'"
            " AND c.遴选得票数 IS NOT NULL GROUP BY b");
}

// Computes every figure the page shows for 2011 through CandidateStatistics; the results are
// discarded, only the time counts.
void allFigures(data::Connection& db)
{
    statistics::CandidateStatistics statistics(db, QStringLiteral("2011"));
    statistics.headline();
    statistics.charts();
    statistics.groupChart();
    statistics.voteShareChart();
}

// Runs the work the given number of times and returns the median time; with 9 runs that is the
// fifth fastest.
template <typename Work> double medianOf(int runs, Work&& work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(timeMs(work));
    return median(times);
}

} // namespace

int main(int argc, char* argv[])
{
    // Without a display the widgets draw offscreen, unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    widgets::applySharedLook(app);
    QTextStream out(stdout);
    QTemporaryDir folder;
    const QString path = copyDeliveredDatabase(folder, QStringLiteral(QVR_DELIVERED_DB));
    data::DataModule dataModule;
    // open reports failure as non-empty text.
    if (!dataModule.open(path, data::databasePassword()).isEmpty())
        qFatal("data module failed to open");
    data::Connection& db = *dataModule.connection();
    fill(db);
    // Stored before any timing, so every run of the figures and the page sees the same setting.
    dataModule.setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("2"));

    // Warm the page cache and the statements once, then take medians.
    bareQueries(db.handle());
    allFigures(db);
    // Both sides take the same 9-run median; 13 ms against 10 ms would print a ratio of 1.30, just
    // within the target.
    const double bare = medianOf(9, [&] { bareQueries(db.handle()); });
    const double figures = medianOf(9, [&] { allFigures(db); });
    out << QStringLiteral(
               "all charts' figures for %1 candidates: %2 ms, bare grouped queries %3 ms, ratio %4 (target <= 1.3)")
               .arg(kCandidates)
               .arg(figures, 0, 'f', 1)
               .arg(bare, 0, 'f', 1)
               .arg(figures / bare, 0, 'f', 2)
        << Qt::endl;

    // Pages must be registered before createPage can build one by class.
    registerAllPages();
    // Each run builds, shows and draws a fresh page; the unique_ptr deletes it at the end of the
    // lambda, so teardown is inside the timing.
    const double page = medianOf(9, [&] {
        std::unique_ptr<BasePage> opened(createPage(pageClass<StatisticsPage>(), 0));
        // A fixed size, so each run has the same charts in sight.
        opened->resize(1280, 900);
        opened->show();
        // Until the charts in sight are made and drawn (they are made after the first paint).
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::processEvents();
    });
    out << QStringLiteral("statistics page opened on them: %1 ms, ratio %2 to the bare queries (target < 2)")
               .arg(page, 0, 'f', 1)
               .arg(page / bare, 0, 'f', 2)
        << Qt::endl;
    return 0;
}
