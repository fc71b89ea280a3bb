/*
 * Constructs the page and passes Create through to TBasePage.
 */
#include "named_unit_list_page.h"

namespace qvr {

TPageNamedUnitList::TPageNamedUnitList(QWidget* parent) : TBasePage(parent) {}

void TPageNamedUnitList::Create()
{
    TBasePage::Create();
}

} // namespace qvr
