#include "statistics_workbook.h"

#include "printing/excel_report.h"
#include "statistics/statistics_csv.h"

#include <cmath>

namespace qvr::statistics {

namespace {

// Sheet names are at most 31 characters and may not hold a few signs.
QString sheetName(const QString& title, int number)
{
    QString name = title;
    for (const QChar sign : {u':', u'\\', u'/', u'?', u'*', u'[', u']'})
        name.remove(sign);
    return QStringLiteral("%1 %2").arg(number).arg(name).left(31);
}

// Ages as the page shows them, to one decimal.
double oneDecimal(double value)
{
    return std::round(value * 10) / 10;
}

} // namespace

void writeStatisticsWorkbook(const QString& year, const Headline& headline, const std::vector<Chart>& charts,
                             const QString& path)
{
    // A new sheet goes in front of those made before it: the last sheet is made first, so
    // that the workbook reads 概况, then the charts in the page's order.
    printing::ExcelReport report;
    for (size_t i = charts.size(); i-- > 0;) {
        const Chart& chart = charts[i];
        printing::QueryRows rows;
        rows.fields = {QStringLiteral("项目"), QStringLiteral("人数"), QStringLiteral("比例")};
        for (const ChartSlice& slice : chart.slices)
            rows.rows.append({slice.label, slice.count, slice.share});
        const int sheet = report.addSheet(sheetName(chart.title, int(i) + 1), chart.title, rows, 3);
        // Read like the page's tables: shares as percentages, every label and share whole.
        if (!rows.isEmpty())
            report.workbook().setPercentFormat(sheet, office::CellRange{3, 3, 2 + int(rows.rows.size()), 3});
        report.workbook().fitColumnWidths(sheet, 1, 3);
    }
    printing::QueryRows summary;
    summary.fields = {QStringLiteral("项目"), QStringLiteral("数值")};
    summary.rows
        = {{QStringLiteral("候选人"), headline.total},
           {QStringLiteral("其中女性"), headline.women},
           {QStringLiteral("平均年龄"), headline.withAge > 0 ? QVariant(oneDecimal(headline.averageAge)) : QVariant()},
           {QStringLiteral("年龄中位数"), headline.withAge > 0 ? QVariant(oneDecimal(headline.medianAge)) : QVariant()},
           {QStringLiteral("提名单位数"), headline.nominatingUnits}};
    report.workbook().fitColumnWidths(report.addSheet(QStringLiteral("概况"), headlineText(year, headline), summary, 2),
                                      1, 2);
    report.deleteOtherSheets();
    report.saveAs(path);
}

} // namespace qvr::statistics
