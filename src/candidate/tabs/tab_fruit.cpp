/*
 * Runs the base Create, then captions the tab 重要成果; nothing else is added.
 */
#include "tab_fruit.h"

namespace qvr {

TTabFruit::TTabFruit(QWidget* parent) : TBaseTab(parent) {}

void TTabFruit::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("重要成果");
}

} // namespace qvr
