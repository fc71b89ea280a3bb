#pragma once

#include "shell/base_page.h"

namespace qvr {

class TPagePrintList : public TBasePage {
    Q_OBJECT
public:
    using TBasePage::TBasePage;
};

} // namespace qvr
