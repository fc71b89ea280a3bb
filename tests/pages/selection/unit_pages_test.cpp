/*
 * Checks two selection pages: the list of nominating units, counted from candidate rows, and the
 * unit contact form stored in 遴选单位信息. Candidates are inserted with only the unit columns set, and
 * the list page is read through its unitsQuery. The form is driven by typing plus Enter, then by
 * its save and cancel actions, whose enabled state follows unsaved edits.
 */
#include "pages/selection/nominating_unit_list_page.h"
#include "pages/selection/selection_unit_info_page.h"

#include "data/engine/query.h"
#include "selection_test_data.h"
#include "widgets/db_editors.h"

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

class UnitPagesTest : public SelectionFixture {
protected:
    // Inserts a bare candidate carrying only the three unit columns and the deleted flag, with no
    // companion row.
    void insertNominated(const QVariant& unit, const QVariant& head, const QVariant& reviewer,
                         const QString& deleted = QStringLiteral("否"))
    {
        execute(
            QStringLiteral("INSERT INTO 候选人 (姓名, 是否删除, 提名单位名称, 提名单位负责人, 提名单位材料审查负责人) "
                           "VALUES (:name, :deleted, :unit, :head, :reviewer)"),
            {{QStringLiteral("name"), QStringLiteral("候选人")},
             {QStringLiteral("deleted"), deleted},
             {QStringLiteral("unit"), unit},
             {QStringLiteral("head"), head},
             {QStringLiteral("reviewer"), reviewer}});
    }
    // Types into a box and presses Enter, which writes the text into the record.
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setText(text);
        emit edit->textEdited(text);
        emit edit->returnPressed();
    }
    // The contact row is read with no filter, so this relies on 遴选单位信息 holding a single row, which
    // the save test checks by count.
    QVariant contact(const char* column)
    {
        return scalar(QStringLiteral("SELECT %1 FROM 遴选单位信息").arg(QString::fromUtf8(column)));
    }
};

} // namespace

TEST_F(UnitPagesTest, UnitListCountsLiveCandidatesPerDistinctUnitTriple)
{
    const QString unit = QStringLiteral("甲大学"), other = QStringLiteral("乙研究所");
    const QString head = QStringLiteral("张校长"), deputyHead = QStringLiteral("李副校长"),
                  reviewer = QStringLiteral("王处长");
    // Two live rows share one triple and count 2, and the third row of that triple is excluded
    // because it is deleted. A different head or a different unit forms its own row. The all-null
    // triple and the triple of empty strings with a null reviewer merge into one row counted 2.
    insertNominated(unit, head, reviewer);
    insertNominated(unit, head, reviewer);
    insertNominated(unit, head, reviewer, QStringLiteral("是"));
    insertNominated(unit, deputyHead, reviewer);
    insertNominated(other, head, reviewer);
    insertNominated(QVariant(), QVariant(), QVariant());
    insertNominated(QString(QLatin1String("")), QString(QLatin1String("")), QVariant());

    auto page = openPage<NominatingUnitListPage>();
    Query& list = *child<Query>(*page, "unitsQuery");
    QStringList rows;
    for (list.first(); !list.atEnd(); list.next())
        rows << QStringLiteral("%1|%2|%3|%4")
                    .arg(list.field(QStringLiteral("提名单位名称")).asString(),
                         list.field(QStringLiteral("提名单位负责人")).asString(),
                         list.field(QStringLiteral("提名单位材料审查负责人")).asString(),
                         list.field(QStringLiteral("候选人人数")).asString());
    // Sorting both lists makes the comparison independent of the query's row order.
    rows.sort();
    QStringList expected{QStringLiteral("|||2"), unit + u'|' + head + u'|' + reviewer + QStringLiteral("|2"),
                         unit + u'|' + deputyHead + u'|' + reviewer + QStringLiteral("|1"),
                         other + u'|' + head + u'|' + reviewer + QStringLiteral("|1")};
    expected.sort();
    EXPECT_EQ(rows, expected);

    // Moving the query to a row fills the page's edit boxes from that row.
    ASSERT_TRUE(list.findRow(QStringLiteral("提名单位名称"), other));
    EXPECT_EQ(child<DBTextEdit>(*page, "unitNameEdit")->text(), other);
    EXPECT_EQ(child<DBTextEdit>(*page, "unitHeadEdit")->text(), head);
    EXPECT_EQ(child<DBTextEdit>(*page, "materialCheckerEdit")->text(), reviewer);
}

TEST_F(UnitPagesTest, TheFirstSaveCreatesTheContactRecordAndEverySaveStampsIt)
{
    // The table is emptied so that the first save must insert a row rather than update one.
    execute(QStringLiteral("DELETE FROM 遴选单位信息"));
    auto page = openPage<SelectionUnitInfoPage>();
    DBTextEdit* contactEdit = child<DBTextEdit>(*page, "contactEdit");
    // With nothing typed yet, neither save nor cancel is enabled.
    EXPECT_FALSE(enabled(page->saveAction()));
    EXPECT_FALSE(enabled(page->cancelAction()));

    type(contactEdit, QStringLiteral("赵六"));
    EXPECT_TRUE(enabled(page->saveAction()));
    ASSERT_TRUE(page->saveAction()->execute());
    EXPECT_FALSE(enabled(page->saveAction()));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 遴选单位信息")), QVariant(1));
    EXPECT_EQ(contact("联系人").toString(), QStringLiteral("赵六"));
    EXPECT_EQ(contact("增选年度").toString(), QStringLiteral("2011"));
    EXPECT_EQ(contact("遴选部门ID"), QVariant(kDepartment));

    // A later save edits the same row with the settings of that moment.
    setSetting(QStringLiteral("提名年份"), QStringLiteral("2013"));
    setSetting(QStringLiteral("遴选部门ID"), QStringLiteral("101"));
    type(child<DBTextEdit>(*page, "mobileEdit"), QStringLiteral("13900000000"));
    ASSERT_TRUE(page->saveAction()->execute());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 遴选单位信息")), QVariant(1));
    EXPECT_EQ(contact("手机").toString(), QStringLiteral("13900000000"));
    EXPECT_EQ(contact("增选年度").toString(), QStringLiteral("2013"));
    EXPECT_EQ(contact("遴选部门ID"), QVariant(101));

    type(contactEdit, QStringLiteral("钱七"));
    // Cancel restores the last saved contact in the editor, leaves the stored row unchanged and
    // disables itself again.
    ASSERT_TRUE(page->cancelAction()->execute());
    EXPECT_EQ(contactEdit->text(), QStringLiteral("赵六"));
    EXPECT_EQ(contact("联系人").toString(), QStringLiteral("赵六"));
    EXPECT_FALSE(enabled(page->cancelAction()));
}

TEST_F(UnitPagesTest, TheDepartmentIsNamedFromTheSetting)
{
    const auto nameOf = [this](int id) {
        return scalar(QStringLiteral("SELECT 名称 FROM 视图省市部委 WHERE ID = :id"), {{QStringLiteral("id"), id}})
            .toString();
    };
    // Both IDs must have a name in the view; otherwise the empty expectations below could pass by
    // accident.
    ASSERT_FALSE(nameOf(5).isEmpty());
    ASSERT_FALSE(nameOf(101).isEmpty());
    const struct {
        const char* setting;
        QString shown;
    } cases[] = {{"5", nameOf(5)}, {"101", nameOf(101)}, {"-1", QString()}, {"999", QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting);
        setSetting(QStringLiteral("遴选部门ID"), QString::fromLatin1(c.setting));
        auto page = openPage<SelectionUnitInfoPage>();
        EXPECT_EQ(child<DBTextEdit>(*page, "departmentEdit")->text(), c.shown);
    }
}
