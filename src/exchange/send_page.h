#pragma once

#include "candidate_pick_page.h"

namespace qvr::data {
class Query;
}

namespace qvr {

// "数据存盘": the chosen live candidates, with the installation's settings and (for a
// selection department) its committee, written into a new exchange file.
class SendPage : public LiveCandidatePickPage {
    Q_OBJECT
public:
    explicit SendPage(QWidget* parent = nullptr);

    void ActionSaveExecute();

    widgets::Action* ActionSave;
};

} // namespace qvr
