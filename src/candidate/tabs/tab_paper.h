#pragma once

#include "base_tab.h"

namespace qvr {

// Tab "论文专著" of the candidate editor.
class TTabPaper : public TBaseTab {
    Q_OBJECT
public:
    explicit TTabPaper(QWidget* parent = nullptr);
    void Create(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
