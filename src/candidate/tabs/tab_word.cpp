/*
 * Runs the base Create, then captions the tab 主要成就; nothing more happens.
 */
#include "tab_word.h"

namespace qvr {

TTabWord::TTabWord(QWidget* parent) : TBaseTab(parent) {}

void TTabWord::Create(const std::vector<data::DataSet*>& dataSets)
{
    TBaseTab::Create(dataSets);
    FTabCaption = QStringLiteral("主要成就");
}

} // namespace qvr
