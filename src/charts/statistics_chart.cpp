/*
 * Turns statistics figures into Qt charts. makeChart builds either a pie with one slice per
 * nonzero count, or a bar chart with one bar per slice. For bars, setCountRange fits the count
 * axis to the highest bar. Series and axes are parented to the chart, which the caller receives.
 */
#include "statistics_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

namespace qvr::statistics {

namespace {

// People are counted whole: the ticks fall on whole numbers (1, 2, 5, 10, 20 … apart, at most
// six of them), with room above the highest bar for its label. Qt's own nice numbers would put
// ticks at halves for a count of one or two.
void setCountRange(QValueAxis* axis, int highest)
{
    // For a highest bar of 40, top is 40 + 5 + 1 = 46; with nobody at all, top is still 1, so the
    // axis never shrinks to zero.
    const int top = std::max(1, highest + highest / 8 + 1);
    int step = 1;
    // Tries steps 1, 2, 5, 10, 20, 50 … until five of them reach top. The break leaves only the
    // inner loop, and the outer test then stops. For 46, steps 1, 2 and 5 fall short and 10 is
    // taken.
    for (int scale = 1; top > step * 5; scale *= 10) {
        for (const int factor : {1, 2, 5}) {
            step = factor * scale;
            if (top <= step * 5)
                break;
        }
    }
    // Rounds up: 46 with step 10 gives 5 intervals, an axis from 0 to 50 and 6 tick marks.
    const int ticks = (top + step - 1) / step;
    axis->setTickType(QValueAxis::TicksFixed);
    axis->setRange(0, ticks * step);
    axis->setTickCount(ticks + 1);
    axis->setMinorTickCount(0);
    axis->setLabelFormat(QStringLiteral("%d"));
}

} // namespace

QChart* makeChart(const Chart& figures)
{
    auto* chart = new QChart;
    chart->setTitle(figures.title);
    chart->setAnimationOptions(QChart::NoAnimation);
    if (figures.kind == ChartKind::Pie) {
        auto* series = new QPieSeries(chart);
        for (const ChartSlice& slice : figures.slices) {
            // Empty slices are dropped from the pie, while the bar chart keeps them as empty
            // categories.
            if (slice.count == 0)
                continue;
            QPieSlice* pie = series->append(QStringLiteral("%1 %2").arg(slice.label).arg(slice.count), slice.count);
            pie->setLabelVisible(true);
        }
        chart->addSeries(series);
        chart->legend()->setVisible(false);
        return chart;
    }
    auto* set = new QBarSet(figures.title);
    QStringList labels;
    int highest = 0;
    for (const ChartSlice& slice : figures.slices) {
        *set << slice.count;
        labels << slice.label;
        highest = std::max(highest, slice.count);
    }
    set->setLabelColor(Qt::black);
    auto* series = new QBarSeries(chart);
    series->append(set);
    series->setLabelsVisible(true);
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    chart->addSeries(series);
    auto* categories = new QBarCategoryAxis(chart);
    categories->append(labels);
    chart->addAxis(categories, Qt::AlignBottom);
    series->attachAxis(categories);
    auto* counts = new QValueAxis(chart);
    setCountRange(counts, highest);
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
    chart->legend()->setVisible(false);
    return chart;
}

} // namespace qvr::statistics
