#pragma once

#include "base_tab.h"

namespace qvr {

// Tab "联系方式": the candidate's one row of contact data.
class ContactTab : public BaseTab {
    Q_OBJECT
public:
    explicit ContactTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
