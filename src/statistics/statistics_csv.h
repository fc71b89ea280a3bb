#pragma once

#include "candidate_statistics.h"

#include <QString>
#include <vector>

namespace qvr::statistics {

// The figures as CSV text: the headline first, then one section per chart, a title line
// followed by "label,count,share" lines with the labels as the charts show them.
QString statisticsCsv(const Headline& headline, const std::vector<Chart>& charts);

// The headline as one line of text for the page, the PDF and the workbook.
QString headlineText(const QString& year, const Headline& headline);

// A share as the tables show it: "12.5%".
QString shareText(double share);

// Writes the text as UTF-8 to the file whole or not at all, readable by its owner only.
// Throws data::DataError with a message for the user.
void writeStatisticsFile(const QString& path, const QString& text);

} // namespace qvr::statistics
