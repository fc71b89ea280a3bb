/*
 * Runs the base Create, then captions the tab 工作单位; nothing else is added.
 */
#include "tab_company.h"

namespace qvr {

TTabCompany::TTabCompany(QWidget* parent) : TBaseTab(parent) {}

void TTabCompany::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("工作单位");
}

} // namespace qvr
