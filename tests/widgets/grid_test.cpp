/*
 * Exercises DBGrid on screen over a people query whose 学部 column is a lookup field turning 学部ID
 * into a division name, where two divisions share one name. The fixture counts each
 * currentRowEntered signal, records message-box texts through the hook, and installs a Qt message
 * handler that keeps warnings mentioning closeEditor. Tests move the highlight with keys and
 * clicks, type into cell editors, and drag and click header titles. They then check the highlight,
 * the current record, the handler count, stored values, and column widths against grids built
 * afresh.
 */
#include "data/engine/connection.h"
#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "support/test_databases.h"
#include "widgets/db_grid.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

// Qt's complaint when a cell editor is closed after the view already let it go.
QStringList g_editorWarnings;

// Only messages mentioning closeEditor are kept. Every other Qt message is dropped while this
// handler is installed, not passed on.
void collectEditorWarnings(QtMsgType, const QMessageLogContext&, const QString& message)
{
    if (message.contains(QLatin1String("closeEditor")))
        g_editorWarnings << message;
}

// Four people over two divisions of one name (信息, IDs 2 and 3), in a grid on screen.
class GridTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // The people take IDs 1 to 4 in insert order. Li Ming and Zhou Jie are in division 1, Wang
        // Fang in 3 and Zhao Lei in 2, and divisions 2 and 3 are both named 信息. Zhao Lei's 职务 is
        // NULL. 职务 is TEXT(3) and 姓名 TEXT(10).
        db = makeDatabase(
            folder,
            QStringLiteral(
                "CREATE TABLE 学部 (ID INTEGER PRIMARY KEY, 名称 TEXT(20));"
                "INSERT INTO 学部 VALUES (1, '机械'), (2, '信息'), (3, '信息');"
                "CREATE TABLE 人员 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 TEXT(10), 职务 TEXT(3), 学部ID INTEGER);"
                "INSERT INTO 人员 (姓名, 职务, 学部ID) VALUES ('Li Ming', '委员', 1), ('Wang Fang', '主任', 3),"
                " ('Zhao Lei', NULL, 2), ('Zhou Jie', '委员', 1);"));
        divisions.setConnection(db.get());
        divisions.setSql(QStringLiteral("SELECT * FROM 学部 ORDER BY ID"));
        // The division list is opened first, so it holds its rows when the people query with the
        // lookup opens.
        divisions.open();
        people.setConnection(db.get());
        people.setSql(QStringLiteral("SELECT * FROM 人员 ORDER BY ID"));
        // The lookup field 学部 shows the 名称 of the division whose ID equals the row's 学部ID. It is
        // added before open, with 20 as its size.
        people.addLookupField(QStringLiteral("学部"),
                              {QStringLiteral("学部ID"), &divisions, QStringLiteral("ID"), QStringLiteral("名称")}, 20);
        people.open();
        source.setDataSet(&people);
        setMessageHook([this](const QString& text, MessageIcon, MessageButtons) {
            messages << text;
            return MessageResult::Ok;
        });
        grid.resize(500, 300);
        grid.setDataSource(&source);
        grid.setColumns({{QStringLiteral("姓名"), QStringLiteral("姓名"), 120},
                         {QStringLiteral("职务"), QStringLiteral("职务"), 80},
                         {QStringLiteral("学部"), QStringLiteral("学部"), 100}});
        // Each currentRowEntered counts as one run of a page's row handler.
        QObject::connect(&grid, &qvr::widgets::DBGrid::currentRowEntered, [this](int, int) { ++handlerRuns; });
        grid.show();
        // A fatal failure here makes gtest skip the test body.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        g_editorWarnings.clear();
        // Installed last, so warnings raised while the grid is built are not counted. The previous
        // handler is kept for TearDown to restore.
        previousHandler = qInstallMessageHandler(collectEditorWarnings);
    }
    void TearDown() override
    {
        qInstallMessageHandler(previousHandler);
        setMessageHook({});
    }

    // The centre of the cell's rectangle in viewport coordinates, which is where mouse clicks must
    // be sent.
    QPoint cell(int row, int column) const { return grid.visualRect(grid.model()->index(row, column)).center(); }
    void clickCell(int row, int column) { QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell(row, column)); }
    int highlightedRow() const
    {
        const QModelIndexList rows = grid.selectionModel()->selectedRows();
        // -2 stands for no selected row or several, so it can match neither a real row nor the -1
        // of an invalid index.
        return rows.size() == 1 ? rows.first().row() : -2;
    }
    QVariant stored(const char* column, int id)
    {
        // The column name is spliced into the SQL text, while the ID is bound as the named
        // parameter :id.
        return db->scalar(QStringLiteral("SELECT %1 FROM 人员 WHERE ID = :id").arg(QString::fromUtf8(column)),
                          {{QStringLiteral("id"), id}});
    }
    // The cell editor the grid opened, which has the focus; a click on the current cell
    // opens it after the double-click interval.
    QWidget* cellEditor() const
    {
        auto open = [this]() -> QWidget* {
            QWidget* focus = QApplication::focusWidget();
            // The editor is the focus widget when it lies inside the grid and is not the grid
            // itself.
            return focus && focus != &grid && grid.isAncestorOf(focus) ? focus : nullptr;
        };
        // Polls in 50 ms steps for up to two seconds. A null result means no editor opened.
        for (int waited = 0; !open() && waited < 2000; waited += 50)
            QTest::qWait(50);
        return open();
    }

    TempFolder folder;
    std::unique_ptr<Connection> db;
    Query divisions;
    Query people;
    DataSource source;
    DBGrid grid;
    QStringList messages;
    int handlerRuns = 0;
    QtMessageHandler previousHandler = nullptr;
};

struct GridMove {
    const char* what;
    std::function<void(GridTest&, DBGrid&)> act;
    // The row the current index, the highlight and the record must all be on after the move.
    int row;
    int handlerRuns; // the page's row handler runs once for each move and each click
};

} // namespace

TEST_F(GridTest, TheRecordFollowsTheHighlightWhateverMovesIt)
{
    auto keys = [](std::initializer_list<Qt::Key> list) {
        // Builds a move that clicks each key in order on the grid.
        return [pressed = std::vector<Qt::Key>(list)](GridTest&, DBGrid& g) {
            for (Qt::Key key : pressed)
                QTest::keyClick(&g, key);
        };
    };
    // Type-ahead Zh reaches Zhao Lei, the first name starting so, and Page Down reaches the last
    // of the four rows. handlerRuns counts one per key or click, so Down Down Up gives 3 though it
    // ends one row down.
    const GridMove moves[] = {
        {"Down", keys({Qt::Key_Down}), 1, 1},
        {"Down Down Up", keys({Qt::Key_Down, Qt::Key_Down, Qt::Key_Up}), 1, 3},
        {"End", keys({Qt::Key_End}), 3, 1},
        {"End Home", keys({Qt::Key_End, Qt::Key_Home}), 0, 2},
        {"Page Down", keys({Qt::Key_PageDown}), 3, 1},
        {"type-ahead", [](GridTest&, DBGrid& g) { QTest::keyClicks(&g, "Zh"); }, 2, 1},
        {"click on another row", [](GridTest& t, DBGrid&) { t.clickCell(2, 1); }, 2, 1},
        {"click on the current row", [](GridTest& t, DBGrid&) { t.clickCell(0, 1); }, 0, 1},
    };
    for (const GridMove& move : moves) {
        SCOPED_TRACE(move.what);
        people.first();
        // The record and the highlight are put on row 0 before each move. The count is reset
        // afterwards, so this reset is never counted.
        grid.setCurrentIndex(grid.model()->index(0, 0));
        handlerRuns = 0;
        move.act(*this, grid);
        EXPECT_EQ(grid.currentIndex().row(), move.row);
        EXPECT_EQ(highlightedRow(), move.row);
        EXPECT_EQ(people.currentRow(), move.row) << "the record stayed where it was";
        EXPECT_EQ(handlerRuns, move.handlerRuns);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GridTest, AMoveRefusedByTheRowBeingLeftPutsTheHighlightBackOnTheRecord)
{
    // With 姓名 required and then cleared, the row cannot be posted, so every move away from it is
    // refused.
    people.field(QStringLiteral("姓名")).required = true;
    const GridMove moves[] = {
        {"Down", [](GridTest&, DBGrid& g) { QTest::keyClick(&g, Qt::Key_Down); }, 0, 0},
        {"End", [](GridTest&, DBGrid& g) { QTest::keyClick(&g, Qt::Key_End); }, 0, 0},
        {"click", [](GridTest& t, DBGrid&) { t.clickCell(2, 0); }, 0, 0},
    };
    for (const GridMove& move : moves) {
        SCOPED_TRACE(move.what);
        people.first();
        people.edit();
        people.field(QStringLiteral("姓名")).clear(); // cannot be posted
        messages.clear();
        handlerRuns = 0;
        move.act(*this, grid);
        // Each refused move shows one message and keeps the dataset in Edit on row 0. It puts the
        // grid's current index and highlight back on row 0 and never runs the row handler.
        EXPECT_EQ(messages.size(), 1) << "told once why the row cannot be left";
        EXPECT_EQ(people.state(), DataSetState::Edit);
        EXPECT_EQ(people.currentRow(), 0);
        EXPECT_EQ(grid.currentIndex().row(), move.row);
        EXPECT_EQ(highlightedRow(), move.row);
        EXPECT_EQ(handlerRuns, move.handlerRuns);
        // revert drops the cleared name before the next move.
        people.revert();
    }
}

TEST_F(GridTest, LeavingACellWithoutAChangeLeavesTheRowAlone)
{
    grid.setGridEditable(true);
    struct Case {
        const char* what;
        int row;
        int column;
    } cases[] = {
        {"text", 0, 0},
        {"empty text", 2, 1},
        {"lookup, the second of two divisions of one name", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clickCell(c.row, c.column);
        QWidget* editor = cellEditor();
        ASSERT_NE(editor, nullptr) << "the click opened no editor";
        if (auto* box = qobject_cast<QComboBox*>(editor)) {
            // The box must hold key 3, the row's own key. Choosing by name could land on 2 and
            // write it on leaving.
            EXPECT_EQ(box->currentData(), QVariant(3)) << "the editor shows the first of the two";
        }
        // Tab leaves the cell unchanged, so neither the state nor the modified flag may move.
        QTest::keyClick(editor, Qt::Key_Tab);
        EXPECT_EQ(people.state(), DataSetState::Browse);
        EXPECT_FALSE(people.modified());
        // Leave the row: nothing was written.
        people.finishEditing();
        // After the edit is finished, the stored key, the name and the NULL must all be as loaded.
        EXPECT_EQ(stored("学部ID", 2).toInt(), 3);
        EXPECT_EQ(stored("姓名", 1).toString(), QStringLiteral("Li Ming"));
        EXPECT_TRUE(stored("职务", 3).isNull());
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GridTest, ACellTakesAtMostItsColumnSize)
{
    grid.setGridEditable(true);
    struct Case {
        const char* what;
        int column;
        const char* field;
        std::function<void(QWidget*)> enter;
        QString kept;
    } cases[] = {
        {"typed into TEXT(3)", 1, "职务", [](QWidget* e) { QTest::keyClicks(e, "abcdef"); }, QStringLiteral("abc")},
        {"pasted into TEXT(3)", 1, "职务",
         [](QWidget* e) {
             QApplication::clipboard()->setText(QStringLiteral("遴选委员会主任"));
             QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
         },
         QStringLiteral("遴选委")},
        {"typed into TEXT(10)", 0, "姓名", [](QWidget* e) { QTest::keyClicks(e, "Ouyang Xiaoming"); },
         QStringLiteral("Ouyang Xia")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Row index 3 is Zhou Jie, ID 4, whose stored value is checked.
        clickCell(3, c.column);
        QWidget* editor = cellEditor();
        ASSERT_NE(editor, nullptr);
        // Ctrl+A selects the cell's current text, so what is entered replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        c.enter(editor);
        QTest::keyClick(editor, Qt::Key_Up); // leaving the row posts it
        EXPECT_EQ(people.state(), DataSetState::Browse);
        EXPECT_EQ(stored(c.field, 4).toString(), c.kept);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GridTest, TypingIntoCellsAndMovingOnRaisesNoEditorWarnings)
{
    grid.setGridEditable(true);
    const struct {
        const char* what;
        std::function<void(GridTest&, QWidget*)> leave;
    } ways[] = {
        {"Down", [](GridTest&, QWidget* e) { QTest::keyClick(e, Qt::Key_Down); }},
        {"Tab", [](GridTest&, QWidget* e) { QTest::keyClick(e, Qt::Key_Tab); }},
        {"Enter", [](GridTest&, QWidget* e) { QTest::keyClick(e, Qt::Key_Return); }},
        {"click on another row", [](GridTest& t, QWidget*) { t.clickCell(3, 1); }},
    };
    // Each way types a different name, Name 1 and on, so a stored match proves that this way's
    // text landed.
    int id = 1;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.what);
        people.first();
        // Each way starts with the record and the current cell on row 0, so the click on the name
        // cell opens the editor of the record being edited.
        grid.setCurrentIndex(grid.model()->index(0, 1));
        clickCell(0, 0);
        QWidget* editor = cellEditor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        const QString name = QStringLiteral("Name %1").arg(id++);
        QTest::keyClicks(editor, name.toLatin1().constData());
        way.leave(*this, editor);
        QCoreApplication::processEvents(); // Enter closes the editor through the event queue
        people.finishEditing();
        EXPECT_EQ(stored("姓名", 1).toString(), name) << "the text went into the row it was typed in";
        // Wang Fang, the row Down moves onto, must keep her name, so the text cannot have followed
        // the move.
        EXPECT_EQ(stored("姓名", 2).toString(), QStringLiteral("Wang Fang"));
        EXPECT_TRUE(g_editorWarnings.isEmpty()) << g_editorWarnings.join(QLatin1Char('\n')).toStdString();
        g_editorWarnings.clear();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GridTest, AColumnWithoutAWidthFitsItsTitleAndContents)
{
    // columnsInCharacters gives 学部 ten characters and leaves the other two at 0, meaning they fit
    // their title and contents.
    grid.setColumns(columnsInCharacters({{"学部", 10}, {"职务", 0}, {"姓名", 0}}));
    // A page's columns are set before the page takes the main window's larger font.
    for (const int pixels : {0, 24}) {
        // A value of 0 keeps the default font, and 24 enlarges it after the columns are set.
        SCOPED_TRACE(pixels);
        if (pixels > 0) {
            QFont larger = grid.font();
            larger.setPixelSize(pixels);
            grid.setFont(larger);
        }
        for (int column : {1, 2}) {
            SCOPED_TRACE(column);
            // A fitted width covers the title's size hint and is strictly wider than each value's
            // text.
            EXPECT_GE(grid.columnWidth(column), grid.horizontalHeader()->sectionSizeHint(column)) << "the title is cut";
            for (int row = 0; row < grid.model()->rowCount(); ++row) {
                const QString text = grid.model()->index(row, column).data().toString();
                EXPECT_GT(grid.columnWidth(column), grid.fontMetrics().horizontalAdvance(text))
                    << "cut: " << text.toStdString();
            }
        }
        // A width given in characters is measured in the grid's current font.
        EXPECT_EQ(grid.columnWidth(0), characterWidth(grid, 10)) << "ten characters of the grid's own font";
    }
}

TEST_F(GridTest, FittedColumnsAreMeasuredAgainForEveryChangeOfWhatTheyShow)
{
    const std::vector<GridColumn> columns = columnsInCharacters({{"姓名", 0}, {"职务", 0}, {"学部", 0}});
    grid.setColumns(columns);
    // A grid made after the change measures it afresh: the one that lived through it must agree.
    const auto expectFreshWidths = [&] {
        DBGrid fresh;
        fresh.setFont(grid.font());
        // The fresh grid copies the font, the size and sortability, so only the history of changes
        // differs between the two.
        fresh.resize(grid.size());
        fresh.setSortable(grid.sortable());
        fresh.setDataSource(&source);
        fresh.setColumns(columns);
        fresh.show();
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(grid.columnWidth(column), fresh.columnWidth(column)) << "column " << column;
    };
    const auto setName = [&](const char* name) {
        people.edit();
        people.field(QStringLiteral("姓名")).setValue(QString::fromUtf8(name));
    };
    // Recorded before any step, for the final check.
    const int narrowName = grid.columnWidth(0);
    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"a longer name in the row being edited", [&] { setName("WWWWWWWWWW"); }},
        {"the row posted", [&] { people.submit(); }},
        {"the name short again", [&] { setName("Li"); }},
        {"a key whose looked-up name is longer", [&] { people.field(QStringLiteral("学部ID")).setValue(99); }},
        {"the edit dropped", [&] { people.revert(); }},
        {"a row appended",
         [&] {
             people.append();
             people.field(QStringLiteral("姓名")).setValue(QStringLiteral("MMMMMMMMMM"));
             // The appended ten-M row is posted here and removed by the next step.
             people.submit();
         }},
        {"the row removed", [&] { people.removeCurrentRow(); }},
        {"ordered by a title, its indicator shown",
         [&] {
             grid.setSortable(true);
             grid.orderByColumn(1, Qt::DescendingOrder);
         }},
        {"a larger font",
         [&] {
             QFont larger = grid.font();
             larger.setPixelSize(22);
             grid.setFont(larger);
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        expectFreshWidths();
    }
    // After the revert, the first row still holds the posted ten-W name, so column 0 ends wider
    // than at the start.
    EXPECT_GT(grid.columnWidth(0), narrowName) << "the long name posted widens its column";
}

TEST_F(GridTest, AWidthTheUserDragsOutlivesRefreshAndReopen)
{
    QHeaderView* header = grid.horizontalHeader();
    // The last pixel of section 0, where a press on the header starts a resize.
    const int edge = header->sectionViewportPosition(0) + header->sectionSize(0) - 1;
    const int y = header->height() / 2;
    auto send = [&](QEvent::Type type, int x, Qt::MouseButtons buttons) {
        // Move events carry no button of their own but report the left button as held, as a real
        // drag does.
        QMouseEvent event(type, QPointF(x, y), header->viewport()->mapToGlobal(QPointF(x, y)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    };
    send(QEvent::MouseButtonPress, edge, Qt::LeftButton);
    send(QEvent::MouseMove, edge + 20, Qt::LeftButton);
    send(QEvent::MouseMove, edge + 45, Qt::LeftButton);
    // The column, set at 120, is dragged 45 pixels past its edge, hence the check against 150.
    send(QEvent::MouseButtonRelease, edge + 45, Qt::NoButton);
    const int dragged = grid.columnWidth(0);
    ASSERT_GT(dragged, 150) << "the drag did not resize the column";

    const struct {
        const char* what;
        std::function<void()> act;
    } steps[] = {
        {"refresh", [&] { people.refresh(); }},
        {"reopen",
         [&] {
             people.close();
             people.open();
         }},
        {"new columns of the same fields",
         [&] {
             grid.setColumns({{QStringLiteral("姓名"), QStringLiteral("姓名"), 120},
                              {QStringLiteral("职务"), QStringLiteral("职务"), 80},
                              {QStringLiteral("ID"), QStringLiteral("ID"), 60}});
         }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_EQ(grid.columnWidth(0), dragged);
        // Column 1 was never dragged and keeps its given 80. Column 0 keeps the dragged width
        // across refresh, reopen and new columns that start with the same field.
        EXPECT_EQ(grid.columnWidth(1), 80);
    }
}

TEST_F(GridTest, ASortableGridOrdersByTheClickedTitleAndKeepsTheRecordsChosen)
{
    auto names = [this] {
        QStringList shown;
        for (int row = 0; row < grid.model()->rowCount(); ++row)
            shown << grid.model()->index(row, 0).data().toString();
        return shown;
    };
    // Clicks the middle of the given header section.
    auto clickTitle = [this](int column) {
        QHeaderView* header = grid.horizontalHeader();
        QTest::mouseClick(
            header->viewport(), Qt::LeftButton, {},
            QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
    };
    const QStringList loaded{QStringLiteral("Li Ming"), QStringLiteral("Wang Fang"), QStringLiteral("Zhao Lei"),
                             QStringLiteral("Zhou Jie")};
    clickTitle(2);
    // Before setSortable, a title click must leave the load order as it was.
    EXPECT_EQ(names(), loaded) << "a grid sorts only when asked to";

    grid.setSortable(true);
    // Makes Wang Fang, row 1, the current record.
    clickCell(1, 0);
    // 学部 is looked up: 机械 (ji) before 信息 (xin); rows of one division keep their order.
    const struct {
        QStringList names;
        Qt::SortOrder order;
    } clicks[] = {
        {{QStringLiteral("Li Ming"), QStringLiteral("Zhou Jie"), QStringLiteral("Wang Fang"),
          QStringLiteral("Zhao Lei")},
         Qt::AscendingOrder},
        {{QStringLiteral("Wang Fang"), QStringLiteral("Zhao Lei"), QStringLiteral("Li Ming"),
          QStringLiteral("Zhou Jie")},
         Qt::DescendingOrder},
    };
    for (const auto& c : clicks) {
        clickTitle(2);
        EXPECT_EQ(names(), c.names);
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorSection(), 2);
        EXPECT_EQ(grid.horizontalHeader()->sortIndicatorOrder(), c.order);
        EXPECT_EQ(people.field(QStringLiteral("姓名")).asString(), QStringLiteral("Wang Fang")) << "the record stays";
        // The highlight follows Wang Fang to her new row: 2 after the ascending click, 0 after the
        // descending one.
        EXPECT_EQ(highlightedRow(), int(c.names.indexOf(QStringLiteral("Wang Fang"))));
    }

    // Records chosen in a multiple selection stay chosen where they move, while they are shown.
    grid.setMultiSelect(true);
    // After the descending sort, row 3 is Zhou Jie and row 0 is Wang Fang. They are the two chosen
    // here, with a click and a Ctrl-click.
    clickCell(3, 0);
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::ControlModifier, cell(0, 0));
    auto chosen = [&] {
        QStringList list;
        // selectedRowNumbers gives row numbers, which names maps back to the shown names.
        for (int row : grid.selectedRowNumbers())
            list << names()[row];
        return list;
    };
    ASSERT_EQ(chosen(), (QStringList{QStringLiteral("Wang Fang"), QStringLiteral("Zhou Jie")}));
    clickTitle(0);
    // Sorting by name moves the two chosen records to other rows, and they stay chosen.
    EXPECT_EQ(chosen(), (QStringList{QStringLiteral("Wang Fang"), QStringLiteral("Zhou Jie")}));
    grid.setRowTest(
        [](const DataSet::RowValues& valueOf) { return valueOf(QStringLiteral("姓名")).toString().startsWith(u'Z'); });
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Zhao Lei"), QStringLiteral("Zhou Jie")}));
    EXPECT_EQ(chosen(), QStringList{QStringLiteral("Zhou Jie")});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(GridTest, AGivenWidthIsTheLeastAColumnGetsAndDatesReadAsTheDateEditorsWriteThem)
{
    // Returns the first text of the column that is not strictly narrower than the column, or an
    // empty string when every text fits.
    const auto shownWhole = [this](int column) {
        for (int row = 0; row < grid.model()->rowCount(); ++row) {
            const QString text = grid.model()->index(row, column).data().toString();
            if (grid.columnWidth(column) <= grid.fontMetrics().horizontalAdvance(text))
                return text;
        }
        return QString();
    };
    grid.setColumns({{QStringLiteral("姓名"), QStringLiteral("姓名"), 20},
                     {QStringLiteral("职务"), QStringLiteral("职务"), 150},
                     {QStringLiteral("学部"), QStringLiteral("学部"), 100}});
    // 20 pixels are too few for the names, so the column is widened past its given width to fit
    // its values and its title.
    EXPECT_EQ(shownWhole(0), QString()) << "a name is cut";
    EXPECT_GE(grid.columnWidth(0), grid.horizontalHeader()->sectionSizeHint(0));
    EXPECT_EQ(grid.columnWidth(1), 150) << "a width wider than the values is kept";

    // A value written later widens its column too.
    people.first();
    people.edit();
    // A ten-character name posted after the columns were set must widen the column again.
    people.field(QStringLiteral("姓名")).setValue(QStringLiteral("Wangfangfa"));
    people.submit();
    EXPECT_EQ(shownWhole(0), QString()) << "a name is cut";

    db->executeScript(QStringLiteral("CREATE TABLE 日程 (ID INTEGER PRIMARY KEY, 日期 DATETIME, 时刻 DATETIME);"
                                     "INSERT INTO 日程 VALUES (1, '1962-03-15 00:00:00', '2026-12-18 09:05:00');"));
    Query days;
    days.setConnection(db.get());
    days.setSql(QStringLiteral("SELECT * FROM 日程"));
    days.open();
    DataSource daysSource;
    daysSource.setDataSet(&days);
    DBGrid dates;
    dates.setDataSource(&daysSource);
    dates.setColumns(
        {{QStringLiteral("日期"), QStringLiteral("日期"), 0}, {QStringLiteral("时刻"), QStringLiteral("时刻"), 0}});
    // A date with a zero time is shown as year/month/day with slashes. A date with a time adds
    // hours and minutes and drops the seconds.
    EXPECT_EQ(dates.model()->index(0, 0).data().toString(), QStringLiteral("1962/03/15"));
    EXPECT_EQ(dates.model()->index(0, 1).data().toString(), QStringLiteral("2026/12/18 09:05"));
    // The edit role keeps the dashed form, the one the date editors read.
    EXPECT_EQ(dates.model()->index(0, 0).data(Qt::EditRole).toString(), QStringLiteral("1962-03-15"))
        << "a cell being edited keeps the stored form";
}
