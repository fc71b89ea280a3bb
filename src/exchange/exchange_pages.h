#pragma once

#include "shell/base_page.h"

namespace qvr {

// Pages of this area; each is an empty frame until its work is built.
class TPageSend : public TBasePage {
    Q_OBJECT
public:
    using TBasePage::TBasePage;
};

class TPageReceive : public TBasePage {
    Q_OBJECT
public:
    using TBasePage::TBasePage;
};

} // namespace qvr
