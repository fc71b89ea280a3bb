/*
 * Tests the month picker used as the drop-down content of a data-bound popup editor. Each test
 * opens a one-row query, binds the editor to that row's 结束年月 field and gives the editor the
 * picker's content widget. Choosing a month or the until-now button while the drop-down is open
 * writes text into the dataset's field and switches it to Edit without posting, so the table
 * itself is unchanged. The spinner's year range is checked, as is a button clicked while the
 * picker is in no drop-down.
 */
#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "support/shell_fixture.h"
#include "widgets/month_popup.h"
#include "widgets/popup_editors.h"

#include <QDate>
#include <QPushButton>
#include <QSpinBox>

using namespace qvr;
using namespace qvr::testing;

namespace {

class MonthPopupTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        // 结束年月 is left out of the insert, so the first test can check that the stored column is
        // still null after a month has been chosen.
        dataModule->connection()->execute(
            QStringLiteral("INSERT INTO 候选人主要学历 (候选人ID, 序号, 开始年月) VALUES (1, 1, '1990.9')"));
        query.setConnection(dataModule->connection());
        query.setSql(QStringLiteral("SELECT * FROM 候选人主要学历"));
        query.open();
        source.setDataSet(&query);
        editor.setDataBinding(&source, QStringLiteral("结束年月"));
        // The editor shows the picker's content widget in its drop-down; the first test expects
        // that widget to be handed back to the picker each time the drop-down closes.
        editor.setContent(picker.content());
        editor.show();
    }
    // An ASSERT inside a void helper returns only from the helper, so if the drop-down fails to
    // open, the calling test keeps running and its later checks report the failure.
    void choose(QPushButton* button)
    {
        editor.showPopup();
        ASSERT_TRUE(editor.popupVisible());
        button->click();
        EXPECT_FALSE(editor.popupVisible());
    }

    MonthPopup picker;
    data::Query query;
    data::DataSource source;
    widgets::DBPopupEdit editor;
};

} // namespace

TEST_F(MonthPopupTest, AChosenMonthGoesIntoTheFieldAndLeavesTheRowUnposted)
{
    ASSERT_EQ(query.state(), data::DataSetState::Browse);
    picker.yearSpinner()->setValue(2003);
    choose(picker.monthButton(11));
    EXPECT_EQ(query.field(QStringLiteral("结束年月")).asString(), QStringLiteral("2003.11"));
    EXPECT_EQ(query.state(), data::DataSetState::Edit);
    EXPECT_TRUE(editor.editModified());
    EXPECT_EQ(editor.displayText(), QStringLiteral("2003.11"));
    // The query is left in Edit and never posted, so a direct SELECT still sees the inserted row
    // without the chosen month.
    EXPECT_TRUE(scalar(QStringLiteral("SELECT 结束年月 FROM 候选人主要学历")).isNull());

    choose(picker.untilNowButton());
    EXPECT_EQ(query.field(QStringLiteral("结束年月")).asString(), QStringLiteral("至今"));
    // The picker goes back to its owner after each drop-down.
    EXPECT_EQ(picker.content()->parentWidget(), &picker);
}

TEST_F(MonthPopupTest, YearsRunFrom1900ToThisYear)
{
    // The spinner starts at 2000, and values outside its range are clamped to the nearer bound:
    // 1850 becomes 1900, and five years ahead becomes the current year.
    EXPECT_EQ(picker.yearSpinner()->value(), 2000);
    picker.yearSpinner()->setValue(1850);
    EXPECT_EQ(picker.yearSpinner()->value(), 1900);
    picker.yearSpinner()->setValue(QDate::currentDate().year() + 5);
    EXPECT_EQ(picker.yearSpinner()->value(), QDate::currentDate().year());
}

TEST_F(MonthPopupTest, AButtonOutsideAnEditorsDropDownChangesNothing)
{
    picker.monthButton(1)->click(); // the picker is not in any drop-down
    EXPECT_EQ(query.state(), data::DataSetState::Browse);
    EXPECT_FALSE(editor.editModified());
}
