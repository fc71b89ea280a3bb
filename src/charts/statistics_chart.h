#pragma once

#include "statistics/candidate_statistics.h"

#include <QSize>

class QChart;

namespace qvr::statistics {

// A Qt chart of the figures: bars with their counts, or a pie whose slices carry the
// label and the count. The caller owns the chart.
QChart* makeChart(const Chart& chart);

// The size charts are drawn at for files.
inline constexpr QSize kChartPictureSize{900, 520};

} // namespace qvr::statistics
