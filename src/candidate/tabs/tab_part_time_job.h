#pragma once

#include "base_tab.h"

namespace qvr {

// Tab "主要兼职" of the candidate editor.
class TTabPartTimeJob : public TBaseTab {
    Q_OBJECT
public:
    explicit TTabPartTimeJob(QWidget* parent = nullptr);
    void Create(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
