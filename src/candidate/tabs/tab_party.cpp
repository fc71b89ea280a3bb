/*
 * Runs the base Create, then captions the tab 所属党派; nothing else is added.
 */
#include "tab_party.h"

namespace qvr {

TTabParty::TTabParty(QWidget* parent) : TBaseTab(parent) {}

void TTabParty::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("所属党派");
}

} // namespace qvr
