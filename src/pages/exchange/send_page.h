#pragma once

#include "pages/common/candidate_pick_page.h"

namespace qvr {

class UnitSubmissionsPanel;

// "数据存盘": the chosen live candidates, with the installation's settings and (for a
// selection department) its committee, written into a new exchange file; 上报 also sends
// it to the server, whose list of the unit's files shows below.
class SendPage : public LiveCandidatePickPage {
    Q_OBJECT
public:
    explicit SendPage(QWidget* parent = nullptr);
    void setUp() override;
    // While a file is on its way to the server, asks before leaving ends the send.
    bool canClose() override;

    // Asks for the file and writes the selected candidates into it.
    void exportCandidates();

    widgets::Action* exportAction() const { return m_exportAction; }
    UnitSubmissionsPanel* submissionsPanel() const { return m_submissionsPanel; }

private:
    // Checks the chosen candidates, asks for the file and writes them into it: the path
    // written, or empty text when the user stopped or the writing failed (and was told).
    QString writeExchangeFile();

    widgets::Action* m_exportAction;
    UnitSubmissionsPanel* m_submissionsPanel;
};

} // namespace qvr
