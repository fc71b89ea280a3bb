/*
 * Runs the base Create, then captions the tab 提名意见; nothing else is added.
 */
#include "tab_sugg.h"

namespace qvr {

TTabSugg::TTabSugg(QWidget* parent) : TBaseTab(parent) {}

void TTabSugg::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("提名意见");
}

} // namespace qvr
