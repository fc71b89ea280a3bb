/*
 * Shows the year's candidate figures as a headline, a scrolling column of chart panels and a
 * candidate list, filtered by division and nomination channel. refresh builds a
 * CandidateStatistics from the shared connection, the year and the chosen filter IDs. It keeps the
 * headline and charts in members and rebuilds one panel per chart. Each panel pairs a table of
 * slice figures with a holder, and the holder's chart view is created only on its first paint,
 * through the event filter. Clicking a table row, bar or pie slice queries again with the current
 * filters and lists the candidates behind it. A double-click on a listed candidate opens it
 * through the navigator. Selection departments also get two extra charts and a panel of group
 * votes. Export writes a PDF, then an .xls workbook beside it.
 */
#include "statistics_page.h"

#include "charts/statistics_chart.h"
#include "charts/statistics_report.h"
#include "office/office_process.h"
#include "statistics/statistics_csv.h"
#include "statistics/statistics_workbook.h"

#include "data/data_module.h"
#include "data/engine/engine_error.h"
#include "shell/navigator.h"
#include "shell/role_rule.h"
#include "widgets/dialogs.h"
#include "widgets/message_box.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::statistics;
using data::DataModule;
using widgets::MessageIcon;

namespace {

// Makes a read-only table with single whole-row selection and no row numbers. Its first column
// stretches to take the spare width.
QTableWidget* makeTable(const QStringList& titles, QWidget* parent)
{
    auto* table = new QTableWidget(0, int(titles.size()), parent);
    table->setHorizontalHeaderLabels(titles);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    return table;
}

// The columns after the label hold counts and shares: as wide as their text in the font the
// table has when shown (the main window's, not the one it was filled with). The tables have a
// row per slice or group, few enough to measure.
void fitNumberColumns(QTableWidget* table)
{
    // Starts at column 1, so the stretching label column that makeTable set up is kept.
    for (int column = 1; column < table->columnCount(); ++column)
        table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

// A row of texts; in the charts' tables the columns after the label are numbers, set right.
void setRow(QTableWidget* table, int row, const QStringList& texts, bool numbersAfterLabel = true)
{
    // The candidate list passes false, because all its columns are text and stay left-aligned.
    for (int column = 0; column < texts.size(); ++column) {
        auto* item = new QTableWidgetItem(texts[column]);
        if (column > 0 && numbersAfterLabel)
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, column, item);
    }
}

QVariant chosenId(const QComboBox* items)
{
    // A positive ID is returned as a number, for example data 7 gives QVariant(7). An ID of 0 or
    // less, or data that does not convert (toInt gives 0), yields an empty QVariant.
    const int id = items->currentData().toInt();
    return id > 0 ? QVariant(id) : QVariant();
}

} // namespace

StatisticsPage::StatisticsPage(QWidget* parent) : BasePage(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* filters = new QHBoxLayout;
    filters->addWidget(new QLabel(QStringLiteral("学部"), this));
    m_divisionFilter = new QComboBox(this);
    m_divisionFilter->setObjectName(QStringLiteral("divisionFilter"));
    filters->addWidget(m_divisionFilter);
    filters->addWidget(new QLabel(QStringLiteral("提名渠道"), this));
    m_channelFilter = new QComboBox(this);
    m_channelFilter->setObjectName(QStringLiteral("channelFilter"));
    filters->addWidget(m_channelFilter);
    filters->addStretch();
    auto* exportButton = new QPushButton(QStringLiteral("导出"), this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    filters->addWidget(exportButton);
    layout->addLayout(filters);

    m_headlineLabel = new QLabel(this);
    m_headlineLabel->setObjectName(QStringLiteral("headline"));
    m_headlineLabel->setWordWrap(true);
    layout->addWidget(m_headlineLabel);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chartArea = new QWidget(scroll);
    m_chartGrid = new QGridLayout(m_chartArea);
    scroll->setWidget(m_chartArea);
    layout->addWidget(scroll, 1);
    m_listCaption
        = new QLabel(QStringLiteral("单击图中的柱或扇区，列出其中的候选人；双击候选人打开候选人信息。"), this);
    m_listCaption->setObjectName(QStringLiteral("listCaption"));
    layout->addWidget(m_listCaption);
    m_candidateList = makeTable(
        {QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("拟提名学部"), QStringLiteral("提名单位")},
        this);
    m_candidateList->setObjectName(QStringLiteral("candidateList"));
    // The list is capped at 200 px so that the charts keep most of the height.
    m_candidateList->setMaximumHeight(200);
    // This overrides makeTable's stretch of the name column. The first three columns fit their
    // content, and the last one (提名单位) takes the rest.
    for (int column = 0; column < 3; ++column)
        m_candidateList->horizontalHeader()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    m_candidateList->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(m_candidateList);

    // The row is all that is passed. openCandidate reads the candidate ID stored in that row's
    // first item.
    connect(m_candidateList, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { openCandidate(row); });
    connect(exportButton, &QPushButton::clicked, this, [this] { exportPage(); });
}

void StatisticsPage::setUp()
{
    BasePage::setUp();
    DataModule& module = DataModule::shared();
    m_year = module.setting(QStringLiteral("提名年份")).trimmed();
    // True on a selection-department installation. It adds the group and vote-share charts and the
    // committee panel.
    m_department = !isNominatingInstallation();
    fillValidDivisions(m_divisionFilter, QStringLiteral("全部学部"));
    fillComboBox(m_channelFilter, QStringLiteral("SELECT ID, 名称 Name FROM 字典提名渠道 ORDER BY 编码"),
                 QStringLiteral("全部渠道"));
    // The combos are connected only after they are filled, so filling them sets off no refresh;
    // the single refresh below draws the first figures.
    const auto changed = qOverload<int>(&QComboBox::currentIndexChanged);
    // A failing query is told to the user, never thrown through Qt's event loop.
    connect(m_divisionFilter, changed, this, [this] { widgets::runGuarded([this] { refresh(); }); });
    connect(m_channelFilter, changed, this, [this] { widgets::runGuarded([this] { refresh(); }); });
    // This first refresh is not wrapped in runGuarded, so a failing query here goes to setUp's
    // caller.
    refresh();
}

void StatisticsPage::refresh()
{
    // Every refresh queries again with the filters as they are now.
    CandidateStatistics statistics = currentStatistics();
    m_headline = statistics.headline();
    m_charts = statistics.charts();
    if (m_department) {
        // These are appended, so their indices follow those of the general charts, and the grid
        // rows follow the same order.
        m_charts.push_back(statistics.groupChart());
        m_charts.push_back(statistics.voteShareChart());
    }
    m_headlineLabel->setText(headlineText(m_year, m_headline));

    // Empties the grid. Deleting each panel also deletes its holder, any chart view already
    // created and its table. The old lambdas capture chart indices, which stay consistent because
    // panels and m_charts are rebuilt together.
    while (QLayoutItem* item = m_chartGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < int(m_charts.size()); ++i)
        m_chartGrid->addWidget(chartPanel(i), i, 0);
    // The committee panel goes in the row after the last chart.
    if (m_department)
        m_chartGrid->addWidget(committeePanel(statistics), int(m_charts.size()), 0);
    // Empties the list, since its rows came from the figures that were just replaced.
    m_candidateList->setRowCount(0);
}

QWidget* StatisticsPage::committeePanel(CandidateStatistics& statistics)
{
    auto* panel = new QWidget(m_chartArea);
    panel->setObjectName(QStringLiteral("committee"));
    auto* layout = new QVBoxLayout(panel);
    auto* groups = makeTable({QStringLiteral("遴选组"), QStringLiteral("投票人数"), QStringLiteral("候选人"),
                              QStringLiteral("已录得票"), QStringLiteral("最低得票率"), QStringLiteral("平均得票率"),
                              QStringLiteral("最高得票率")},
                             panel);
    groups->setObjectName(QStringLiteral("groupVotes"));
    fitNumberColumns(groups);
    const std::vector<GroupVotes> votes = statistics.groupVotes();
    groups->setRowCount(int(votes.size()));
    for (int row = 0; row < int(votes.size()); ++row) {
        const GroupVotes& g = votes[row];
        // A group with no recorded votes shows blank shares instead of numbers. For example,
        // withVotes 0 leaves the last three columns empty.
        const bool voted = g.withVotes > 0;
        setRow(groups, row,
               {g.name, QString::number(g.voters), QString::number(g.candidates), QString::number(g.withVotes),
                voted ? shareText(g.lowestShare) : QString(), voted ? shareText(g.averageShare) : QString(),
                voted ? shareText(g.highestShare) : QString()});
    }
    groups->setMinimumHeight(160);
    layout->addWidget(groups);

    // The names come on request: a department may have thousands of them.
    int withoutVotes = 0;
    for (const GroupVotes& g : votes)
        withoutVotes += g.candidates - g.withVotes;
    int withoutGroup = 0;
    // The count comes from the last slice of the chart with id "group", but only when that slice
    // is labelled 未分组; otherwise it stays 0. This relies on refresh having already filled
    // m_charts.
    for (const Chart& chart : m_charts)
        if (chart.id == QLatin1String("group") && !chart.slices.empty()
            && chart.slices.back().label == QStringLiteral("未分组"))
            withoutGroup = chart.slices.back().count;
    auto* buttons = new QHBoxLayout;
    auto* noGroup = new QPushButton(QStringLiteral("列出未分组的候选人（%1 人）").arg(withoutGroup), panel);
    noGroup->setObjectName(QStringLiteral("listWithoutGroup"));
    auto* noVotes
        = new QPushButton(QStringLiteral("列出已分组但未录入遴选得票数的候选人（%1 人）").arg(withoutVotes), panel);
    noVotes->setObjectName(QStringLiteral("listWithoutVotes"));
    buttons->addWidget(noGroup);
    buttons->addWidget(noVotes);
    buttons->addStretch();
    layout->addLayout(buttons);
    // The list is computed when clicked, with the filters as they are then, not as they were when
    // the panel was built.
    connect(noGroup, &QPushButton::clicked, this, [this] {
        widgets::runGuarded(
            [this] { showListed(QStringLiteral("未分组的候选人"), currentStatistics().candidatesWithoutGroup()); });
    });
    connect(noVotes, &QPushButton::clicked, this, [this] {
        widgets::runGuarded([this] {
            showListed(QStringLiteral("已分组但未录入遴选得票数的候选人"),
                       currentStatistics().candidatesWithoutVotes());
        });
    });
    return panel;
}

QWidget* StatisticsPage::chartPanel(int chartIndex)
{
    // chartIndex is also stored on the holder and captured by the table's click handler. All three
    // stay valid until the next refresh rebuilds the panels and m_charts together.
    const Chart& figures = m_charts[chartIndex];
    auto* panel = new QWidget(m_chartArea);
    panel->setObjectName(QStringLiteral("chart_%1").arg(figures.id));
    auto* layout = new QHBoxLayout(panel);
    // The chart itself is made when its place first comes into sight: drawing charts is most
    // of the cost of opening the page, and most charts start below the fold.
    auto* holder = new QWidget(panel);
    holder->setObjectName(QStringLiteral("chartHolder"));
    holder->setMinimumSize(420, 280);
    // This property is what the event filter looks for: it marks the widget as a chart holder and
    // says which chart to draw.
    holder->setProperty("chartIndex", chartIndex);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holder->installEventFilter(this);
    layout->addWidget(holder, 3);

    auto* table = makeTable({QStringLiteral("项目"), QStringLiteral("人数"), QStringLiteral("占比")}, panel);
    table->setObjectName(QStringLiteral("chartTable"));
    fitNumberColumns(table);
    table->setRowCount(int(figures.slices.size()));
    for (int row = 0; row < int(figures.slices.size()); ++row) {
        const ChartSlice& slice = figures.slices[row];
        setRow(table, row, {slice.label, QString::number(slice.count), shareText(slice.share)});
    }
    table->setMinimumWidth(300);
    layout->addWidget(table, 2);
    // Rows are filled in slice order, so a clicked row number is the slice index.
    connect(table, &QTableWidget::cellClicked, this,
            [this, chartIndex](int row, int) { widgets::runGuarded([=, this] { listCandidates(chartIndex, row); }); });
    return panel;
}

bool StatisticsPage::eventFilter(QObject* watched, QEvent* event)
{
    // Only the first paint of a chart holder that has no view yet starts creating one.
    auto* holder = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::Paint && holder && holder->property("chartIndex").isValid()
        && !holder->findChild<QChartView*>()) {
        // Not inside the paint itself: the new view is painted in the next pass.
        QPointer<QWidget> target(holder);
        QMetaObject::invokeMethod(
            this,
            [this, target] {
                // Checked again because several paints can be queued before the call runs. The
                // QPointer becomes null if a refresh deletes the holder in the meantime.
                if (target && !target->findChild<QChartView*>())
                    addChartView(target, target->property("chartIndex").toInt());
            },
            Qt::QueuedConnection);
    }
    // The event always goes on, so the holder still paints normally.
    return BasePage::eventFilter(watched, event);
}

void StatisticsPage::addChartView(QWidget* holder, int chartIndex)
{
    const Chart& figures = m_charts[chartIndex];
    QChart* chart = makeChart(figures);
    auto* view = new QChartView(chart, holder);
    view->setObjectName(QStringLiteral("chartView"));
    view->setRenderHint(QPainter::Antialiasing);
    holder->layout()->addWidget(view);
    // Shown explicitly, because the holder is already visible when the view is added to it.
    view->show();
    if (figures.kind == ChartKind::Pie) {
        // Empty slices are not drawn, so the pie's slices are matched by label.
        auto* series = static_cast<QPieSeries*>(chart->series().constFirst());
        connect(series, &QPieSeries::clicked, this, [this, chartIndex](QPieSlice* clicked) {
            const auto& slices = m_charts[chartIndex].slices;
            for (int i = 0; i < int(slices.size()); ++i)
                if (clicked->label() == QStringLiteral("%1 %2").arg(slices[i].label).arg(slices[i].count))
                    widgets::runGuarded([=, this] { listCandidates(chartIndex, i); });
        });
    } else {
        auto* series = static_cast<QBarSeries*>(chart->series().constFirst());
        // The bar index is used as the slice index as it stands.
        connect(series, &QBarSeries::clicked, this, [this, chartIndex](int index, QBarSet*) {
            widgets::runGuarded([=, this] { listCandidates(chartIndex, index); });
        });
    }
}

void StatisticsPage::listCandidates(int chartIndex, int sliceIndex)
{
    // Out-of-range indices from a stale click return silently, with no list.
    if (chartIndex < 0 || chartIndex >= int(m_charts.size()))
        return;
    const Chart& chart = m_charts[chartIndex];
    if (sliceIndex < 0 || sliceIndex >= int(chart.slices.size()))
        return;
    const ChartSlice& slice = chart.slices[sliceIndex];
    // The caption reads "chart title：slice label".
    showListed(QStringLiteral("%1：%2").arg(chart.title, slice.label), currentStatistics().candidatesOf(chart, slice));
}

CandidateStatistics StatisticsPage::currentStatistics() const
{
    return CandidateStatistics(*DataModule::shared().connection(), m_year,
                               {chosenId(m_divisionFilter), chosenId(m_channelFilter)});
}

void StatisticsPage::showListed(const QString& caption, const std::vector<ListedCandidate>& listed)
{
    m_listCaption->setText(QStringLiteral("%1，共 %2 人").arg(caption).arg(listed.size()));
    m_candidateList->setRowCount(int(listed.size()));
    for (int row = 0; row < int(listed.size()); ++row) {
        const ListedCandidate& c = listed[row];
        setRow(m_candidateList, row, {c.name, c.sex, c.division, c.unit}, false);
        // The candidate ID is kept in the first column's UserRole, for openCandidate.
        m_candidateList->item(row, 0)->setData(Qt::UserRole, c.id);
    }
}

void StatisticsPage::openCandidate(int row)
{
    const QTableWidgetItem* item = m_candidateList->item(row, 0);
    // Nothing happens when the row has no item or the page has no navigator.
    if (item && navigator())
        navigator()->openPage(QStringLiteral("编辑候选人"), item->data(Qt::UserRole).toInt(), false);
}

bool StatisticsPage::exportPdf(const QString& path)
{
    // Only a DataError is caught here: the user is told and the result is false.
    try {
        writeStatisticsPdf(m_year, m_headline, m_charts, path);
        return true;
    } catch (const data::DataError& e) {
        widgets::showMessage(e.message(), MessageIcon::Error);
        return false;
    }
}

void StatisticsPage::exportPage()
{
    // Like the other files the program writes, the export opens in the personal folder.
    const QString suggested = m_year.isEmpty() ? QStringLiteral("候选人统计.pdf")
                                               : QStringLiteral("候选人统计-%1.pdf").arg(m_year);
    const QString path = widgets::chooseSaveFile(QStringLiteral("导出统计"), QStringLiteral("PDF 文件 (*.pdf)|*.pdf"),
                                                 QStringLiteral(".pdf"), widgets::personalStartFolder(), suggested);
    // Stops when the dialog is cancelled (empty path) or the PDF fails, so no workbook is written.
    if (path.isEmpty() || !exportPdf(path))
        return;
    // The tables go beside the picture of the page, as a workbook to count on.
    const QString workbook
        = QFileInfo(path).path() + QLatin1Char('/') + QFileInfo(path).completeBaseName() + QStringLiteral(".xls");
    try {
        writeStatisticsWorkbook(m_year, m_headline, m_charts, workbook);
    } catch (const office::OfficeError& e) {
        widgets::showMessage(QStringLiteral("已导出到 %1\n表格没有写成：%2").arg(path, e.message()),
                             MessageIcon::Warning);
        return;
    }
    widgets::showMessage(QStringLiteral("已导出到 %1 和 %2").arg(path, workbook), MessageIcon::Information);
}

} // namespace qvr
