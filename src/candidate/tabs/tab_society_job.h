#pragma once

#include "base_tab.h"

namespace qvr {

// Tab "社会职务" of the candidate editor.
class TTabSocietyJob : public TBaseTab {
    Q_OBJECT
public:
    explicit TTabSocietyJob(QWidget* parent = nullptr);
    void Create(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
