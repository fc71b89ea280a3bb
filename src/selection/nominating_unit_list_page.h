#pragma once

#include "shell/base_page.h"

namespace qvr::data {
class DataSource;
class Query;
} // namespace qvr::data

namespace qvr::widgets {
class DBGrid;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// The nominating units of the department's live candidates, with their counts.
class NominatingUnitListPage : public BasePage {
    Q_OBJECT
public:
    explicit NominatingUnitListPage(QWidget* parent = nullptr);
    void setUp() override;

    data::Query* QueryDepList;
    data::DataSource* DSDepList;
    widgets::DBGrid* DBGrid1;
    widgets::DBTextEdit* cxDBTextEdit1;
    widgets::DBTextEdit* cxDBTextEdit2;
    widgets::DBTextEdit* cxDBTextEdit3;
};

} // namespace qvr
