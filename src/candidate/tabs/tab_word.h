#pragma once

#include "base_tab.h"

namespace qvr {

// The account of main achievements; its word-processor editing arrives with printing.
class TTabWord : public TBaseTab {
    Q_OBJECT
public:
    explicit TTabWord(QWidget* parent = nullptr);
    void Create(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
