#pragma once

#include "printing/nomination_documents.h"
#include "shell/base_page.h"

class QGroupBox;
class QLabel;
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
// its template, saved in the personal folder and left open for the user to print. The
// document buttons are there from the start and work once the user has chosen a row.
class PrintOnePage : public BasePage {
    Q_OBJECT
public:
    explicit PrintOnePage(QWidget* parent = nullptr);
    void setUp() override;

    // Offers the documents of the current candidate; the selection opinions only to a
    // candidate not nominated by academicians. From then on the buttons follow the
    // current candidate.
    void showDocumentButtons();
    // Prints the document of the current candidate; a failure is shown in a box.
    void printDocument(printing::NominationDocument kind);
    // Where the last document was written; empty before the first or after a failure.
    QString lastOutput() const { return m_lastOutput; }

    widgets::DBGrid* candidateGrid() const { return m_candidateGrid; }

private:
    void enableDocumentButtons(bool enabled);

    data::Query* m_candidatesQuery;
    data::DataSource* m_candidatesSource;
    widgets::DBGrid* m_candidateGrid;
    QGroupBox* m_documentButtons;
    QPushButton* m_selectionOpinionsButton;
    QLabel* m_outputLabel;
    QString m_lastOutput;
    bool m_rowChosen = false;
};

} // namespace qvr
