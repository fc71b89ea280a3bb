/*
 * Writes statistics charts to disk, either as one PNG per chart or as an A4 PDF with a headline
 * and each chart beside a table of counts and shares. Both paths render into a memory buffer first
 * and then pass the finished bytes to files::writeWhole. Any failure becomes a data::DataError
 * that names the file.
 */
#include "statistics_report.h"

#include "statistics/statistics_csv.h"
#include "statistics_chart.h"

#include "data/engine/engine_error.h"

#include <QBuffer>
#include <QChart>
#include <QChartView>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>

#include "core/files.h"
#include <memory>

namespace qvr::statistics {

namespace {

// Throws with the path and the reason in the user's message, so it never returns.
void failed(const QString& path, const QString& why)
{
    throw data::DataError(QStringLiteral("无法写入文件“%1”：%2").arg(path, why));
}

// The pictures and the report are drawn into memory first: their writers do not tell a
// short write from a whole one, writeWhole() does.
void writeWhole(const QString& path, const QByteArray& bytes)
{
    // An empty reason means success; any other reason becomes an exception.
    if (const QString why = files::writeWhole(path, bytes); !why.isEmpty())
        failed(path, why);
}

// A chart drawn by a view of its own, as the page shows it.
std::unique_ptr<QChartView> chartView(const Chart& figures, QSize size)
{
    // QChartView takes ownership of the chart makeChart returns, so the chart goes when the view
    // does.
    auto view = std::make_unique<QChartView>(makeChart(figures));
    view->setRenderHint(QPainter::Antialiasing);
    view->resize(size);
    return view;
}

} // namespace

QString chartPictureName(const Chart& chart)
{
    return QStringLiteral("统计-%1.png").arg(chart.title);
}

QStringList writeChartPictures(const std::vector<Chart>& charts, const QString& folder)
{
    QStringList written;
    for (const Chart& figures : charts) {
        // Two charts with the same title share a file: the later picture replaces the earlier one
        // and the path is listed twice.
        const QString path = QDir(folder).filePath(chartPictureName(figures));
        auto view = chartView(figures, kChartPictureSize);
        QBuffer picture;
        picture.open(QIODevice::WriteOnly);
        // If a later chart fails, the pictures already written stay on disk and no list is
        // returned.
        if (!view->grab().save(&picture, "PNG"))
            failed(path, QStringLiteral("无法生成图片"));
        writeWhole(path, picture.data());
        written << path;
    }
    return written;
}

void writeStatisticsPdf(const QString& year, const Headline& headline, const std::vector<Chart>& charts,
                        const QString& path)
{
    QBuffer report;
    report.open(QIODevice::WriteOnly);
    {
        QPdfWriter pdf(&report);
        pdf.setPageSize(QPageSize(QPageSize::A4));
        pdf.setResolution(150);
        pdf.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        pdf.setTitle(QStringLiteral("%1年候选人统计").arg(year));
        QPainter painter(&pdf);
        // The painter's viewport, in device pixels at 150 dpi; every position below is in these
        // units.
        const QRect page = painter.viewport();
        QFont font = painter.font();
        font.setPointSizeF(10);
        painter.setFont(font);
        const int line = painter.fontMetrics().height();

        int top = 0;
        QFont titleFont = font;
        titleFont.setPointSizeF(14);
        titleFont.setBold(true);
        painter.setFont(titleFont);
        painter.drawText(QRect(0, top, page.width(), 3 * line), Qt::AlignCenter, pdf.title());
        top += 3 * line;
        painter.setFont(font);
        const QRect headlineBox(0, top, page.width(), 4 * line);
        painter.drawText(headlineBox, Qt::TextWordWrap, headlineText(year, headline));
        top += 4 * line;

        // Each chart with its table beside it; a chart that does not fit starts a page.
        const int chartWidth = page.width() * 2 / 3;
        for (const Chart& figures : charts) {
            const int rows = int(figures.slices.size()) + 1;
            // The block is as tall as the chart (three fifths of its width) or as the table (a
            // header plus one line per slice), whichever is more.
            const int height = std::max(chartWidth * 3 / 5, rows * line);
            if (top + height > page.height()) {
                pdf.newPage();
                top = 0;
            }
            // The picture the page and the PNG files show, so the three agree.
            const QPixmap picture = chartView(figures, QSize(900, 540))->grab();
            painter.drawPixmap(QRect(0, top, chartWidth, chartWidth * 3 / 5), picture);
            int y = top;
            const int x = chartWidth + line;
            // The remaining width is split into tenths: five for the label, two for the count and
            // three for the share. With 300 pixels left, each tenth is 30.
            const int column = (page.width() - x) / 10;
            const QRect label(x, 0, column * 5, line), count(x + column * 5, 0, column * 2, line),
                share(x + column * 7, 0, column * 3, line);
            painter.drawText(label.translated(0, y), Qt::AlignLeft, QStringLiteral("项目"));
            painter.drawText(count.translated(0, y), Qt::AlignRight, QStringLiteral("人数"));
            painter.drawText(share.translated(0, y), Qt::AlignRight, QStringLiteral("占比"));
            for (const ChartSlice& slice : figures.slices) {
                y += line;
                painter.drawText(label.translated(0, y), Qt::AlignLeft,
                                 painter.fontMetrics().elidedText(slice.label, Qt::ElideRight, label.width()));
                painter.drawText(count.translated(0, y), Qt::AlignRight, QString::number(slice.count));
                painter.drawText(share.translated(0, y), Qt::AlignRight, shareText(slice.share));
            }
            top += height + line;
        }
    }
    writeWhole(path, report.data());
}

} // namespace qvr::statistics
