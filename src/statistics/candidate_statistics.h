#pragma once

#include "data/engine/connection.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>
#include <vector>

namespace qvr::statistics {

// Which candidates the figures cover besides the year: a null value takes every division
// or channel.
struct StatisticsFilter {
    QVariant divisionId;
    QVariant channelId;
};

enum class ChartKind { Bar, Pie };

struct ChartSlice {
    QString label; // as the chart and its table show it
    int count = 0;
    double share = 0; // of the chart's total, 0..1
    QStringList members; // the grouped values behind the slice ("其他" holds several)
};

struct Chart {
    QString id; // stable name for code: "division", "ageBand", ...
    QString title;
    ChartKind kind = ChartKind::Bar;
    int total = 0;
    std::vector<ChartSlice> slices;
};

struct Headline {
    int total = 0;
    int women = 0;
    int withAge = 0; // candidates with a year of birth
    double averageAge = 0;
    double medianAge = 0;
    int nominatingUnits = 0;
};

// A group of the selection committee and the votes its candidates received.
struct GroupVotes {
    QString name;
    int voters = 0;
    int candidates = 0;
    int withVotes = 0;
    double lowestShare = 0; // votes as a share of the group's voters, 0..1
    double averageShare = 0;
    double highestShare = 0;
};

struct ListedCandidate {
    qint64 id = 0;
    QString name;
    QString sex;
    QString division;
    QString unit;
};

// The figures of the statistics page and of `qvr-batch stats` for the live candidates of one
// nomination year: one query per chart, every value a parameter.
class CandidateStatistics {
public:
    CandidateStatistics(data::Connection& connection, QString year, StatisticsFilter filter = {});

    // The year from the settings of the database (提名年份).
    static QString nominationYear(data::Connection& connection);

    static const QStringList& ageBands();
    static QString otherLabel() { return QStringLiteral("其他"); }
    static QString missingLabel() { return QStringLiteral("未填"); }
    static constexpr int kTopCount = 15;

    Headline headline();
    // The charts for every installation, in the page's order.
    std::vector<Chart> charts();
    Chart chart(const QString& id);
    static QStringList chartIds();

    // For a selection department: candidates per group of the committee ("未分组" last),
    // the spread of votes as a share of 投票人数, and who lacks a group or votes.
    Chart groupChart();
    Chart voteShareChart();
    std::vector<GroupVotes> groupVotes();
    std::vector<ListedCandidate> candidatesWithoutGroup();
    std::vector<ListedCandidate> candidatesWithoutVotes();

    // The candidates behind one slice of a chart made by this object's charts.
    std::vector<ListedCandidate> candidatesOf(const Chart& chart, const ChartSlice& slice);

    // The band of an age at the nomination year, as the age chart labels it.
    static QString ageBandOf(int age);

private:
    struct AgeCounts {
        std::vector<std::pair<int, int>> byAge; // (age, candidates), ascending
        int withoutAge = 0;
    };
    const AgeCounts& ageCounts();
    QString liveCandidates() const;
    data::Params params() const;
    Chart groupedChart(const QString& id);
    std::vector<ListedCandidate> listed(const QString& condition, const data::Params& extra = {},
                                        const QString& join = {});

    data::Connection& m_connection;
    QString m_year;
    StatisticsFilter m_filter;
    std::optional<AgeCounts> m_ageCounts;
};

} // namespace qvr::statistics
