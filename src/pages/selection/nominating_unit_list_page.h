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

private:
    data::Query* m_unitsQuery;
    data::DataSource* m_unitsSource;
    widgets::DBGrid* m_unitGrid;
    widgets::DBTextEdit* m_unitNameEdit;
    widgets::DBTextEdit* m_unitHeadEdit;
    widgets::DBTextEdit* m_materialCheckerEdit;
};

} // namespace qvr
