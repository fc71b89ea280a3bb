/*
 * Works out the statistics figures for one nomination year with SQL, over the candidates kept by a
 * shared "live" prefix that limits them to the year and to the optional division and channel. Each
 * grouped chart is one query built from a row of kDefinitions. The query counts by the raw key,
 * merges keys by label, and orders the result. groupedChart then fills bands, folds the tail and
 * sets shares in C++. Ages are read once and cached, and both the headline and the age chart use
 * them. A slice's members go back through candidatesOf, which applies the same label expression to
 * the key to list the candidates behind it.
 */
#include "candidate_statistics.h"

#include "data/engine/engine_error.h"
#include "data/engine/statement.h"
#include "data/live_candidates.h"
#include "data/settings_store.h"

#include <algorithm>

namespace qvr::statistics {

using data::Params;
using data::Statement;

namespace {

// What one chart groups by. The candidates (a live candidate "c", with `join` when given,
// narrowed by `condition`) are first counted by `key`; each key then gets its label, `{k}`
// in `label` and `order`, so that names are looked up once per group rather than once per
// candidate. `order` places a slice before the counts do (bands keep their order).
// The listing of a slice reads the live candidates with `join` and labels each one.
struct ChartDefinition {
    // Matched against Chart::id by definition(), so it is also the id that candidatesOf receives.
    const char* id;
    const char* title;
    ChartKind kind;
    const char* key;
    const char* label;
    const char* order;
    // When set, groupedChart passes the ordered slices to foldTail.
    bool foldsTail;
    // Appended after "live c" both when counting (unless `source` is set) and when listing, so the
    // key and label may refer to the tables it joins.
    const char* join;
    // Used as the WHERE of the counting and ANDed into the listing condition; null adds no
    // condition.
    const char* condition;
    // What the counting reads instead of the live candidates with `join`, when that is faster.
    const char* source = nullptr;
};

// An age is the :year minus the first four characters of the birth date, for example 2023 − 1965 =
// 58. It is NULL when the date has fewer than four characters, and those candidates count as
// without age.
#define QVR_AGE                                                                                                        \
    "(CASE WHEN length(c.出生日期) >= 4 THEN CAST(:year AS INTEGER) - CAST(substr(c.出生日期, 1, 4) AS INTEGER) END)"
// Null, empty and all-blank values all become the missing label, so they merge into one slice.
#define QVR_NAMED(x) "ifnull(nullif(trim(" x "), ''), '未填')"
// The ID of the candidate's committee row for this year, or NULL when no row of that year carries
// the candidate's UUID.
#define QVR_GROUP "(SELECT g.ID FROM 遴选委员会 g WHERE g.遴选委员会UUID = c.遴选委员会UUID AND g.增选年度 = :year)"

// An order of "0" leaves the ranking to the counts. For groups the order is 序号, and unmatched keys
// get 1000000, which puts "未分组" after every real group. In the vote-share row, integer votes 37 of
// 50 voters give 185 / 50 = 3, which is "60–80%", and 50 of 50 gives 5, capped at 4. The condition
// drops null or negative votes and zero voters before the division.
const ChartDefinition kDefinitions[] = {
    {"division", "按拟提名学部", ChartKind::Bar, "c.拟提名学部ID",
     QVR_NAMED("(SELECT 名称 FROM 字典学部 WHERE ID = {k})"), "0", false, nullptr, nullptr},
    {"channel", "按提名渠道", ChartKind::Bar, "c.提名渠道ID",
     QVR_NAMED("(SELECT 名称 FROM 字典提名渠道 WHERE ID = {k})"), "0", false, nullptr, nullptr},
    {"sex", "按性别", ChartKind::Pie, "c.性别", QVR_NAMED("{k}"), "0", false, nullptr, nullptr},
    // The age chart is counted from the ages the headline reads (ageBandOf gives the same
    // bands); this definition lists the candidates of a band.
    {"ageBand", "按年龄段（提名年份）", ChartKind::Bar, QVR_AGE,
     "CASE WHEN {k} IS NULL THEN '未填' WHEN {k} <= 50 THEN '≤50' WHEN {k} <= 55 THEN '51–55'"
     " WHEN {k} <= 60 THEN '56–60' WHEN {k} <= 65 THEN '61–65' WHEN {k} <= 70 THEN '66–70'"
     " WHEN {k} <= 75 THEN '71–75' ELSE '>75' END",
     "0", false, nullptr, nullptr},
    {"title", "按技术职称", ChartKind::Bar, "c.技术职称ID", QVR_NAMED("(SELECT 名称 FROM 字典职称 WHERE ID = {k})"),
     "0", false, nullptr, nullptr},
    // The employer is the first work unit by number; one placed in a region counts for the
    // region's province.
    // (The row with the least of 序号 then ID, numbers missing first, as the lists order them:
    // SQLite takes the other columns of an aggregate query from the row where min() is.)
    {"province", "按工作单位所在省市", ChartKind::Bar, "employer.place",
     QVR_NAMED("(SELECT ifnull(province.名称, place.名称) FROM 字典省市地区 place"
               " LEFT JOIN 字典省市地区 province ON province.ID = place.属地ID WHERE place.ID = {k})"),
     "0", true,
     " LEFT JOIN (SELECT 候选人ID AS candidate, 省市ID AS place, min(ifnull(序号, -1000000) * 1000000000 + ID)"
     " FROM 候选人工作单位 GROUP BY 候选人ID) employer ON employer.candidate = c.ID",
     nullptr,
     "(SELECT w.省市ID AS place, min(ifnull(w.序号, -1000000) * 1000000000 + w.ID) FROM live c"
     " LEFT JOIN 候选人工作单位 w ON w.候选人ID = c.ID GROUP BY c.ID) employer"},
    {"unit", "按提名单位", ChartKind::Bar, "c.提名单位名称", QVR_NAMED("{k}"), "0", true, nullptr, nullptr},
    {"group", "按遴选组", ChartKind::Bar, "c.遴选委员会UUID",
     "ifnull((SELECT ifnull(nullif(trim(g.名称), ''), '第' || g.序号 || '组') FROM 遴选委员会 g"
     " WHERE g.遴选委员会UUID = {k} AND g.增选年度 = :year ORDER BY g.ID LIMIT 1), '未分组')",
     "ifnull((SELECT g.序号 FROM 遴选委员会 g WHERE g.遴选委员会UUID = {k} AND g.增选年度 = :year"
     " ORDER BY g.ID LIMIT 1), 1000000)",
     false, nullptr, nullptr},
    // Fifths of the voters in whole numbers: votes * 5 / voters is the band, 100% in the last.
    {"voteShare", "按得票占投票人数比例", ChartKind::Bar, "min(c.遴选得票数 * 5 / g.投票人数, 4)",
     "CASE {k} WHEN 0 THEN '0–20%' WHEN 1 THEN '20–40%' WHEN 2 THEN '40–60%' WHEN 3 THEN '60–80%' ELSE '80–100%' END",
     "0", false, " JOIN 遴选委员会 g ON g.遴选委员会UUID = c.遴选委员会UUID AND g.增选年度 = :year",
     "c.遴选得票数 >= 0 AND g.投票人数 > 0"},
};

// Replaces every "{k}". groupedChart passes the inner alias k, while candidatesOf passes the key
// expression itself, so both read the same labels.
QString withKey(const char* text, const QString& key)
{
    return QString::fromUtf8(text).replace(QStringLiteral("{k}"), key);
}

// Must match the labels of the vote-share CASE, because fillBands finds slices by their label
// text.
const QStringList kVoteShareBands{QStringLiteral("0–20%"), QStringLiteral("20–40%"), QStringLiteral("40–60%"),
                                  QStringLiteral("60–80%"), QStringLiteral("80–100%")};

// Linear search. An id outside kDefinitions throws DataError, and that error reaches chart,
// groupChart, voteShareChart and candidatesOf.
const ChartDefinition& definition(const QString& id)
{
    for (const ChartDefinition& d : kDefinitions)
        if (id == QLatin1String(d.id))
            return d;
    throw data::DataError(QStringLiteral("没有名为“%1”的统计图").arg(id));
}

// Every bar of a banded chart is shown, empty ones too, so the bands read as a scale.
void fillBands(Chart& chart, const QStringList& bands)
{
    // Example: a query that returns 40–60%:3 and 0–20%:1 becomes 0–20%:1, 20–40%:0, 40–60%:3,
    // 60–80%:0, 80–100%:0. Added bands carry their own label as their only member, so listing them
    // finds nobody.
    std::vector<ChartSlice> ordered;
    for (const QString& band : bands) {
        auto found = std::find_if(chart.slices.begin(), chart.slices.end(),
                                  [&](const ChartSlice& s) { return s.label == band; });
        ordered.push_back(found != chart.slices.end() ? *found : ChartSlice{band, 0, 0, {band}});
    }
    // Labels outside the band list are kept after the bands in their query order.
    for (const ChartSlice& slice : chart.slices)
        if (!bands.contains(slice.label))
            ordered.push_back(slice);
    chart.slices = std::move(ordered);
}

// Past the first kTopCount slices the rest become one "其他" slice at the end; "未填"
// stays a slice of its own.
void foldTail(Chart& chart)
{
    // The slices arrive with "未填" last, so the first kTopCount kept slices are real values. With
    // 20 values plus 未填, 15 are kept, 5 are summed into 其他, and 其他 ends up after 未填.
    std::vector<ChartSlice> kept;
    ChartSlice other{CandidateStatistics::otherLabel(), 0, 0, {}};
    for (const ChartSlice& slice : chart.slices) {
        if (slice.label == CandidateStatistics::missingLabel() || int(kept.size()) < CandidateStatistics::kTopCount) {
            kept.push_back(slice);
            continue;
        }
        other.count += slice.count;
        // The folded labels become 其他's members, so candidatesOf can list all of them in one
        // query.
        other.members += slice.members;
    }
    // No 其他 slice is added when nothing was folded.
    if (other.count > 0)
        kept.push_back(other);
    chart.slices = std::move(kept);
}

} // namespace

// The connection is held by reference and must outlive this object.
CandidateStatistics::CandidateStatistics(data::Connection& connection, QString year, StatisticsFilter filter)
    : m_connection(connection), m_year(std::move(year)), m_filter(std::move(filter))
{
}

QString CandidateStatistics::nominationYear(data::Connection& connection)
{
    return data::readSetting(connection, QStringLiteral("提名年份")).trimmed();
}

// The order matches the index arithmetic of ageBandOf and the CASE of the ageBand definition.
const QStringList& CandidateStatistics::ageBands()
{
    static const QStringList bands{QStringLiteral("≤50"),   QStringLiteral("51–55"), QStringLiteral("56–60"),
                                   QStringLiteral("61–65"), QStringLiteral("66–70"), QStringLiteral("71–75"),
                                   QStringLiteral(">75")};
    return bands;
}

// group and voteShare are left out; they are reached through groupChart and voteShareChart.
QStringList CandidateStatistics::chartIds()
{
    return {QStringLiteral("division"), QStringLiteral("channel"),  QStringLiteral("sex"), QStringLiteral("ageBand"),
            QStringLiteral("title"),    QStringLiteral("province"), QStringLiteral("unit")};
}

QString CandidateStatistics::liveCandidates() const
{
    // Every query starts with this prefix and binds params(). A null :division or :channel makes
    // its test true, so that filter is switched off.
    return QStringLiteral("WITH live AS (SELECT * FROM 候选人 WHERE ") + data::kLiveCandidate
        + QStringLiteral(" AND 增选年度 = :year"
                         " AND (:division IS NULL OR 拟提名学部ID = :division)"
                         " AND (:channel IS NULL OR 提名渠道ID = :channel))\n");
}

Params CandidateStatistics::params() const
{
    return {{QStringLiteral("year"), m_year},
            {QStringLiteral("division"), m_filter.divisionId},
            {QStringLiteral("channel"), m_filter.channelId}};
}

// Counts come from one query. sum(性别 = '女') counts the true comparisons, and ifnull turns the sum
// over no rows into 0. Units are counted distinct after trimming, and blank names are not counted.
Headline CandidateStatistics::headline()
{
    Headline result;
    {
        Statement counts(m_connection,
                         liveCandidates()
                             + QStringLiteral("SELECT count(*), ifnull(sum(性别 = '女'), 0),"
                                              " count(DISTINCT nullif(trim(提名单位名称), ''))"
                                              " FROM live"));
        counts.bind(params());
        if (counts.step()) {
            result.total = counts.value(0).toInt();
            result.women = counts.value(1).toInt();
            result.nominatingUnits = counts.value(2).toInt();
        }
    }
    // Reads the cached grouped ages rather than one row per candidate, summing in 64 bits.
    const AgeCounts& ages = ageCounts();
    qint64 sum = 0;
    for (const auto& [age, count] : ages.byAge) {
        sum += qint64(age) * count;
        result.withAge += count;
    }
    const auto& histogram = ages.byAge;
    // With no known age, averageAge and medianAge stay 0.
    if (result.withAge == 0)
        return result;
    result.averageAge = double(sum) / result.withAge;
    // Walks the ascending histogram to the age at a zero-based position in age order.
    auto ageAt = [&](int position) {
        for (const auto& [age, count] : histogram) {
            if (position < count)
                return age;
            position -= count;
        }
        return histogram.back().first;
    };
    // Averages the two middle positions. For ages 50, 52, 60, 61, withAge = 4 gives positions 1
    // and 2, so (52 + 60) / 2 = 56.0. For an odd count both positions are the same.
    result.medianAge = (ageAt((result.withAge - 1) / 2) + ageAt(result.withAge / 2)) / 2.0;
    return result;
}

// The inner query counts rows per raw key. The outer query groups those counts by label, so keys
// sharing a label merge, and takes the least order per label. It then puts 未填 last, then sorts by
// order, then by count descending, then by label.
Chart CandidateStatistics::groupedChart(const QString& id)
{
    const ChartDefinition& d = definition(id);
    Chart chart;
    chart.id = id;
    chart.title = QString::fromUtf8(d.title);
    chart.kind = d.kind;
    const QString where = d.condition ? QStringLiteral(" WHERE ") + QString::fromUtf8(d.condition) : QString();
    Statement query(m_connection,
                    liveCandidates()
                        + QStringLiteral("SELECT %1 AS bucket, sum(n) AS total, min(%2) AS o FROM"
                                         " (SELECT %3 AS k, count(*) AS n FROM %4%5 GROUP BY k)"
                                         " GROUP BY bucket ORDER BY bucket = '未填', o, total DESC, bucket")
                              .arg(withKey(d.label, QStringLiteral("k")), withKey(d.order, QStringLiteral("k")),
                                   QString::fromUtf8(d.key),
                                   d.source ? QString::fromUtf8(d.source)
                                            : QStringLiteral("live c") + QString::fromUtf8(d.join ? d.join : ""),
                                   where));
    query.bind(params());
    // A slice's member is its label, not the raw key, which is what candidatesOf compares against.
    while (query.step()) {
        const QString label = query.value(0).toString();
        chart.slices.push_back({label, query.value(1).toInt(), 0, {label}});
        chart.total += chart.slices.back().count;
    }
    // Filling only adds zero slices, so the total is unchanged.
    if (id == QLatin1String("voteShare"))
        fillBands(chart, kVoteShareBands);
    if (d.foldsTail)
        foldTail(chart);
    // Shares are computed after folding, so 其他 gets one too. A zero total gives every slice 0.
    for (ChartSlice& slice : chart.slices)
        slice.share = chart.total > 0 ? double(slice.count) / chart.total : 0;
    return chart;
}

// Cached for the object's lifetime, so later calls reuse the figures read at the first call.
const CandidateStatistics::AgeCounts& CandidateStatistics::ageCounts()
{
    if (m_ageCounts)
        return *m_ageCounts;
    // Ages come grouped, so the median needs no row per candidate; the headline and the
    // age chart share the one query.
    Statement ages(m_connection,
                   liveCandidates()
                       + QStringLiteral("SELECT " QVR_AGE " AS age, count(*) FROM live c"
                                        " GROUP BY age ORDER BY age"));
    ages.bind(params());
    AgeCounts counts;
    while (ages.step()) {
        // A NULL age means the birth date was too short. It is counted apart, which keeps byAge
        // strictly ages in ascending order.
        if (ages.isNull(0))
            counts.withoutAge += ages.value(1).toInt();
        else
            counts.byAge.emplace_back(ages.value(0).toInt(), ages.value(1).toInt());
    }
    m_ageCounts = std::move(counts);
    return *m_ageCounts;
}

// Example: age 58 gives (58 − 51) / 5 + 1 = 2, which is "56–60". Age 51 gives 1, and age 75 gives
// 24 / 5 + 1 = 5, which is "71–75".
QString CandidateStatistics::ageBandOf(int age)
{
    const QStringList& bands = ageBands();
    if (age <= 50)
        return bands.first();
    if (age > 75)
        return bands.last();
    return bands[(age - 51) / 5 + 1];
}

// The age chart is built in C++ from the cached ages, so every band shows even at zero. 未填 is
// added only when some candidates lack an age. The ageBand definition still supplies the title and
// kind, and it drives candidatesOf.
Chart CandidateStatistics::chart(const QString& id)
{
    if (id != QLatin1String("ageBand"))
        return groupedChart(id);
    const ChartDefinition& d = definition(id);
    Chart chart{id, QString::fromUtf8(d.title), d.kind, 0, {}};
    for (const QString& band : ageBands())
        chart.slices.push_back({band, 0, 0, {band}});
    const AgeCounts& ages = ageCounts();
    for (const auto& [age, count] : ages.byAge)
        chart.slices[ageBands().indexOf(ageBandOf(age))].count += count;
    if (ages.withoutAge > 0)
        chart.slices.push_back({missingLabel(), ages.withoutAge, 0, {missingLabel()}});
    for (const ChartSlice& slice : chart.slices)
        chart.total += slice.count;
    for (ChartSlice& slice : chart.slices)
        slice.share = chart.total > 0 ? double(slice.count) / chart.total : 0;
    return chart;
}

Chart CandidateStatistics::groupChart()
{
    return groupedChart(QStringLiteral("group"));
}

Chart CandidateStatistics::voteShareChart()
{
    return groupedChart(QStringLiteral("voteShare"));
}

// Every group row of the year appears, including those with no candidates, through the LEFT JOIN
// and ifnull to 0. Multiplying by 1.0 keeps min and max shares from integer division, and voted
// counts only non-null votes. Shares are NULL when a group has no voters or no votes.
std::vector<GroupVotes> CandidateStatistics::groupVotes()
{
    // Counted per group first, so each candidate is read once.
    Statement query(
        m_connection,
        liveCandidates()
            + QStringLiteral("SELECT ifnull(nullif(trim(g.名称), ''), '第' || g.序号 || '组'), ifnull(g.投票人数, 0),"
                             " ifnull(a.n, 0), ifnull(a.voted, 0), a.lowest * 1.0 / nullif(g.投票人数, 0),"
                             " a.average / nullif(g.投票人数, 0), a.highest * 1.0 / nullif(g.投票人数, 0)"
                             " FROM 遴选委员会 g LEFT JOIN (SELECT c.遴选委员会UUID AS uuid, count(*) AS n,"
                             " count(c.遴选得票数) AS voted, min(c.遴选得票数) AS lowest, avg(c.遴选得票数) AS average,"
                             " max(c.遴选得票数) AS highest FROM live c WHERE c.遴选委员会UUID IS NOT NULL"
                             " GROUP BY c.遴选委员会UUID) a ON a.uuid = g.遴选委员会UUID"
                             " WHERE g.增选年度 = :year ORDER BY g.序号, g.ID"));
    query.bind(params());
    std::vector<GroupVotes> result;
    while (query.step())
        result.push_back({query.value(0).toString(), query.value(1).toInt(), query.value(2).toInt(),
                          query.value(3).toInt(), query.value(4).toDouble(), query.value(5).toDouble(),
                          query.value(6).toDouble()});
    return result;
}

// The condition and the join are SQL text pasted in as given, and values travel in extra, bound
// alongside the year and filter. Rows are ordered by ID, and name and sex are trimmed.
std::vector<ListedCandidate> CandidateStatistics::listed(const QString& condition, const Params& extra,
                                                         const QString& join)
{
    Params all = params();
    for (auto it = extra.begin(); it != extra.end(); ++it)
        all.insert(it.key(), it.value());
    Statement query(m_connection,
                    liveCandidates()
                        + QStringLiteral("SELECT c.ID, c.姓名, c.性别,"
                                         " (SELECT 名称 FROM 字典学部 WHERE ID = c.拟提名学部ID), c.提名单位名称"
                                         " FROM live c%1 WHERE %2 ORDER BY c.ID")
                              .arg(join, condition));
    query.bind(all);
    std::vector<ListedCandidate> result;
    while (query.step())
        result.push_back({query.value(0).toLongLong(), query.value(1).toString().trimmed(),
                          query.value(2).toString().trimmed(), query.value(3).toString(), query.value(4).toString()});
    return result;
}

std::vector<ListedCandidate> CandidateStatistics::candidatesWithoutGroup()
{
    // Covers candidates whose UUID matches no committee of this year, including a null UUID.
    return listed(QStringLiteral(QVR_GROUP " IS NULL"));
}

std::vector<ListedCandidate> CandidateStatistics::candidatesWithoutVotes()
{
    // Covers candidates who have a group this year but no recorded votes.
    return listed(QStringLiteral(QVR_GROUP " IS NOT NULL AND c.遴选得票数 IS NULL"));
}

// The condition becomes label(key) IN (:member0, …). For the sex chart's 未填 slice, that reads as
// the trimmed 性别 mapped to 未填 being in (:member0). The join is reused so keys such as
// employer.place resolve.
std::vector<ListedCandidate> CandidateStatistics::candidatesOf(const Chart& chart, const ChartSlice& slice)
{
    const ChartDefinition& d = definition(chart.id);
    // The slice's values travel as parameters, one marker each.
    QStringList markers;
    Params values;
    for (int i = 0; i < slice.members.size(); ++i) {
        markers << QStringLiteral(":member%1").arg(i);
        values.insert(QStringLiteral("member%1").arg(i), slice.members[i]);
    }
    // A slice without members lists nobody and runs no query.
    if (markers.isEmpty())
        return {};
    QString condition
        = QStringLiteral("(%1) IN (%2)")
              .arg(withKey(d.label, QStringLiteral("(%1)").arg(QString::fromUtf8(d.key))), markers.join(u','));
    if (d.condition)
        condition += QStringLiteral(" AND ") + QString::fromUtf8(d.condition);
    return listed(condition, values, QString::fromUtf8(d.join ? d.join : ""));
}

// Follows chartIds, which is the page's order.
std::vector<Chart> CandidateStatistics::charts()
{
    std::vector<Chart> result;
    for (const QString& id : chartIds())
        result.push_back(chart(id));
    return result;
}

} // namespace qvr::statistics
