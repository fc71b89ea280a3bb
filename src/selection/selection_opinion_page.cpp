#include "selection_opinion_page.h"

namespace qvr {

TPageChooseSugg::TPageChooseSugg(QWidget* parent) : TBasePage(parent) {}

void TPageChooseSugg::Create()
{
    TBasePage::Create();
}

} // namespace qvr
