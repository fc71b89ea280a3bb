#include "statistics_chart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QPieSeries>
#include <QPieSlice>
#include <QValueAxis>

namespace qvr::statistics {

QChart* makeChart(const Chart& figures)
{
    auto* chart = new QChart;
    chart->setTitle(figures.title);
    chart->setAnimationOptions(QChart::NoAnimation);
    if (figures.kind == ChartKind::Pie) {
        auto* series = new QPieSeries(chart);
        for (const ChartSlice& slice : figures.slices) {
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
    // Room above the highest bar for its label; whole numbers only.
    counts->setRange(0, std::max(1, highest + highest / 8 + 1));
    counts->setLabelFormat(QStringLiteral("%d"));
    counts->applyNiceNumbers();
    chart->addAxis(counts, Qt::AlignLeft);
    series->attachAxis(counts);
    chart->legend()->setVisible(false);
    return chart;
}

} // namespace qvr::statistics
