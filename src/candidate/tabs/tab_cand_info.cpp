/*
 * Runs the base tab's Create first, then sets the tab caption to 基本资料.
 */
#include "tab_cand_info.h"

namespace qvr {

TTabCandInfo::TTabCandInfo(QWidget* parent) : TBaseTab(parent) {}

void TTabCandInfo::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("基本资料");
}

} // namespace qvr
