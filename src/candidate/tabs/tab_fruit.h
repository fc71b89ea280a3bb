#pragma once

#include "base_tab.h"

namespace qvr {

// Tab "重要成果" of the candidate editor.
class TTabFruit : public TBaseTab {
    Q_OBJECT
public:
    explicit TTabFruit(QWidget* parent = nullptr);
    void Create(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
