#pragma once

#include "shell/base_page.h"

namespace qvr {

// Votes and the department's opinion, candidate by candidate, group by group.
class TPageChooseSugg : public TBasePage {
    Q_OBJECT
public:
    explicit TPageChooseSugg(QWidget* parent = nullptr);
    void Create() override;
};

} // namespace qvr
