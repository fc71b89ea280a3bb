#pragma once

#include "checks/dossier_finding.h"
#include "pages/common/candidate_pick_page.h"

#include <memory>

class QLineEdit;

namespace qvr::data {
class MemoryDataSet;
}

namespace qvr::exchange {
class ExchangeReader;
}

namespace qvr {

// "数据读取": an exchange file's candidates, checked and merged into the local database,
// with the file's committee when it comes from the same department.
class ReceivePage : public CandidatePickPage {
    Q_OBJECT
public:
    explicit ReceivePage(QWidget* parent = nullptr);
    ~ReceivePage() override;
    void setUp() override;

    // The button "选择文件": choose, check and list a file.
    void chooseFile();
    // Merges the selected candidates of the file into the local database.
    void importCandidates();

    // Saves the findings of the last import's candidates as an Excel workbook.
    void saveFindings();

    widgets::Action* importAction() const { return m_importAction; }
    widgets::Action* saveFindingsAction() const { return m_saveFindingsAction; }

private:
    void showFileCandidates();
    // Why 导入 cannot act on the file shown (none chosen, refused, imported already); empty
    // when it can.
    QString importNotReady() const;

    QLineEdit* m_fileEdit;
    data::MemoryDataSet* m_fileCandidates;
    widgets::Action* m_importAction;
    widgets::Action* m_saveFindingsAction;
    checks::Findings m_findings; // of the candidates the last import brought in
    QString m_fileClosedReason; // why the file shown is not open for an import
    std::unique_ptr<exchange::ExchangeReader> m_reader;
};

} // namespace qvr
