// The editor's 检查: F7 lists the findings of the dossier as it stands on screen, saved or
// not; a double-click on a finding brings its tab and value forward; the check itself writes
// nothing and leaves every change for 保存 or 取消.
#include "pages/candidate/candidate_findings_panel.h"
#include "pages/candidate/tabs/contact_tab.h"
#include "pages/candidate/tabs/education_tab.h"
#include "support/candidate_fixture.h"
#include "support/typing.h"

#include "data/engine/client_dataset.h"
#include "widgets/action.h"
#include "widgets/db_editors.h"

#include <QApplication>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

class CandidateCheckTest : public CandidateFixture {
protected:
    QString stored(const char* sql)
    {
        return scalar(QString::fromUtf8(sql), {{QStringLiteral("id"), candidateId}}).toString();
    }
    void execute(const char* sql)
    {
        dataModule->connection()->execute(QString::fromUtf8(sql), {{QStringLiteral("id"), candidateId}});
    }

    void showActive()
    {
        editor->resize(1024, 760);
        editor->show();
        editor->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
    }
    static void retype(QWidget* edit, const QString& text)
    {
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(edit, Qt::Key_Backspace);
        typeText(edit, text);
    }
    QTableWidget* findingsTable() const { return child<QTableWidget>(editor.get(), "findingsTable"); }
    // The line of the list that names this column (and 序号, when given).
    int lineOf(const QString& column, const QString& row = QString()) const
    {
        QTableWidget* table = findingsTable();
        for (int i = 0; i < table->rowCount(); ++i)
            if (table->item(i, 3)->text() == column && (row.isEmpty() || table->item(i, 2)->text() == row))
                return i;
        return -1;
    }
    QString currentTabCaption() const
    {
        auto* sheets = child<QTabWidget>(editor.get(), "tabWidget");
        return sheets->tabText(sheets->currentIndex());
    }
};

} // namespace

TEST_F(CandidateCheckTest, F7ListsUnsavedFaultsAndADoubleClickGoesToTheirTabAndEditor)
{
    execute("UPDATE 候选人联系信息 SET 电子邮箱 = 'nobody.example.com' WHERE 候选人ID = :id");
    execute("INSERT INTO 候选人主要学历 (候选人ID, 增选年度, 序号, 开始年月, 结束年月, 学校) VALUES "
            "(:id, '2011', 1, '1978.09', '1982.07', '甲大学'), (:id, '2011', 2, '1985.09', '1983.07', '乙大学')");
    openEditor(candidateId);
    showActive();
    // A wrong check digit typed and not saved.
    auto* idNumber = child<DBTextEdit>(editor.get(), "idNumberEdit");
    retype(idNumber, QStringLiteral("110101196001010012"));
    QTest::keyClick(idNumber, Qt::Key_F7);

    auto* panel = child<CandidateFindingsPanel>(editor.get(), "findingsPanel");
    ASSERT_TRUE(panel->isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
    const struct {
        QString column;
        QString row;
        QString severity;
        QString message; // a part of what the user reads
        QString tab;
        const char* focused; // the editor that gets the focus
    } cases[] = {
        {QStringLiteral("证件号码"), QString(), QStringLiteral("错误"),
         QStringLiteral("校验位（第18位）应为“1”，现为“2”"), QStringLiteral("基本资料"), "idNumberEdit"},
        {QStringLiteral("电子邮箱"), QString(), QStringLiteral("错误"), QStringLiteral("nobody.example.com"),
         QStringLiteral("联系方式"), "emailEdit"},
        {QStringLiteral("结束年月"), QStringLiteral("2"), QStringLiteral("错误"), QStringLiteral("结束不能早于开始"),
         QStringLiteral("主要学历"), "endMonthEdit"},
        // Edited in the word processor, from the tab's button.
        {QStringLiteral("主要成就文档"), QString(), QStringLiteral("错误"), QStringLiteral("没有主要成就和贡献文档"),
         QStringLiteral("主要成就"), "editButton"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.column.toStdString());
        QTableWidget* table = findingsTable();
        const int line = lineOf(c.column, c.row);
        ASSERT_GE(line, 0) << "not listed";
        EXPECT_EQ(table->item(line, 0)->text(), c.severity);
        EXPECT_EQ(table->item(line, 1)->text(), c.tab);
        EXPECT_TRUE(table->item(line, 4)->text().contains(c.message)) << table->item(line, 4)->text().toStdString();

        // From elsewhere: another tab in front, the focus in the list.
        child<QTabWidget>(editor.get(), "tabWidget")->setCurrentIndex(3);
        panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(panel));
        table->setFocus();
        table->scrollToItem(table->item(line, 4));
        const QPoint cell = table->visualItemRect(table->item(line, 4)).center();
        // A double-click is a click and then the second press.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell);
        EXPECT_EQ(currentTabCaption(), c.tab);
        ASSERT_TRUE(QTest::qWaitForWindowActive(editor.get()));
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(
            focused->objectName() == QString::fromUtf8(c.focused)
            || (focused->parentWidget() && focused->parentWidget()->objectName() == QString::fromUtf8(c.focused)))
            << focused->objectName().toStdString();
        if (!c.row.isEmpty()) {
            EXPECT_EQ(dataSet(QStringLiteral("SchoolRecord")).field(QStringLiteral("序号")).asString(), c.row);
        }
    }
    EXPECT_EQ(stored("SELECT 证件号码 FROM 候选人 WHERE ID = :id"), QStringLiteral("110101196001010011"));
    EXPECT_EQ(idNumber->text(), QStringLiteral("110101196001010012")) << "what was typed stays";
    EXPECT_TRUE(saveEnabled());

    // Mended on screen, the next check no longer lists it.
    retype(idNumber, QStringLiteral("110101196001010011"));
    messages.clear();
    QTest::keyClick(idNumber, Qt::Key_F7);
    EXPECT_LT(lineOf(QStringLiteral("证件号码")), 0);
    EXPECT_GE(lineOf(QStringLiteral("电子邮箱")), 0);
    EXPECT_TRUE(messages.isEmpty()) << "the list says it all: " << messages.join(u'\n').toStdString();

    // Covered by another page, the editor takes its list out of view.
    editor->hide();
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(CandidateCheckTest, TheCheckWritesNothingAndLeavesEveryChangeToSaveOrCancel)
{
    const struct {
        const char* what;
        bool save;
        const char* name; // stored afterwards
        const char* phone; // stored afterwards
        int parties; // rows stored afterwards
    } cases[] = {
        {"检查, then 取消", false, "测试人", "", 0},
        {"检查, then 保存", true, "测试人甲", "13800000000", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        openEditor(candidateId);
        showActive();
        // Three kinds of pending work: a posted new list row, an edit of a one-row table not
        // yet posted, and text still in its editor.
        ClientDataSet& parties = dataSet(QStringLiteral("Party"));
        parties.append();
        parties.field(QStringLiteral("党派名称")).setValue(QStringLiteral("无党派人士"));
        parties.submit();
        typeText(child<DBTextEdit>(tab<ContactTab>(), "mobileEdit"), QStringLiteral("13800000000"));
        auto* name = child<DBTextEdit>(editor.get(), "nameEdit");
        name->setFocus();
        QTest::keyClick(name, Qt::Key_End);
        typeText(name, QStringLiteral("甲"));

        editor->checkAction()->execute();
        EXPECT_EQ(stored("SELECT 姓名 FROM 候选人 WHERE ID = :id"), QStringLiteral("测试人"));
        EXPECT_EQ(stored("SELECT COUNT(*) FROM 候选人所属党派 WHERE 候选人ID = :id"), QStringLiteral("0"));
        EXPECT_EQ(stored("SELECT ifnull(移动电话, '') FROM 候选人联系信息 WHERE 候选人ID = :id"), QString());
        EXPECT_TRUE(saveEnabled());
        EXPECT_EQ(name->text(), QStringLiteral("测试人甲"));

        if (c.save)
            save();
        else
            editor->cancelChanges();
        EXPECT_EQ(stored("SELECT 姓名 FROM 候选人 WHERE ID = :id"), QString::fromUtf8(c.name));
        EXPECT_EQ(stored("SELECT ifnull(移动电话, '') FROM 候选人联系信息 WHERE 候选人ID = :id"),
                  QString::fromUtf8(c.phone));
        EXPECT_EQ(stored("SELECT COUNT(*) FROM 候选人所属党派 WHERE 候选人ID = :id").toInt(), c.parties);
        EXPECT_EQ(dataSet(QStringLiteral("Party")).recordCount(), c.parties);
        EXPECT_FALSE(saveEnabled()) << "nothing left pending";
        EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    }
}
