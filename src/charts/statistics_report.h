#pragma once

#include "statistics/candidate_statistics.h"
#include "statistics/statistics_csv.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace qvr::statistics {

// The file a chart's picture is written to in a folder: "统计-按性别.png".
QString chartPictureName(const Chart& chart);

// Writes one PNG per chart into the folder; returns the files written. Each file is
// written whole or not at all. Needs a QApplication (offscreen is enough).
// Throws data::DataError with a message for the user.
QStringList writeChartPictures(const std::vector<Chart>& charts, const QString& folder);

// Writes the headline, the charts and their tables as an A4 PDF, whole or not at all.
void writeStatisticsPdf(const QString& year, const Headline& headline, const std::vector<Chart>& charts,
                        const QString& path);

} // namespace qvr::statistics
