#pragma once

#include "shell/base_page.h"
#include "statistics/candidate_statistics.h"

#include <vector>

class QChartView;
class QComboBox;
class QGridLayout;
class QLabel;
class QTableWidget;

namespace qvr {

// The year's live candidates at a glance: the headline, one chart with its small table
// per figure, filters by division and channel, and the candidates behind a clicked bar or
// slice (a double-click opens one in the editor).
class StatisticsPage : public BasePage {
    Q_OBJECT
public:
    explicit StatisticsPage(QWidget* parent = nullptr);
    void setUp() override;

    // Computes the figures for the filters and redraws every chart and table.
    void refresh();
    // Lists the candidates behind one slice of a chart below the charts.
    void listCandidates(int chartIndex, int sliceIndex);
    // Opens the listed candidate of the row in the editor.
    void openCandidate(int row);
    // Writes the page as an A4 PDF to the file; false (after telling the user) on failure.
    bool exportPdf(const QString& path);

    const std::vector<statistics::Chart>& charts() const { return m_charts; }
    QTableWidget* candidateList() const { return m_candidateList; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void exportPage();
    QWidget* chartPanel(int chartIndex);
    void addChartView(QWidget* holder, int chartIndex);
    // For a selection department: the votes of each group and who lacks a group or votes.
    QWidget* committeePanel(statistics::CandidateStatistics& statistics);
    statistics::CandidateStatistics currentStatistics() const;
    void showListed(const QString& caption, const std::vector<statistics::ListedCandidate>& listed);

    QString m_year;
    bool m_department = false;
    statistics::Headline m_headline;
    std::vector<statistics::Chart> m_charts;
    QComboBox* m_divisionFilter;
    QComboBox* m_channelFilter;
    QLabel* m_headlineLabel;
    QWidget* m_chartArea;
    QGridLayout* m_chartGrid;
    QLabel* m_listCaption;
    QTableWidget* m_candidateList;
};

} // namespace qvr
