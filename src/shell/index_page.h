#pragma once

#include "base_page.h"

class QLabel;

namespace qvr {

// The home page: where the user stands (the year, the unit or department, how many
// candidates there are) and the day's main actions as links.
class IndexPage : public BasePage {
    Q_OBJECT
public:
    explicit IndexPage(QWidget* parent = nullptr);
    void setUp() override;
    // Shows the summary and links anew (after the settings changed who the installation is).
    void showSummary();

    // The lines of the summary, as shown.
    QStringList summaryLines() const;
    // Opens the page of a link, as a click on it does.
    void followLink(const QString& pageId);

private:
    QLabel* m_summary;
    QLabel* m_links;
};

} // namespace qvr
