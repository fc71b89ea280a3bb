#include "committee_page.h"

namespace qvr {

TPageCommittee::TPageCommittee(QWidget* parent) : TBasePage(parent) {}

void TPageCommittee::Create()
{
    TBasePage::Create();
}

} // namespace qvr
