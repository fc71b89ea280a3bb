#pragma once

#include "base_tab.h"

namespace qvr {

// Tab "所属党派" of the candidate editor.
class TTabParty : public TBaseTab {
    Q_OBJECT
public:
    explicit TTabParty(QWidget* parent = nullptr);
    void Create(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
