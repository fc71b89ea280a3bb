/*
 * Runs the base Create, then captions the tab 科技奖项; nothing else is added.
 */
#include "tab_prize.h"

namespace qvr {

TTabPrize::TTabPrize(QWidget* parent) : TBaseTab(parent) {}

void TTabPrize::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("科技奖项");
}

} // namespace qvr
