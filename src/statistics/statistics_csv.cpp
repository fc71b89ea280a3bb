/*
 * Formats the headline and charts as text: numbers to one decimal, shares as percentages, and the
 * whole set as CSV sections. headlineText gives the one-line summary. writeStatisticsFile turns a
 * failed write into a DataError that the user can read.
 */
#include "statistics_csv.h"

#include "data/engine/engine_error.h"

#include "core/files.h"
#include "core/spreadsheet_text.h"

namespace qvr::statistics {

namespace {

// Fixed one decimal, so 56 becomes "56.0".
QString number(double value)
{
    return QString::number(value, 'f', 1);
}

} // namespace

// Example: 0.125 becomes "12.5%".
QString shareText(double share)
{
    return QString::number(share * 100, 'f', 1) + u'%';
}

QString headlineText(const QString& year, const Headline& headline)
{
    // A zero total gives a women's share of 0% instead of dividing by zero.
    return QStringLiteral(
               "%1年有效候选人 %2 人，其中女性 %3 人（%4）；平均年龄 %5 岁，年龄中位数 %6 岁；提名单位 %7 个。")
        .arg(year)
        .arg(headline.total)
        .arg(headline.women)
        .arg(shareText(headline.total ? double(headline.women) / headline.total : 0))
        .arg(headline.averageAge, 0, 'f', 1)
        .arg(headline.medianAge, 0, 'f', 1)
        .arg(headline.nominatingUnits);
}

QString statisticsCsv(const Headline& headline, const std::vector<Chart>& charts)
{
    QString text = QStringLiteral("概况\n");
    text += QStringLiteral("候选人总数,%1\n").arg(headline.total);
    text += QStringLiteral("女性,%1,%2\n")
                .arg(headline.women)
                .arg(shareText(headline.total > 0 ? double(headline.women) / headline.total : 0));
    text += QStringLiteral("平均年龄,%1\n").arg(number(headline.averageAge));
    text += QStringLiteral("年龄中位数,%1\n").arg(number(headline.medianAge));
    text += QStringLiteral("提名单位数,%1\n").arg(headline.nominatingUnits);
    for (const Chart& chart : charts) {
        // Titles and labels go through csvField, while counts and shares are written as they are.
        text += u'\n' + csvField(chart.title) + u'\n';
        for (const ChartSlice& slice : chart.slices)
            text
                += QStringLiteral("%1,%2,%3\n").arg(csvField(slice.label)).arg(slice.count).arg(shareText(slice.share));
    }
    return text;
}

void writeStatisticsFile(const QString& path, const QString& text)
{
    // writeWhole returns an empty string on success and the reason otherwise.
    if (const QString why = files::writeWhole(path, text.toUtf8()); !why.isEmpty())
        throw data::DataError(QStringLiteral("无法写入文件“%1”：%2").arg(path, why));
}

} // namespace qvr::statistics
