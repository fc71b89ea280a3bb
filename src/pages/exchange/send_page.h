#pragma once

#include "pages/common/candidate_pick_page.h"

namespace qvr {

// "数据存盘": the chosen live candidates, with the installation's settings and (for a
// selection department) its committee, written into a new exchange file.
class SendPage : public LiveCandidatePickPage {
    Q_OBJECT
public:
    explicit SendPage(QWidget* parent = nullptr);

    // Asks for the file and writes the selected candidates into it.
    void exportCandidates();

    widgets::Action* exportAction() const { return m_exportAction; }

private:
    widgets::Action* m_exportAction;
};

} // namespace qvr
