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

    void BtnEditClick();
    void BtnClearClick();
    void Timer1Timer();

    // The document being edited, if any.
    office::EditingSession* Session() const { return FSession.get(); }

    data::DataSource* DSExtraInfo;
    QLabel* LblNote;
    QLabel* LblHint;
    QPushButton* BtnEdit;
    QPushButton* BtnClear;
    QLabel* LblCount;
    QTimer* Timer1;

    QString DocFile;
    int CharCount = 0;
    int PageCount = 0;

private:
    void showCount();
    void closeRefused(int pages, int characters);
    void closed(int pages, int characters);
    void editingFinished();
    void endSession();

    std::unique_ptr<office::EditingSession> FSession;
};

} // namespace qvr
