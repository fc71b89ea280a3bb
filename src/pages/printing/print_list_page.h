#pragma once

#include "pages/common/candidate_pick_page.h"

class QLabel;

namespace qvr {

// "打印候选人名单": the chosen live candidates as a list in a spreadsheet, from the list
// template of the installation's channel, saved in the personal folder and shown.
class PrintListPage : public LiveCandidatePickPage {
    Q_OBJECT
public:
    explicit PrintListPage(QWidget* parent = nullptr);

    void printList();
    // Where the list was written by the last print; empty before.
    QString lastOutput() const { return m_lastOutput; }

    widgets::Action* printAction() const { return m_printAction; }

private:
    widgets::Action* m_printAction;
    QLabel* m_outputLabel;
    QString m_lastOutput;
};

} // namespace qvr
