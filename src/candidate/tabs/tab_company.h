#pragma once

#include "base_tab.h"

namespace qvr {

// Tab "工作单位" of the candidate editor.
class TTabCompany : public TBaseTab {
    Q_OBJECT
public:
    explicit TTabCompany(QWidget* parent = nullptr);
    void Create(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
