#pragma once

#include "candidate_statistics.h"

#include <QString>
#include <vector>

namespace qvr::statistics {

// Writes the headline and every chart's table (label, count, share) as one Excel 97
// workbook, a sheet each, through the report builder; throws office::OfficeError.
void writeStatisticsWorkbook(const QString& year, const Headline& headline, const std::vector<Chart>& charts,
                             const QString& path);

} // namespace qvr::statistics
