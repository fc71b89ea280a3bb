/*
 * Runs the base tab's Create first, then sets the tab caption to 主要经历.
 */
#include "tab_experience.h"

namespace qvr {

TTabExperience::TTabExperience(QWidget* parent) : TBaseTab(parent) {}

void TTabExperience::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("主要经历");
}

} // namespace qvr
