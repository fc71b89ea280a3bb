#include "group_assignment_page.h"

namespace qvr {

TPageCommChoose::TPageCommChoose(QWidget* parent) : TBasePage(parent) {}

void TPageCommChoose::Create()
{
    TBasePage::Create();
}

} // namespace qvr
