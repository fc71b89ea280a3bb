#pragma once

#include "base_tab.h"

namespace qvr {

// Tab "主要经历" of the candidate editor.
class TTabExperience : public TBaseTab {
    Q_OBJECT
public:
    explicit TTabExperience(QWidget* parent = nullptr);
    void Create(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
