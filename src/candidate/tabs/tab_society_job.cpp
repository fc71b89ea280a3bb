#include "tab_society_job.h"

namespace qvr {

TTabSocietyJob::TTabSocietyJob(QWidget* parent) : TBaseTab(parent) {}

void TTabSocietyJob::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("社会职务");
}

} // namespace qvr
