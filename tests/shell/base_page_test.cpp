/*
 * Tests BasePage's static helpers that fill a combo box from queries, each with an optional first
 * default item, and the button sizing its setUp() applies.
 */
#include "data/engine/query.h"
#include "shell/base_page.h"
#include "support/shell_fixture.h"
#include "widgets/action.h"

#include <QComboBox>

using namespace qvr;
using namespace qvr::testing;

TEST_F(ShellFixture, FillComboBoxCarriesRowIdsAndAnOptionalDefault)
{
    QComboBox items;
    data::Query empty(dataModule->connection());
    empty.setSql(QStringLiteral("SELECT ID, 名称 FROM 字典民族 WHERE ID < 0"));
    empty.open();
    // An empty query with no default caption leaves the box empty.
    BasePage::fillComboBox(&items, empty, QStringLiteral("ID"), QStringLiteral("名称"), QString());
    EXPECT_EQ(items.count(), 0);
    // A default caption adds one item whose data is 0, even when the query has no rows.
    BasePage::fillComboBox(&items, empty, QStringLiteral("ID"), QStringLiteral("名称"), QStringLiteral("全部"));
    ASSERT_EQ(items.count(), 1);
    EXPECT_EQ(items.itemData(0).toInt(), 0);

    BasePage::fillEthnicGroups(&items, QStringLiteral("全部"));
    // 57 is the default item plus the 56 rows of the delivered dictionary.
    EXPECT_EQ(items.count(), 57);
    EXPECT_EQ(items.itemText(1), QStringLiteral("01-汉族"));
    EXPECT_EQ(items.itemData(1).toInt(), 1); // 汉族's ID in the delivered dictionary

    const int year = dataModule->setting(QStringLiteral("提名年份")).toInt();
    // Divisions come from the year in the settings; the first item's text starts with "1 - ".
    BasePage::fillDivisionGroups(&items, year, 1, QString());
    ASSERT_GT(items.count(), 0);
    EXPECT_TRUE(items.itemText(0).startsWith(QStringLiteral("1 - ")));
    BasePage::fillComboBox(&items, QStringLiteral("SELECT ID, 名称 AS Name FROM 字典省市地区 WHERE 属地ID=0"),
                           QString());
    // No row of the delivered table matches that condition, and there is no default, so nothing is
    // added.
    EXPECT_EQ(items.count(), 0);
    BasePage::fillYears(&items, QString());
    // Each year item carries the year as its data, and its text is that number.
    EXPECT_EQ(items.itemText(0), QString::number(items.itemData(0).toInt()));
}

TEST_F(ShellFixture, ButtonsAreSizedToTheirCaptionUnlessTagged)
{
    BasePage page;
    widgets::Action save(QStringLiteral("保存"), 0, &page);
    auto* sized = new widgets::ActionButton(&save, &page);
    auto* fixed = new widgets::ActionButton(&save, &page);
    // The keepsOwnSize property exempts a button from the sizing setUp() applies.
    fixed->setProperty("keepsOwnSize", true);
    fixed->setFixedSize(200, 50);
    // Sizing happens here, after both buttons exist.
    page.setUp();
    // Two full-width characters of the 16-pixel font with 20 pixels on either side; a line of
    // that font (16 pixels and its leading) with 8 above and below.
    EXPECT_EQ(sized->width(), 72);
    EXPECT_GE(sized->height(), 32);
    EXPECT_LE(sized->height(), 40);
    EXPECT_EQ(fixed->size(), QSize(200, 50));
}
