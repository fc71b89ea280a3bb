/*
 * Runs the base Create, then captions the tab 论文专著; nothing else is added.
 */
#include "tab_paper.h"

namespace qvr {

TTabPaper::TTabPaper(QWidget* parent) : TBaseTab(parent) {}

void TTabPaper::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("论文专著");
}

} // namespace qvr
