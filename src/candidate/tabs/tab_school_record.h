#pragma once

#include "base_tab.h"

namespace qvr {

// Tab "主要学历" of the candidate editor.
class TTabSchoolRecord : public TBaseTab {
    Q_OBJECT
public:
    explicit TTabSchoolRecord(QWidget* parent = nullptr);
    void Create(const std::vector<data::DataSet*>& dataSets) override;
};

} // namespace qvr
