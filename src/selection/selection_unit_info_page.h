#pragma once

#include "shell/base_page.h"

namespace qvr {

// The selection department's own contact record.
class TPageCommInfo : public TBasePage {
    Q_OBJECT
public:
    explicit TPageCommInfo(QWidget* parent = nullptr);
    void Create() override;
};

} // namespace qvr
