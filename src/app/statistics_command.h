#pragma once

namespace qvr::statistics {

// `qvr-batch stats --db DB --out DIR [--png] [--pdf]`: the statistics of the nomination year
// as 统计.csv, and on request one PNG per chart and 统计.pdf, without a display. Makes its
// own application object; returns the exit status (0 done, 1 failed, 2 wrong command line).
int runStatisticsCommand(int argc, char* argv[]);

extern const char* const kStatisticsHelp;

} // namespace qvr::statistics
