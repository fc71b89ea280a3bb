#pragma once

#include "base_tab.h"

namespace qvr {

// Tab "联系方式" of the candidate editor.
class TTabContact : public TBaseTab {
    Q_OBJECT
public:
    explicit TTabContact(QWidget* parent = nullptr);
    void Create(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
