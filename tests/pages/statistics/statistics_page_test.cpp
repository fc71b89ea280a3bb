// The statistics page over a private copy of the delivered database, driven with the mouse
// and keyboard offscreen.
#include "pages/statistics/statistics_page.h"

#include "charts/statistics_chart.h"

#include "office/workbook.h"
#include "shell/base_page.h"
#include "shell/main_window.h"
#include "shell/page_registry.h"
#include "support/child_widgets.h"
#include "support/shell_fixture.h"
#include "widgets/dialogs.h"

#include <QBarSeries>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QPieSeries>
#include <QPieSlice>
#include <QPushButton>
#include <QScrollArea>
#include <QTableWidget>
#include <QTest>
#include <QValueAxis>
#include <QtMath>
#include <memory>

namespace {

using namespace qvr;
using namespace qvr::testing;

class StatisticsPageTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // A selection department, so the committee's charts are there too.
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("3"));
        setSetting(QStringLiteral("是否提名单位"), QStringLiteral("0"));
    }

    // Ages at 2011: 50, 51, 51, 60, 76; one deleted and one of 2009 that never count.
    int insert(const char* name, int division, const char* birth, const char* deleted = "否", const char* year = "2011",
               const char* sex = "男")
    {
        // Binds every column by name. With the defaults, the row is a live man of 2011. Returns
        // the new row's id so tests can match the candidate the editor later opens.
        dataModule->connection()->execute(
            QStringLiteral("INSERT INTO 候选人 (增选年度, 姓名, 性别, 出生日期, 拟提名学部ID, 是否删除)"
                           " VALUES (:year, :name, :sex, :birth, :division, :deleted)"),
            {{"year", year},
             {"name", QString::fromUtf8(name)},
             {"birth", QString::fromLatin1(birth)},
             {"division", division},
             {"deleted", QString::fromUtf8(deleted)},
             {"sex", QString::fromUtf8(sex)}});
        return int(dataModule->connection()->lastInsertId());
    }

    void insertAll()
    {
        // ids keeps the five counted candidates in insertion order. ids[4] is 戊, the only one over
        // 75 and the only woman. 己, marked deleted, and 庚, of 2009, are left out of ids.
        ids = {insert("甲", 1, "1961-01-01"), insert("乙", 1, "1960-01-01"), insert("丙", 2, "1960-12-31"),
               insert("丁", 2, "1951-01-01"), insert("戊", 8, "1935-01-01", "否", "2011", "女")};
        insert("己", 1, "1960-01-01", "是");
        insert("庚", 1, "1960-01-01", "否", "2009");
    }

    void openPage()
    {
        // The static_cast relies on the registry building a StatisticsPage for
        // pageClass<StatisticsPage>(). The unique_ptr owns the page so TearDown can destroy it
        // first.
        page.reset(static_cast<StatisticsPage*>(createPage(pageClass<StatisticsPage>(), 0)));
        page->resize(1400, 1000);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
    }

    QStringList tableRows(const char* chartId)
    {
        // Each chart's panel is named chart_<id>. Its table's first three columns, label, count
        // and share, are joined with single spaces, for example "51–55 2 40.0%".
        auto* panel
            = child<QWidget>(*page, QStringLiteral("chart_%1").arg(QString::fromLatin1(chartId)).toUtf8().constData());
        auto* table = child<QTableWidget>(*panel, "chartTable");
        QStringList rows;
        for (int row = 0; row < table->rowCount(); ++row)
            rows << table->item(row, 0)->text() + u' ' + table->item(row, 1)->text() + u' '
                    + table->item(row, 2)->text();
        return rows;
    }

    // A chart is drawn once the user scrolls its place into sight.
    QChartView* chartInSight(QWidget* panel)
    {
        // Scrolling the panel into view is what makes the page build its chart. The loop polls
        // every 10 ms, for up to five seconds, until any chart view appears. Pending events are
        // then processed so the view is laid out before its geometry is used. The result is null
        // if no view named chartView exists.
        page->findChild<QScrollArea*>()->ensureWidgetVisible(panel);
        QElapsedTimer waited;
        waited.start();
        while (!panel->findChild<QChartView*>() && waited.elapsed() < 5000)
            QTest::qWait(10);
        QCoreApplication::processEvents();
        return panel->findChild<QChartView*>(QStringLiteral("chartView"));
    }

    QStringList listedNames()
    {
        QStringList names;
        for (int row = 0; row < page->candidateList()->rowCount(); ++row)
            names << page->candidateList()->item(row, 0)->text();
        return names;
    }

    void TearDown() override
    {
        // The page is destroyed before the base fixture's teardown runs.
        page.reset();
        ShellFixture::TearDown();
    }

    std::unique_ptr<StatisticsPage> page;
    std::vector<int> ids;
};

// People are counted whole: a count axis never reads 0, 0, 1, 1, 2, however few there are,
// and its top stays above the highest bar.
TEST(StatisticsChart, CountAxesTickAtWholeNumbersOnly)
{
    // Maxima from 0 to 4321 cover an empty chart, tiny counts where an automatic axis would tick
    // at fractions, and large counts whose ticks must still fall on integers.
    for (const int highest : {0, 1, 2, 3, 4, 5, 7, 9, 13, 37, 250, 4321}) {
        SCOPED_TRACE(highest);
        statistics::Chart figures;
        figures.title = QStringLiteral("按性别");
        // The men's slice carries the whole share (1.0) and the women's slice has none, so the
        // highest bar is exactly the loop's value.
        figures.slices = {{QStringLiteral("男"), highest, 1.0, {}}, {QStringLiteral("女"), 0, 0.0, {}}};
        const std::unique_ptr<QChart> chart(statistics::makeChart(figures));
        const QList<QAbstractAxis*> axes = chart->axes(Qt::Vertical);
        ASSERT_EQ(axes.size(), 1);
        auto* counts = qobject_cast<QValueAxis*>(axes.first());
        ASSERT_NE(counts, nullptr);
        ASSERT_EQ(counts->tickType(), QValueAxis::TicksFixed);
        ASSERT_GE(counts->tickCount(), 2);
        EXPECT_EQ(counts->min(), 0.0);
        // Strictly greater, so even a highest count of 0 gets an axis that rises above zero.
        EXPECT_GT(counts->max(), highest);
        EXPECT_LE(counts->tickCount(), 11) << "a readable number of ticks";
        // With fixed ticks, the step is the range over the gaps: min 0, max 5 and 6 ticks give a
        // step of 1. Every tick min + n·step must then be a whole number.
        const double step = (counts->max() - counts->min()) / (counts->tickCount() - 1);
        EXPECT_GE(step, 1.0);
        for (int tick = 0; tick < counts->tickCount(); ++tick) {
            const double value = counts->min() + tick * step;
            EXPECT_DOUBLE_EQ(value, std::round(value)) << "tick " << tick << " of " << counts->tickCount();
        }
    }
}

TEST_F(StatisticsPageTest, HeadlineAndTablesShowTheYearsLiveCandidatesAndFollowTheDivisionFilter)
{
    insertAll();
    openPage();
    auto* headline = child<QLabel>(*page, "headline");
    // Five are counted, because the deleted row and the 2009 row are excluded. The median of 50,
    // 51, 51, 60 and 76 is the middle value, 51, shown with one decimal.
    EXPECT_TRUE(headline->text().contains(QStringLiteral("有效候选人 5 人"))) << headline->text().toStdString();
    EXPECT_TRUE(headline->text().contains(QStringLiteral("年龄中位数 51.0 岁"))) << headline->text().toStdString();
    EXPECT_EQ(tableRows("ageBand"),
              QStringList({"≤50 1 20.0%", "51–55 2 40.0%", "56–60 1 20.0%", "61–65 0 0.0%", "66–70 0 0.0%",
                           "71–75 0 0.0%", ">75 1 20.0%"}));
    // Shares are taken over the five counted candidates: 2 of 5 gives 40.0% and 1 of 5 gives
    // 20.0%.
    EXPECT_EQ(tableRows("division"),
              QStringList({"信息与电子工程学部 2 40.0%", "机械与运载工程学部 2 40.0%", "医药卫生学部 1 20.0%"}));
    // No candidate has a committee group, so all five land in the ungrouped row. Both list buttons
    // count from that: five without a group, and none grouped but without votes.
    EXPECT_EQ(tableRows("group"), QStringList({"未分组 5 100.0%"}));
    auto* withoutGroup = child<QPushButton>(*page, "listWithoutGroup");
    EXPECT_EQ(withoutGroup->text(), QStringLiteral("列出未分组的候选人（5 人）"));
    EXPECT_EQ(child<QPushButton>(*page, "listWithoutVotes")->text(),
              QStringLiteral("列出已分组但未录入遴选得票数的候选人（0 人）"));
    // The button fills the candidate list with the five live candidates in insertion order.
    QTest::mouseClick(withoutGroup, Qt::LeftButton);
    EXPECT_EQ(listedNames(), QStringList({"甲", "乙", "丙", "丁", "戊"}));

    // The first division of the filter by keyboard: 机械与运载工程学部.
    auto* division = child<QComboBox>(*page, "divisionFilter");
    division->setFocus();
    // One Down press on the focused combo moves to the entry after the first. The headline and
    // tables recompute at once, and shares are now taken over two candidates: one at 50 or under
    // and one aged 51–55, each 50.0%.
    QTest::keyClick(division, Qt::Key_Down);
    EXPECT_TRUE(division->currentText().endsWith(QStringLiteral("机械与运载工程学部")))
        << division->currentText().toStdString();
    EXPECT_TRUE(headline->text().contains(QStringLiteral("有效候选人 2 人"))) << headline->text().toStdString();
    EXPECT_EQ(tableRows("ageBand"),
              QStringList({"≤50 1 50.0%", "51–55 1 50.0%", "56–60 0 0.0%", "61–65 0 0.0%", "66–70 0 0.0%",
                           "71–75 0 0.0%", ">75 0 0.0%"}));
}

// The small tables beside the charts and the committee's table show their numbers whole, also
// once the page takes a font larger than the one it was filled with (the main window's, or a
// larger one where the desktop is set so).
TEST_F(StatisticsPageTest, SmallTablesShowTheirCountsAndSharesWhole)
{
    insertAll();
    openPage();
    QFont larger = mainWindowFont();
    // Enlarged by a quarter with integer arithmetic, so 16 px becomes 20 px. This happens after
    // the tables were filled, so widths must follow the font change.
    larger.setPixelSize(larger.pixelSize() * 5 / 4);
    page->setFont(larger);
    QCoreApplication::processEvents();
    EXPECT_EQ(tableRows("group"), QStringList({"未分组 5 100.0%"}));
    // The candidate list is skipped. In every other table, each column from 1 on must be at least
    // as wide as both its widest cell and its header need.
    for (QTableWidget* table : page->findChildren<QTableWidget*>()) {
        if (table == page->candidateList())
            continue;
        SCOPED_TRACE(table->objectName().toStdString());
        for (int column = 1; column < table->columnCount(); ++column) {
            // Called through QAbstractItemView because QTableView declares its override of
            // sizeHintForColumn protected.
            const int needed = std::max(static_cast<QAbstractItemView*>(table)->sizeHintForColumn(column),
                                        table->horizontalHeader()->sectionSizeHint(column));
            EXPECT_GE(table->columnWidth(column), needed) << table->horizontalHeaderItem(column)->text().toStdString();
        }
    }
}

TEST_F(StatisticsPageTest, ClickingABarListsItsCandidatesAndADoubleClickOpensTheEditor)
{
    insertAll();
    // A main window must exist so the double-click at the end has a window in which to open the
    // editor page.
    MainWindow window;
    openPage();
    auto* panel = child<QWidget>(*page, "chart_ageBand");
    QChartView* view = chartInSight(panel);
    ASSERT_NE(view, nullptr);
    QChart* chart = view->chart();
    auto* series = static_cast<QBarSeries*>(chart->series().constFirst());
    // The middle of the bar "51–55" (index 1, two candidates).
    const QPointF inChart = chart->mapToPosition(QPointF(1, 1), series);
    const QPoint point = view->mapFromScene(chart->mapToScene(inChart));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(listedNames(), QStringList({"乙", "丙"}));

    // A row of the small table lists the same way: ">75".
    auto* table = child<QTableWidget>(*panel, "chartTable");
    // Row 6 is the last band, >75, whose only member is 戊.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(6, 0)).center());
    EXPECT_EQ(listedNames(), QStringList({"戊"}));

    // The slice of the men in the pie (clockwise from twelve o'clock, before the one woman).
    QChartView* pieView = chartInSight(child<QWidget>(*page, "chart_sex"));
    ASSERT_NE(pieView, nullptr);
    auto* pie = static_cast<QPieSeries*>(pieView->chart()->series().constFirst());
    ASSERT_EQ(pie->count(), 2);
    const QPieSlice* men = pie->slices().at(0);
    const QRectF area = pieView->chart()->plotArea();
    // Pie angles are degrees measured clockwise from twelve o'clock. The men hold 4 of 5, so their
    // slice spans 288° and its middle is at 144°.
    const double angle = qDegreesToRadians(men->startAngle() + men->angleSpan() / 2);
    // pieSize is the pie's diameter as a fraction of the smaller plot side. Dividing by 4 instead
    // of 2 therefore lands halfway out along the radius.
    const double radius = std::min(area.width(), area.height()) * pie->pieSize() / 4;
    // The sine gives x and minus the cosine gives y, because scene y grows downward.
    const QPointF onSlice = area.center() + QPointF(radius * std::sin(angle), -radius * std::cos(angle));
    QTest::mouseClick(pieView->viewport(), Qt::LeftButton, {},
                      pieView->mapFromScene(pieView->chart()->mapToScene(onSlice)));
    // The four men in insertion order; 戊 is the only woman.
    EXPECT_EQ(listedNames(), QStringList({"甲", "乙", "丙", "丁"}));

    // Back to the one candidate over 75 for the editor.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(6, 0)).center());
    QTableWidget* list = page->candidateList();
    // A double-click is a click and then the second press.
    const QPoint first = list->visualItemRect(list->item(0, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
    ASSERT_NE(window.currentPage(), nullptr);
    // The double-click switches the window to the editor page, opened with the listed candidate's
    // id, ids[4].
    EXPECT_EQ(window.currentPage()->pageArgument(), ids[4]);
}

TEST_F(StatisticsPageTest, ExportWritesAPdfOfThePageAndAWorkbookOfItsTables)
{
    qputenv("QVR_OFFICE_HEADLESS", "1"); // the workbook is written by a LibreOffice nobody sees
    insertAll();
    openPage();
    const QString path = folder.path(QStringLiteral("统计.pdf"));
    QString openedIn;
    QString suggested;
    // The hook replaces the file dialog. It records the folder and suggested name the dialog would
    // show, and returns the PDF path only for a save dialog.
    widgets::setFileDialogHook([&](const QString&, bool saving) {
        openedIn = widgets::fileDialogFolder();
        suggested = widgets::fileDialogSuggestedName();
        return saving ? path : QString();
    });
    QTest::mouseClick(child<QPushButton>(*page, "exportButton"), Qt::LeftButton);
    // Cleared right after the click, so no later dialog is answered by a lambda that holds
    // references to this test's locals.
    widgets::setFileDialogHook({});
    EXPECT_EQ(openedIn, widgets::personalStartFolder()) << "not the working directory";
    EXPECT_TRUE(suggested.startsWith(QStringLiteral("候选人统计"))) << suggested.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only the header is checked: a PDF file starts with %PDF.
    EXPECT_TRUE(file.read(4) == "%PDF");
    // The workbook goes beside the PDF under the same base name with .xls, and the single message
    // names both files.
    const QString workbook = folder.path(QStringLiteral("统计.xls"));
    EXPECT_EQ(messages, QStringList{QStringLiteral("已导出到 %1 和 %2").arg(path, workbook)});
    office::Workbook tables = office::Workbook::open(workbook);
    // Sheets, rows and columns count from 1. Sheet 1 holds 候选人 at row 3, column 1, and sheet 2
    // holds the 人数 header at row 2, column 2.
    EXPECT_EQ(tables.sheetName(1), QStringLiteral("概况"));
    EXPECT_EQ(tables.cell(1, 3, 1), QVariant(QStringLiteral("候选人")));
    ASSERT_GT(tables.sheetCount(), 1);
    EXPECT_EQ(tables.cell(2, 2, 2), QVariant(QStringLiteral("人数")));

    // The sheets read like the page's tables: shares as percentages, columns as wide as what
    // they hold. The division sheet: 信息与电子工程学部 2 of 5.
    int divisions = 0;
    // The last sheet whose name contains 学部 is taken as the division sheet.
    for (int sheet = 1; sheet <= tables.sheetCount(); ++sheet)
        if (tables.sheetName(sheet).contains(QStringLiteral("学部")))
            divisions = sheet;
    ASSERT_GT(divisions, 0);
    EXPECT_EQ(tables.cell(divisions, 3, 1), QVariant(QStringLiteral("信息与电子工程学部")));
    // cellText is compared with the text as shown, so the share must come out formatted as a
    // percentage: 2 of 5 gives 40.0%.
    EXPECT_EQ(tables.cellText(divisions, 3, 3), QStringLiteral("40.0%"));
    const int labelWidth = tables.columnWidth(divisions, 1);
    tables.fitColumnWidths(divisions, 1, 1, 0); // what the name needs, nothing more
    // The width is read before fitting. Refitting column 1 to exactly what it needs must not make
    // it wider, so the exported width already holds the whole name.
    EXPECT_GE(labelWidth, tables.columnWidth(divisions, 1)) << "the label column shows the whole name";
}

} // namespace
