#pragma once

#include "base_tab.h"

namespace qvr {

// Tab "科技奖项" of the candidate editor.
class TTabPrize : public TBaseTab {
    Q_OBJECT
public:
    explicit TTabPrize(QWidget* parent = nullptr);
    void Create(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
