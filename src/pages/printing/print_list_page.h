#pragma once

#include "pages/common/candidate_pick_page.h"

#include <functional>

class QLabel;

namespace qvr {

// "打印候选人名单": the chosen live candidates as a list in a spreadsheet, from the list
// template of the installation's channel, saved in the personal folder and shown. A selection
// department may print its own list beside it, with the groups, votes and shares.
class PrintListPage : public LiveCandidatePickPage {
    Q_OBJECT
public:
    explicit PrintListPage(QWidget* parent = nullptr);
    // Offers the department's list to selection departments only.
    void setUp() override;

    void printList();
    void printSelectionList();
    // Where the list was written by the last print; empty before.
    QString lastOutput() const { return m_lastOutput; }

    widgets::Action* printAction() const { return m_printAction; }
    widgets::Action* printSelectionAction() const { return m_printSelectionAction; }

private:
    // Prints the chosen candidates with the printer and tells where the file went.
    void printChosen(const std::function<QString(const QList<qint64>&)>& print);

    widgets::Action* m_printAction;
    widgets::Action* m_printSelectionAction;
    QWidget* m_printSelectionButton;
    QLabel* m_outputLabel;
    QString m_lastOutput;
};

} // namespace qvr
