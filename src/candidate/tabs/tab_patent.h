#pragma once

#include "base_tab.h"

namespace qvr {

// Tab "发明专利" of the candidate editor.
class TTabPatent : public TBaseTab {
    Q_OBJECT
public:
    explicit TTabPatent(QWidget* parent = nullptr);
    void Create(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
