// The figures of the statistics page against counts the test makes from the rows it inserts.
#include "statistics/candidate_statistics.h"
#include "statistics/statistics_csv.h"

#include "data/database_files.h"
#include "data/engine/connection.h"
#include "data/engine/transaction.h"
#include "support/test_databases.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

// PrintTo is declared in Qt's namespace, beside QMap, because googletest looks a printer up next
// to the argument's type. A failed comparison of two count maps then prints each as key=value
// pairs.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QMap<QString, int>& map, std::ostream* out)
{
    for (auto it = map.begin(); it != map.end(); ++it)
        *out << it.key().toStdString() << '=' << it.value() << ' ';
}
QT_END_NAMESPACE

namespace {

using namespace qvr;
using namespace qvr::statistics;
using qvr::testing::TempFolder;

// This is the year every row gets unless told otherwise and the year the statistics are built for.
// It is also the reference for ages, so birthYear 1961 is age 50.
constexpr int kYear = 2011;

// One inserted candidate; zero or empty means the field was left empty.
struct Row {
    // insert() fills this in once the row is in the database. The tests compare listed candidates
    // by it.
    qint64 id = 0;
    int year = kYear;
    bool deleted = false;
    int division = 0;
    int channel = 0;
    QString sex;
    int birthYear = 0;
    int title = 0;
    int place = 0; // 省市ID of the first work unit
    QString unit;
    int group = 0; // 序号 of the committee group
    // Unlike the other fields, -1 rather than zero leaves the vote count empty, so 0 can be stored
    // as a real count.
    int votes = -1;
};
// Rows of the committee test: only the fields that matter there.
Row groupRow(int group, int votes = -1, bool deleted = false, int year = kYear)
{
    Row r;
    r.group = group;
    r.votes = votes;
    r.deleted = deleted;
    r.year = year;
    return r;
}

// These are the names the test expects each id to show. An id missing from a table, such as 0,
// gives an empty string, which orMissing turns into 未填.
const QHash<int, QString> kDivisions{{1, "机械与运载工程学部"}, {2, "信息与电子工程学部"}, {8, "医药卫生学部"}};
const QHash<int, QString> kChannels{{1, "院士提名"}, {2, "省、自治区、直辖市提名"}, {3, "国务院有关部门提名"}};
const QHash<int, QString> kTitles{{1, "教授"}, {5, "研究员"}, {6, "副研究员"}};
// Regions (东城区, 石家庄市) count for their provinces.
const QHash<int, QString> kProvinces{{1, "北京市"}, {2, "天津市"}, {3, "河北省"}, {101, "北京市"}, {133, "河北省"}};
const int kGroupVoters[] = {0, 10, 8}; // by 序号; 0 unused

// Bands 1 to 5 are five years wide from 51: age 51 gives (51-51)/5+1 = 1, 56 gives 2 and 75 gives
// 24/5+1 = 5. Ages of 50 and below are band 0, and 76 and above are band 6.
QString bandOf(int age)
{
    const QStringList& bands = CandidateStatistics::ageBands();
    if (age <= 50)
        return bands[0];
    if (age > 75)
        return bands[6];
    return bands[(age - 51) / 5 + 1];
}

QString orMissing(const QString& text)
{
    return text.isEmpty() ? QStringLiteral("未填") : text;
}

// The label each chart gives a row, as the test works it out.
const std::map<QString, std::function<QString(const Row&)>> kLabels{
    {"division", [](const Row& r) { return orMissing(kDivisions.value(r.division)); }},
    {"channel", [](const Row& r) { return orMissing(kChannels.value(r.channel)); }},
    {"sex", [](const Row& r) { return orMissing(r.sex); }},
    {"ageBand", [](const Row& r) { return r.birthYear ? bandOf(kYear - r.birthYear) : QStringLiteral("未填"); }},
    {"title", [](const Row& r) { return orMissing(kTitles.value(r.title)); }},
    {"province", [](const Row& r) { return orMissing(kProvinces.value(r.place)); }},
    {"unit", [](const Row& r) { return orMissing(r.unit); }},
};

// Each test opens its own copy of the delivered database in a fresh temporary folder, so rows
// inserted by one test never reach another.
class StatisticsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_db = data::Connection::open(qvr::testing::copyDeliveredDatabase(m_folder), data::databasePassword());
    }

    // Only the committee test calls this. insert() links a row to a group through the UUID group-N
    // made here, so the groups must exist before the rows that name them.
    void addGroups()
    {
        for (int number : {1, 2})
            m_db->execute(
                QStringLiteral("INSERT INTO 遴选委员会 (遴选委员会UUID, 增选年度, 遴选部门ID, 序号, 名称, 投票人数) "
                               "VALUES (:uuid, :year, 7, :number, :name, :voters)"),
                {{"uuid", QStringLiteral("group-%1").arg(number)},
                 {"year", QString::number(kYear)},
                 {"number", number},
                 {"name", QStringLiteral("第%1遴选组").arg(number)},
                 {"voters", kGroupVoters[number]}});
    }

    void insert(std::vector<Row>& rows)
    {
        // Zero becomes NULL, so an unset division, channel, title or place is stored empty and not
        // as id 0.
        auto orNull = [](int v) { return v ? QVariant(v) : QVariant(); };
        data::Transaction transaction(*m_db);
        for (Row& r : rows) {
            m_db->execute(
                QStringLiteral(
                    "INSERT INTO 候选人 (增选年度, 姓名, 性别, 出生日期, 拟提名学部ID, 提名渠道ID, 技术职称ID,"
                    " 提名单位名称, 是否删除, 遴选委员会UUID, 遴选得票数) VALUES (:year, :name, :sex, :birth,"
                    " :division, :channel, :title, :unit, :deleted, :group, :votes)"),
                {{"year", QString::number(r.year)},
                 {"name", QStringLiteral("候选人%1").arg(rows.size())},
                 {"sex", r.sex.isEmpty() ? QVariant() : QVariant(r.sex)},
                 {"birth", r.birthYear ? QVariant(QStringLiteral("%1-06-30 00:00:00").arg(r.birthYear)) : QVariant()},
                 {"division", orNull(r.division)},
                 {"channel", orNull(r.channel)},
                 {"title", orNull(r.title)},
                 {"unit", r.unit.isEmpty() ? QVariant() : QVariant(r.unit)},
                 {"deleted", r.deleted ? QStringLiteral("是") : QStringLiteral("否")},
                 {"group", r.group ? QVariant(QStringLiteral("group-%1").arg(r.group)) : QVariant()},
                 {"votes", r.votes >= 0 ? QVariant(r.votes) : QVariant()}});
            // The id is read before the work-unit inserts below, which would become the last
            // insert. Unit 2 goes in first and always sits in 天津市, so counting the first stored
            // unit instead of 序号 1 would move rows to 天津市.
            r.id = m_db->lastInsertId();
            // A second work unit by number must not count: the first one is the employer.
            for (int number : {2, 1})
                m_db->execute(
                    QStringLiteral("INSERT INTO 候选人工作单位 (候选人ID, 序号, 全称, 省市ID) "
                                   "VALUES (:id, :number, '单位', :place)"),
                    {{"id", r.id}, {"number", number}, {"place", number == 1 ? orNull(r.place) : QVariant(2)}});
        }
        transaction.commit();
    }

    // This is declared before m_db, so the connection is destroyed first and the file is closed
    // before the folder goes.
    TempFolder m_folder;
    std::unique_ptr<data::Connection> m_db;
};

// A mixed population: every field varies independently, ages sit on the band edges,
// twenty units of different sizes, and deleted rows and rows of another year that must
// not count.
std::vector<Row> population()
{
    const int divisions[] = {1, 2, 8, 0};
    const int channels[] = {1, 2, 3, 0, 2};
    const char* sexes[] = {"男", "女", "男", ""};
    const int ages[] = {30, 50, 51, 55, 56, 60, 61, 65, 66, 70, 71, 75, 76, 90, 0};
    const int titles[] = {1, 5, 6, 0, 5, 1};
    const int places[] = {1, 2, 3, 101, 133, 0, 1};
    std::vector<Row> rows;
    // n numbers rows across all units, and unit u gets u rows, giving 210 in all. Each field takes
    // n modulo its array's length (4, 5, 4, 15, 6, 7), so the fields do not move in step.
    int n = 0;
    for (int unit = 1; unit <= 20; ++unit) {
        for (int k = 0; k < unit; ++k, ++n) {
            Row r;
            r.division = divisions[n % 4];
            r.channel = channels[n % 5];
            // Sex and division both go modulo 4, so rows with n%4 == 0 use (n/4)%4 instead. n = 0
            // gives 男, 4 gives 女, 8 gives 男 and 12 gives an empty sex.
            r.sex = QString::fromUtf8(sexes[n % 4 == 0 ? (n / 4) % 4 : n % 4]);
            const int age = ages[n % 15];
            r.birthYear = age ? kYear - age : 0;
            r.title = titles[n % 6];
            r.place = places[n % 7];
            // The twenty rows of unit 20 have no unit and show as 未填, which leaves 19 named units.
            // The two-digit number keeps label order equal to number order.
            r.unit = unit == 20 ? QString() : QStringLiteral("提名单位%1").arg(unit, 2, 10, QLatin1Char('0'));
            // Rows n = 3, 14, 25, … are deleted and rows n = 5, 18, 31, … belong to 2009. Neither
            // kind may be counted.
            r.deleted = n % 11 == 3;
            r.year = n % 13 == 5 ? 2009 : kYear;
            rows.push_back(r);
        }
    }
    return rows;
}

// A row counts if it is not deleted, belongs to kYear, and matches each filter field that is set.
// A null field matches every row; division 9 matches none.
bool counts(const Row& r, const StatisticsFilter& filter)
{
    return !r.deleted && r.year == kYear && (filter.divisionId.isNull() || filter.divisionId.toInt() == r.division)
        && (filter.channelId.isNull() || filter.channelId.toInt() == r.channel);
}

// Only labels seen on a counted row get a key, which is why charts are compared through shown().
QMap<QString, int> expectedCounts(const std::vector<Row>& rows, const QString& chart, const StatisticsFilter& filter)
{
    QMap<QString, int> result;
    for (const Row& r : rows)
        if (counts(r, filter))
            ++result[kLabels.at(chart)(r)];
    return result;
}

// The top units by count, the rest as "其他"; "未填" stays its own.
QMap<QString, int> folded(const QMap<QString, int>& all)
{
    std::vector<std::pair<QString, int>> named;
    for (auto it = all.begin(); it != all.end(); ++it)
        if (it.key() != QStringLiteral("未填"))
            named.emplace_back(it.key(), it.value());
    // Larger counts come first, and equal counts go by label ascending. This decides which of
    // several tied units falls into 其他.
    std::sort(named.begin(), named.end(),
              [](auto& a, auto& b) { return a.second != b.second ? a.second > b.second : a.first < b.first; });
    QMap<QString, int> result;
    // The first kTopCount names keep their own slice, and all later ones add up under 其他. 未填
    // neither takes a top place nor folds.
    for (size_t i = 0; i < named.size(); ++i)
        result[i < size_t(CandidateStatistics::kTopCount) ? named[i].first : QStringLiteral("其他")] += named[i].second;
    if (all.contains(QStringLiteral("未填")))
        result[QStringLiteral("未填")] = all[QStringLiteral("未填")];
    return result;
}

// Zero-count slices are dropped, because a chart may list fixed labels, such as every age band,
// even when no row falls in them.
QMap<QString, int> shown(const Chart& chart)
{
    QMap<QString, int> result;
    for (const ChartSlice& s : chart.slices)
        if (s.count > 0)
            result[s.label] = s.count;
    return result;
}

std::vector<qint64> idsOf(const std::vector<ListedCandidate>& listed)
{
    std::vector<qint64> ids;
    for (const ListedCandidate& c : listed)
        ids.push_back(c.id);
    return ids;
}

TEST_F(StatisticsTest, EveryChartAndTheHeadlineMatchTheInsertedRowsUnderEachFilter)
{
    std::vector<Row> rows = population();
    insert(rows);
    // The filters are: none, a division, a channel, both together, and division 9. No row has
    // division 9, so every figure of that case is zero and the share sum is skipped.
    const StatisticsFilter filters[] = {{}, {2, {}}, {{}, 2}, {8, 3}, {9, {}}};
    for (const StatisticsFilter& filter : filters) {
        SCOPED_TRACE(QStringLiteral("division %1, channel %2")
                         .arg(filter.divisionId.toString(), filter.channelId.toString())
                         .toStdString());
        CandidateStatistics statistics(*m_db, QString::number(kYear), filter);

        std::vector<int> ages;
        int total = 0, women = 0;
        QSet<QString> units;
        for (const Row& r : rows) {
            if (!counts(r, filter))
                continue;
            ++total;
            women += r.sex == QStringLiteral("女");
            if (r.birthYear)
                ages.push_back(kYear - r.birthYear);
            if (!r.unit.isEmpty())
                units.insert(r.unit);
        }
        const Headline headline = statistics.headline();
        EXPECT_EQ(headline.total, total);
        EXPECT_EQ(headline.women, women);
        // Rows without a unit add nothing, so the 未填 rows of unit 20 are not a nominating unit.
        EXPECT_EQ(headline.nominatingUnits, units.size());
        EXPECT_EQ(headline.withAge, int(ages.size()));
        if (!ages.empty()) {
            std::sort(ages.begin(), ages.end());
            double sum = 0;
            for (int a : ages)
                sum += a;
            EXPECT_DOUBLE_EQ(headline.averageAge, sum / ages.size());
            // The median averages the two middle ages. With 4 ages these are indices 1 and 2; with
            // 5, both indices are 2, the single middle value.
            EXPECT_DOUBLE_EQ(headline.medianAge, (ages[(ages.size() - 1) / 2] + ages[ages.size() / 2]) / 2.0);
        }

        for (const Chart& chart : statistics.charts()) {
            SCOPED_TRACE(chart.id.toStdString());
            QMap<QString, int> expected = expectedCounts(rows, chart.id, filter);
            if (chart.id == QStringLiteral("unit") || chart.id == QStringLiteral("province"))
                expected = folded(expected);
            EXPECT_EQ(shown(chart), expected);
            EXPECT_EQ(chart.total, total);
            double shares = 0;
            for (const ChartSlice& slice : chart.slices) {
                // Each share is the count over the chart's total. It is 0 for every slice when
                // nothing counts, so nothing is divided by zero.
                EXPECT_DOUBLE_EQ(slice.share, total ? double(slice.count) / total : 0) << slice.label.toStdString();
                shares += slice.share;
            }
            if (total) {
                EXPECT_NEAR(shares, 1.0, 1e-9);
            }
        }
    }
}

TEST_F(StatisticsTest, BandsKeepTheirOrderAndTheTailOfUnitsFoldsIntoOther)
{
    std::vector<Row> rows = population();
    insert(rows);
    CandidateStatistics statistics(*m_db, QString::number(kYear));

    const Chart ages = statistics.chart(QStringLiteral("ageBand"));
    QStringList labels;
    for (const ChartSlice& s : ages.slices)
        labels << s.label;
    EXPECT_EQ(labels, QStringList({"≤50", "51–55", "56–60", "61–65", "66–70", "71–75", ">75", "未填"}));

    const Chart units = statistics.chart(QStringLiteral("unit"));
    // The slices are the kTopCount named units, then 未填, then 其他 last. The loop only checks that
    // the named ones fall in count.
    ASSERT_EQ(units.slices.size(), size_t(CandidateStatistics::kTopCount + 2));
    for (size_t i = 1; i < size_t(CandidateStatistics::kTopCount); ++i)
        EXPECT_GE(units.slices[i - 1].count, units.slices[i].count);
    EXPECT_EQ(units.slices[CandidateStatistics::kTopCount].label, QStringLiteral("未填"));
    EXPECT_EQ(units.slices.back().label, QStringLiteral("其他"));
    // 其他 lists the units it stands for: the 19 named units of population() less the kTopCount
    // shown on their own.
    EXPECT_EQ(units.slices.back().members.size(), 19 - CandidateStatistics::kTopCount);
}

// The same rules against figures counted by hand, so that a fault shared by the code and
// the test's own label functions above cannot hide.
TEST_F(StatisticsTest, BandsAndTheFoldOfUnitsAgainstCountsMadeByHand)
{
    // By hand: ≤50 holds 30, 50, 45; 51–55 holds 51, 55, 52; 56–60 holds 56, 60, 58; the next
    // three bands hold two each; >75 holds 76, 90, 80. The two zeros go to 未填.
    const int ages[] = {30, 50, 51, 55, 56, 60, 61, 65, 66, 70, 71, 75, 76, 90, 0, 0, 45, 52, 58, 80};
    std::vector<Row> rows;
    for (int i = 0; i < 20; ++i) {
        Row r;
        r.birthYear = ages[i] ? kYear - ages[i] : 0;
        // 单位01 has three candidates, 单位02…单位17 one each, the last row none.
        const int unit = i < 3 ? 1 : i - 1;
        r.unit = i == 19 ? QString() : QStringLiteral("单位%1").arg(unit, 2, 10, QLatin1Char('0'));
        rows.push_back(r);
    }
    insert(rows);
    CandidateStatistics statistics(*m_db, QString::number(kYear));

    EXPECT_EQ(shown(statistics.chart(QStringLiteral("ageBand"))),
              (QMap<QString, int>{{"≤50", 3},
                                  {"51–55", 3},
                                  {"56–60", 3},
                                  {"61–65", 2},
                                  {"66–70", 2},
                                  {"71–75", 2},
                                  {">75", 3},
                                  {"未填", 2}}));
    // 单位01 leads with three, and ties at one go by label. So 单位02 to 单位15 keep their slices and
    // 单位16 and 单位17 fold into 其他: fifteen named slices in all.
    QMap<QString, int> units{{"单位01", 3}, {"其他", 2}, {"未填", 1}};
    for (int unit = 2; unit <= 15; ++unit)
        units[QStringLiteral("单位%1").arg(unit, 2, 10, QLatin1Char('0'))] = 1;
    EXPECT_EQ(shown(statistics.chart(QStringLiteral("unit"))), units);
}

TEST_F(StatisticsTest, ASliceListsExactlyItsCandidates)
{
    std::vector<Row> rows = population();
    insert(rows);
    CandidateStatistics statistics(*m_db, QString::number(kYear));
    for (const QString& id :
         {QStringLiteral("ageBand"), QStringLiteral("unit"), QStringLiteral("province"), QStringLiteral("sex")}) {
        const Chart chart = statistics.chart(id);
        for (const ChartSlice& slice : chart.slices) {
            SCOPED_TRACE((id + u' ' + slice.label).toStdString());
            // A slice's members are the labels it stands for, several for 其他. The expected ids are
            // the counted rows carrying any of them, in insertion order.
            std::vector<qint64> expected;
            for (const Row& r : rows)
                if (counts(r, {}) && slice.members.contains(kLabels.at(id)(r)))
                    expected.push_back(r.id);
            EXPECT_EQ(idsOf(statistics.candidatesOf(chart, slice)), expected);
            EXPECT_EQ(int(expected.size()), slice.count);
        }
    }
}

TEST_F(StatisticsTest, CommitteeGroupsCountCandidatesAndVoteShares)
{
    addGroups();
    // votes/voters: group 1 has 10 voters, group 2 has 8.
    std::vector<Row> rows = {groupRow(1, 10),      groupRow(1, 1), groupRow(1, 2),
                             groupRow(1),          groupRow(2, 4), groupRow(2, 6),
                             groupRow(2, 0, true), groupRow(0),    groupRow(1, 3, false, 2009)};
    // Four rows in group 1, two in group 2 and one without a group count. The deleted row and the
    // 2009 row drop out.
    insert(rows);
    CandidateStatistics statistics(*m_db, QString::number(kYear));

    EXPECT_EQ(shown(statistics.groupChart()), (QMap<QString, int>{{"第1遴选组", 4}, {"第2遴选组", 2}, {"未分组", 1}}));
    EXPECT_EQ(statistics.groupChart().slices.back().label, QStringLiteral("未分组"));
    // 1.0, 0.1, 0.2 in group 1; 0.5, 0.75 in group 2.
    EXPECT_EQ(shown(statistics.voteShareChart()),
              (QMap<QString, int>{{"0–20%", 1}, {"20–40%", 1}, {"40–60%", 1}, {"60–80%", 1}, {"80–100%", 1}}));

    const std::vector<GroupVotes> groups = statistics.groupVotes();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].candidates, 4);
    // rows[3] has no vote count, so withVotes is 3 and the average is (1.0 + 0.1 + 0.2) / 3.
    EXPECT_EQ(groups[0].withVotes, 3);
    EXPECT_DOUBLE_EQ(groups[0].lowestShare, 0.1);
    EXPECT_DOUBLE_EQ(groups[0].highestShare, 1.0);
    EXPECT_DOUBLE_EQ(groups[0].averageShare, 1.3 / 3);
    EXPECT_EQ(groups[1].candidates, 2);
    // (4/8 + 6/8) / 2 = (0.5 + 0.75) / 2 = 0.625.
    EXPECT_DOUBLE_EQ(groups[1].averageShare, 0.625);

    // The deleted rows[6], with 0 votes, appears in neither list.
    EXPECT_EQ(idsOf(statistics.candidatesWithoutGroup()), std::vector<qint64>{rows[7].id});
    EXPECT_EQ(idsOf(statistics.candidatesWithoutVotes()), std::vector<qint64>{rows[3].id});
}

TEST(StatisticsCsv, SectionsHoldTitleThenLabelCountShareLines)
{
    Chart chart{QStringLiteral("unit"),
                QStringLiteral("按提名单位"),
                ChartKind::Bar,
                8,
                {{QStringLiteral("甲,乙\"所\""), 6, 0.75, {}}, {QStringLiteral("其他"), 2, 0.25, {}}}};
    // The output reads 8 candidates, 3 women (3/8 = 37.5%), average 60.25 printed as 60.3, median
    // 59.5 and 2 units; the third value is not printed. The label with a comma and quotes is
    // quoted, with each quote doubled.
    const QString text = statisticsCsv(Headline{8, 3, 8, 60.25, 59.5, 2}, {chart});
    EXPECT_EQ(text,
              QStringLiteral("概况\n候选人总数,8\n女性,3,37.5%\n平均年龄,60.3\n年龄中位数,59.5\n提名单位数,2\n"
                             "\n按提名单位\n\"甲,乙\"\"所\"\"\",6,75.0%\n其他,2,25.0%\n"));
}

} // namespace
