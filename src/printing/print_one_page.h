#pragma once

#include "printing/nomination_documents.h"
#include "shell/base_page.h"

class QGroupBox;
class QPushButton;

namespace qvr::data {
class DataSource;
class Query;
} // namespace qvr::data

namespace qvr::widgets {
class DBGrid;
}

namespace qvr {

// "打印提名书": one of the four official documents of the current candidate, filled from
// its template, saved in the personal folder and left open for the user to print.
class PrintOnePage : public BasePage {
    Q_OBJECT
public:
    explicit PrintOnePage(QWidget* parent = nullptr);
    void setUp() override;

    void DBGrid1CellClick();
    void btnPrintCoverClick() { printDocument(printing::NominationDocument::Cover); }
    void btnPrintInfoClick() { printDocument(printing::NominationDocument::PersonalInfo); }
    void btnPrintNominateClick() { printDocument(printing::NominationDocument::NominationOpinions); }
    void btnPrintSelectClick() { printDocument(printing::NominationDocument::SelectionOpinions); }
    // Where the last document was written; empty before the first or after a failure.
    QString lastOutput() const { return m_lastOutput; }

    data::Query* QueryCandList;
    data::DataSource* DSCandList;
    widgets::DBGrid* DBGrid1;
    QGroupBox* GroupButtons;
    QPushButton* btnPrintCover;
    QPushButton* btnPrintInfo;
    QPushButton* btnPrintNominate;
    QPushButton* btnPrintSelect;

private:
    void printDocument(printing::NominationDocument kind);
    QString m_lastOutput;
};

} // namespace qvr
