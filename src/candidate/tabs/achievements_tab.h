#pragma once

#include "base_tab.h"

#include <memory>

class QLabel;
class QPushButton;
class QTimer;

namespace qvr::data {
class DataSource;
}

namespace qvr::office {
class EditingSession;
}

namespace qvr {

// Tab "主要成就": the account of main achievements is a Word document that the user writes
// in LibreOffice Writer. Its bytes (Word 97) live in 候选人补充信息.主要成就文档; while it is
// edited they sit in an owner-only working file, which goes once the user is done.
class AchievementsTab : public BaseTab {
    Q_OBJECT
public:
    explicit AchievementsTab(QWidget* parent = nullptr);
    // Closes a document still being edited, without saving, and removes its working file.
    ~AchievementsTab() override;
    void setUp(const std::vector<data::DataSet*>& dataSets) override;

    // Opens the stored document, or a new one from the template, in the word processor.
    void editDocument();
    // Empties the stored document, once the user agrees.
    void clearDocument();
    // While the document is edited: shows its counts and saves the working file.
    void saveProgress();

    // The document being edited, if any.
    office::EditingSession* session() const { return m_session.get(); }
    // The owner-only working file of the document being edited; empty when none.
    const QString& workingFile() const { return m_workingFile; }

private:
    void showCount();
    void reportRefusedClose(int pages, int characters);
    void showFinalCount(int pages, int characters);
    void storeEditedDocument();
    void endSession();

    data::DataSource* m_extraInfoSource;
    QPushButton* m_editButton;
    QLabel* m_countLabel;
    QTimer* m_autoSaveTimer;

    QString m_workingFile;
    int m_characterCount = 0;
    int m_pageCount = 0;
    std::unique_ptr<office::EditingSession> m_session;
};

} // namespace qvr
