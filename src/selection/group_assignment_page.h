#pragma once

#include "shell/base_page.h"

namespace qvr {

// Assignment of the live candidates to the committee's groups.
class TPageCommChoose : public TBasePage {
    Q_OBJECT
public:
    explicit TPageCommChoose(QWidget* parent = nullptr);
    void Create() override;
};

} // namespace qvr
