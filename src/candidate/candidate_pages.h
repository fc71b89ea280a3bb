#pragma once

#include "shell/base_page.h"

namespace qvr {

// Pages of this area; each is an empty frame until its work is built.
class TPageCandList : public TBasePage {
    Q_OBJECT
public:
    using TBasePage::TBasePage;
};

class TPageCandAdd : public TBasePage {
    Q_OBJECT
public:
    using TBasePage::TBasePage;
};

class TPageCandEdit : public TBasePage {
    Q_OBJECT
public:
    using TBasePage::TBasePage;
};

} // namespace qvr
