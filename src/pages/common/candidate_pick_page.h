#pragma once

#include "shell/base_page.h"

#include <functional>

class QGroupBox;
class QLabel;
class QHBoxLayout;
class QVBoxLayout;

namespace qvr::data {
class DataSet;
class DataSource;
class Query;
} // namespace qvr::data

namespace qvr::widgets {
class Action;
class DBGrid;
} // namespace qvr::widgets

namespace qvr {

// Every candidate not marked deleted, with the division's name looked up and the work unit:
// the list that the exchange and printing pages choose from.
data::Query* newLiveCandidateQuery(QObject* parent);

// What the pages that pick candidates share: a grid of candidates, ordered by the column the
// user clicks, with a multiple selection and the actions "全选" and "不选".
class CandidatePickPage : public BasePage {
    Q_OBJECT
public:
    explicit CandidatePickPage(const QString& groupCaption, QWidget* parent = nullptr);

    void selectAllCandidates();
    void deselectAllCandidates();
    // The selected rows' values of a field, in list order.
    QVariantList selectedValues(const QString& fieldName) const;
    int selectedCount() const;
    // A command on the chosen candidates: enabled while some are chosen and `notReady` (when
    // given) names no reason against it; while it is off, the line beside the buttons says why.
    void actOnSelection(widgets::Action* command, std::function<QString()> notReady = {});

    widgets::DBGrid* candidateGrid() const { return m_candidateGrid; }
    widgets::Action* selectAllAction() const { return m_selectAllAction; }

protected:
    // Lists these candidates in the grid.
    void setCandidates(data::DataSet* candidates);

    // The group box, its layout (for editors above the grid) and the button row.
    QGroupBox* m_groupBox;
    QVBoxLayout* m_groupLayout;
    QHBoxLayout* m_buttons;

private:
    widgets::DBGrid* m_candidateGrid;
    data::DataSource* m_candidatesSource;
    widgets::Action* m_selectAllAction;
    widgets::Action* m_deselectAllAction;
    QLabel* m_reasonLabel;
};

// Picking among the live candidates of the local database, found by typing into a search
// box above them.
class LiveCandidatePickPage : public CandidatePickPage {
    Q_OBJECT
public:
    explicit LiveCandidatePickPage(const QString& groupCaption, QWidget* parent = nullptr);
    // Opens the candidates into the grid.
    void setUp() override;

private:
    data::Query* m_candidatesQuery;
};

} // namespace qvr
