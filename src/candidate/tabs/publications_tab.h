/*
 * Declares the papers-and-books tab: a BaseTab that overrides setUp and keeps public pointers to
 * its data source, its grid and the spin, combo, text and memo editors bound to each paper row.
 */
#pragma once

#include "base_tab.h"

namespace qvr::data {
class DataSource;
}

namespace qvr::widgets {
class DBComboBox;
class DBGrid;
class DBMemo;
class DBSpinEdit;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// Tab "论文专著": representative papers and books, at most ten rows.
class PublicationsTab : public BaseTab {
    Q_OBJECT
public:
    explicit PublicationsTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

    data::DataSource* DSPaper;
    widgets::DBGrid* DBGridPaper;
    widgets::DBSpinEdit* SESeq;
    widgets::DBComboBox* CBYear;
    widgets::DBTextEdit* TEName;
    widgets::DBTextEdit* TEJournal;
    widgets::DBComboBox* CBRank;
    widgets::DBTextEdit* TEPartners;
    widgets::DBMemo* MEContribution;
    widgets::DBMemo* MERemarks;
};

} // namespace qvr
