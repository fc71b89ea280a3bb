#pragma once

#include "base_tab.h"

namespace qvr {

// Tab "提名意见" of the candidate editor.
class TTabSugg : public TBaseTab {
    Q_OBJECT
public:
    explicit TTabSugg(QWidget* parent = nullptr);
    void Create(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
