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

class ServerInboxPanel;

// "数据读取": an exchange file's candidates, checked and merged into the local database,
// with the file's committee when it comes from the same department; the file is chosen on
// disk, or fetched from the server among those units sent.
class ReceivePage : public CandidatePickPage {
    Q_OBJECT
public:
    explicit ReceivePage(QWidget* parent = nullptr);
    ~ReceivePage() override;
    void setUp() override;
    // While the server is being asked or a file fetched, asks before leaving ends it.
    bool canClose() override;

    // The button "选择文件": choose, check and list a file.
    void chooseFile();
    // Merges the selected candidates of the file into the local database; whether it did.
    bool importCandidates();
    // Opens a file fetched from the server and imports all its candidates as 导入 does.
    bool importWholeFile(const QString& path, const QString& shownName);

    // Saves the findings of the last import's candidates as an Excel workbook.
    void saveFindings();

    widgets::Action* importAction() const { return m_importAction; }
    widgets::Action* saveFindingsAction() const { return m_saveFindingsAction; }
    ServerInboxPanel* inboxPanel() const { return m_inboxPanel; }

private:
    // Checks and lists a file, shown by name and where it comes from; false (and told)
    // when it is refused.
    bool openFile(const QString& path, const QString& shownName, const QString& shownWhere);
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
    QString m_shownName; // the file's name as the user knows it
    ServerInboxPanel* m_inboxPanel;
    std::unique_ptr<exchange::ExchangeReader> m_reader;
};

} // namespace qvr
