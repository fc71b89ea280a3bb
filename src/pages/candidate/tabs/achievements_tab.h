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
// edited they sit in an owner-only working copy in the user's data folder, named by the
// candidate, which outlives a crash of the program or of LibreOffice and is offered back
// when the candidate's editor opens again.
class AchievementsTab : public BaseTab {
    Q_OBJECT
public:
    explicit AchievementsTab(QWidget* parent = nullptr);
    // A document still being edited is saved into its working copy and closed; the copy
    // stays, to be offered back.
    ~AchievementsTab() override;
    // Offers back a working copy left behind.
    void setUp(const std::vector<data::DataSet*>& dataSets) override;
    // Shows the counts of the stored document; only now is the document read.
    void activate() override;

    // Opens the stored document, or a new one from the template, in the word processor.
    void editDocument();
    // Empties the stored document, once the user agrees.
    void clearDocument();
    // While the document is edited: shows its counts and saves the working copy.
    void saveProgress();
    // Asked when the editor goes. While the document is open, asks whether to write what it
    // holds now (unsaved typing too) to the database, and then closes it; or to go back to
    // it. False keeps the editor: 取消, or a document over the limits.
    bool canLeave();

    // The document being edited, if any.
    office::EditingSession* session() const { return m_session.get(); }
    // The owner-only working copy of the document being edited; empty when none.
    const QString& workingFile() const { return m_workingFile; }

private:
    enum class Recovery { Gone, EditFurther, Kept };
    QString candidateIdentity() const;
    QString documentTitle() const;
    QString workingCopyPath() const;
    Recovery offerRecovery();
    void startEditing(bool fromWorkingCopy);
    void checkOffice();
    void reportLostOffice();
    void showCount();
    void showStoredCount();
    void reportRefusedClose(int pages, int characters);
    void showFinalCount(int pages, int characters, int writtenPages);
    void returnToDocument();
    void reportCloseFailure(const QString& message);
    void storeEditedDocument();
    void storeInDossier(const QByteArray& bytes, int pages, int characters);
    void endSession(bool keepWorkingCopy);

    data::DataSource* m_extraInfoSource;
    data::DataSource* m_candidateSource;
    QPushButton* m_editButton;
    QLabel* m_countLabel;
    QTimer* m_autoSaveTimer;
    QTimer* m_officeWatch;

    QString m_workingFile;
    bool m_closeFailed = false;
    int m_characterCount = 0;
    int m_pageCount = 0;
    std::unique_ptr<office::EditingSession> m_session;
};

} // namespace qvr
