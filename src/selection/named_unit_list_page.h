#pragma once

#include "shell/base_page.h"

namespace qvr {

// The nominating units of the department's live candidates, with their counts.
class TPageNamedUnitList : public TBasePage {
    Q_OBJECT
public:
    explicit TPageNamedUnitList(QWidget* parent = nullptr);
    void Create() override;
};

} // namespace qvr
