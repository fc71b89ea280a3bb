#include "selection_unit_info_page.h"

namespace qvr {

TPageCommInfo::TPageCommInfo(QWidget* parent) : TBasePage(parent) {}

void TPageCommInfo::Create()
{
    TBasePage::Create();
}

} // namespace qvr
