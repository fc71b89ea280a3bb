#pragma once

#include "base_tab.h"

class QGroupBox;

namespace qvr::data {
class DataSource;
}

namespace qvr::widgets {
class Action;
}

namespace qvr {

// Tab "提名意见" of the candidate editor: the unit's opinions for a candidate nominated by a
// unit, the nominating academicians and their opinion for one nominated by academicians.
class NominationOpinionsTab : public BaseTab {
    Q_OBJECT
public:
    explicit NominationOpinionsTab(QWidget* parent = nullptr);
    void setUp(const std::vector<data::DataSet*>& dataSets) override;
    // Also true while a new or changed academician row with a chosen academician is unposted.
    bool hasUnsubmittedEdits() const override;

    void addAcademician();
    void deleteAcademician();

    widgets::Action* addAcademicianAction() const { return m_addAcademicianAction; }
    widgets::Action* deleteAcademicianAction() const { return m_deleteAcademicianAction; }

private:
    data::DataSource* m_extraInfoSource;
    data::DataSource* m_academiciansSource;
    data::DataSource* m_candidateSource;

    QGroupBox* m_unitOpinionsGroup;
    QGroupBox* m_academicianOpinionsGroup;
    widgets::Action* m_addAcademicianAction;
    widgets::Action* m_deleteAcademicianAction;
};

} // namespace qvr
