/*
 * Runs the base tab's Create first, then sets the tab caption to 主要兼职.
 */
#include "tab_part_time_job.h"

namespace qvr {

TTabPartTimeJob::TTabPartTimeJob(QWidget* parent) : TBaseTab(parent) {}

void TTabPartTimeJob::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("主要兼职");
}

} // namespace qvr
