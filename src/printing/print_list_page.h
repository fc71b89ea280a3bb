#pragma once

#include "exchange/candidate_pick_page.h"

namespace qvr::data {
class Query;
}

namespace qvr {

// "打印候选人名单": the chosen live candidates as a list in a spreadsheet, from the list
// template of the installation's channel, saved in the personal folder and shown.
class PrintListPage : public LiveCandidatePickPage {
    Q_OBJECT
public:
    explicit PrintListPage(QWidget* parent = nullptr);

    void ActionPrintExecute();
    // Where the list was written by the last print; empty before.
    QString lastOutput() const { return m_lastOutput; }

    widgets::Action* ActionPrint;

private:
    QString m_lastOutput;
};

} // namespace qvr
