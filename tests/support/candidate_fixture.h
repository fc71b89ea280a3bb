#pragma once

#include "child_widgets.h"
#include "pages/candidate/candidate_edit_page.h"
#include "pages/candidate/tabs/base_tab.h"
#include "shell_fixture.h"
#include "widgets/month_popup.h"

#include <memory>

namespace qvr::data {
class ClientDataSet;
}

namespace qvr::testing {

// The delivered database with one candidate (and its three companion rows) made as the
// new-candidate page makes them, and the editor page opened on it.
class CandidateFixture : public ShellFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Inserts a live candidate with its companion rows; returns its ID.
    int insertCandidate(const QString& name, const QString& idNumber, const QString& deleted = QStringLiteral("否"));
    // Opens (or reopens) the editor on the candidate.
    void openEditor(int candidateId);
    data::ClientDataSet& dataSet(const QString& stem) const;
    template <class Tab> Tab* tab() const
    {
        for (BaseTab* t : editor->tabs())
            if (auto* found = qobject_cast<Tab*>(t))
                return found;
        return nullptr;
    }
    // Saves as the save action does; errors come back as exceptions.
    void save() { editor->saveCandidate(); }
    bool saveEnabled();

    std::unique_ptr<MonthPopup> monthPicker;
    std::unique_ptr<CandidateEditPage> editor;
    int candidateId = 0;
};

} // namespace qvr::testing
