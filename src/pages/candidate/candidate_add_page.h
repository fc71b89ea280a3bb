#pragma once

#include "shell/base_page.h"

namespace qvr::data {
class DataSource;
class Query;
} // namespace qvr::data

namespace qvr::widgets {
class Action;
class DBComboBox;
class DBDateEdit;
class DBLookupComboBox;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

// A new candidate: the facts every candidate must have, checked and stored with the
// installation's own data, then handed to the editor.
class CandidateAddPage : public BasePage {
    Q_OBJECT
public:
    explicit CandidateAddPage(QWidget* parent = nullptr);
    void setUp() override;

    // Stores the new candidate with its companion rows and opens it in the editor; refuses
    // an identity number that a live candidate already has.
    void saveCandidate();
    // Drops the new candidate and goes back to the list.
    void cancelAdding();

private:
    // Saving needs every fact, as the editors show it.
    bool requiredValuesGiven() const;
    // The birth-date calendar opens in 1950, nearer most candidates than today.
    void presetBirthDateCalendar();
    // A birth date to come is refused where it is typed and again on saving.
    QString birthDateProblem() const;

    data::Query* m_candidateQuery;
    data::DataSource* m_candidateSource;
    widgets::DBTextEdit* m_nameEdit;
    widgets::DBComboBox* m_genderList;
    widgets::DBDateEdit* m_birthDateEdit;
    widgets::DBComboBox* m_idTypeList;
    widgets::DBTextEdit* m_idNumberEdit;
    widgets::DBLookupComboBox* m_divisionList;
    widgets::Action* m_saveAction;
    widgets::Action* m_cancelAction;
};

} // namespace qvr
