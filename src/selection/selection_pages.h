#pragma once

#include "shell/base_page.h"

namespace qvr {

// Pages of this area; each is an empty frame until its work is built.
class TPageNamedUnitList : public TBasePage {
    Q_OBJECT
public:
    using TBasePage::TBasePage;
};

class TPageCommInfo : public TBasePage {
    Q_OBJECT
public:
    using TBasePage::TBasePage;
};

class TPageCommittee : public TBasePage {
    Q_OBJECT
public:
    using TBasePage::TBasePage;
};

class TPageCommChoose : public TBasePage {
    Q_OBJECT
public:
    using TBasePage::TBasePage;
};

class TPageChooseSugg : public TBasePage {
    Q_OBJECT
public:
    using TBasePage::TBasePage;
};

} // namespace qvr
