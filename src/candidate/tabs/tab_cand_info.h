#pragma once

#include "base_tab.h"

namespace qvr {

// Tab "基本资料" of the candidate editor.
class TTabCandInfo : public TBaseTab {
    Q_OBJECT
public:
    explicit TTabCandInfo(QWidget* parent = nullptr);
    void Create(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
