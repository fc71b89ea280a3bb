/*
 * Runs the base Create, then captions the tab 发明专利; nothing else is added.
 */
#include "tab_patent.h"

namespace qvr {

TTabPatent::TTabPatent(QWidget* parent) : TBaseTab(parent) {}

void TTabPatent::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("发明专利");
}

} // namespace qvr
