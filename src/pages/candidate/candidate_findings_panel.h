#pragma once

#include "checks/dossier_finding.h"

#include <QDialog>
#include <functional>

class QLabel;
class QTableWidget;

namespace qvr {

// The findings of the candidate open in the editor, in a window of their own beside it (the
// editor's tabs need the whole height of a small screen): one line each with the severity,
// the tab, the row's 序号, the column and the message. Double-click or Enter on a line asks
// the editor to go to the value; the list stays open for the next one.
class CandidateFindingsPanel : public QDialog {
    Q_OBJECT
public:
    explicit CandidateFindingsPanel(QWidget* parent = nullptr);

    // Shows these findings, each with the place that placeOf names (the tab showing it).
    void showFindings(checks::Findings findings, const std::function<QString(const checks::Finding&)>& placeOf);
    const checks::Findings& findings() const { return m_findings; }
    // Puts the window, its frame included, at the lower right of `area` (screen
    // coordinates), made smaller where it does not fit.
    void placeWithin(const QRect& area);

signals:
    void findingChosen(int index);

private:
    QLabel* m_summary;
    QTableWidget* m_table;
    checks::Findings m_findings;
};

} // namespace qvr
