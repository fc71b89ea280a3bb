#pragma once

#include "shell/base_page.h"

namespace qvr {

// The selection committee: grouping mode, groups and their members.
class TPageCommittee : public TBasePage {
    Q_OBJECT
public:
    explicit TPageCommittee(QWidget* parent = nullptr);
    void Create() override;
};

} // namespace qvr
