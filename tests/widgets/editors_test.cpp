#include "data/engine/connection.h"
#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "support/test_databases.h"
#include "widgets/action.h"
#include "widgets/db_editors.h"
#include "widgets/db_grid.h"
#include "widgets/message_box.h"
#include "widgets/popup_editors.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;
using namespace qvr::widgets;

namespace {

class EditorsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = makeDatabase(folder, QStringLiteral(
            "CREATE TABLE 人员 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 姓名 TEXT(10), 生日 DATETIME, 学部ID INTEGER);"
            "CREATE TABLE 学部 (ID INTEGER PRIMARY KEY, 名称 TEXT(20));"
            "INSERT INTO 学部 VALUES (1, '机械'), (2, '信息');"
            "INSERT INTO 人员 (姓名, 学部ID) VALUES ('甲', 1), ('乙', 2), ('丙', 2);"));
        people.setConnection(db.get());
        people.setSql(QStringLiteral("SELECT * FROM 人员 ORDER BY ID"));
        people.open();
        source.setDataSet(&people);
        setMessageHook([this](const QString& text, MessageIcon, MessageButtons) {
            messages << text;
            return MessageResult::Ok;
        });
    }
    void TearDown() override { setMessageHook({}); }

    TempFolder folder;
    std::unique_ptr<Connection> db;
    Query people;
    DataSource source;
    QStringList messages;
};

} // namespace

TEST_F(EditorsTest, TypingPutsTheDatasetIntoEditAndLeavingWritesTheField)
{
    DBTextEdit name;
    name.setDataBinding(&source, QStringLiteral("姓名"));
    EXPECT_EQ(name.text(), QStringLiteral("甲"));
    QTest::keyClicks(&name, "x");
    EXPECT_EQ(people.state(), DataSetState::Edit);
    EXPECT_TRUE(name.editModified());
    EXPECT_EQ(people.fieldByName(QStringLiteral("姓名")).asString(), QStringLiteral("甲")) << "written before leaving";

    people.post(); // a post takes what the editor still holds
    EXPECT_FALSE(name.editModified());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT 姓名 FROM 人员 WHERE ID = 1")).toString(), QStringLiteral("甲x"));

    people.next();
    EXPECT_EQ(name.text(), QStringLiteral("乙"));
}

TEST_F(EditorsTest, AReadOnlySourceRefusesTyping)
{
    source.setAutoEdit(false);
    DBTextEdit name;
    name.setDataBinding(&source, QStringLiteral("姓名"));
    QTest::keyClicks(&name, "x");
    EXPECT_EQ(people.state(), DataSetState::Browse);
    EXPECT_EQ(name.text(), QStringLiteral("甲"));
    EXPECT_FALSE(name.editModified());
}

TEST_F(EditorsTest, LookupListShowsNamesAndStoresKeys)
{
    Query divisions(db.get());
    divisions.setSql(QStringLiteral("SELECT * FROM 学部"));
    divisions.open();
    DataSource list(&divisions);
    DBLookupComboBox division;
    division.setDataBinding(&source, QStringLiteral("学部ID"));
    division.setListSource(&list, QStringLiteral("ID"), QStringLiteral("名称"));
    EXPECT_EQ(division.currentText(), QStringLiteral("机械"));
    division.setCurrentIndex(1);
    emit division.activated(1);
    EXPECT_EQ(people.fieldByName(QStringLiteral("学部ID")).asInteger(), 2);
    EXPECT_EQ(people.state(), DataSetState::Edit);
}

TEST_F(EditorsTest, DateEditorRefusesAnImpossibleDate)
{
    DBDateEdit birthday;
    birthday.setDataBinding(&source, QStringLiteral("生日"));
    birthday.show();
    QTest::keyClicks(birthday.lineEdit(), "2010-02-30");
    emit birthday.lineEdit()->editingFinished();
    EXPECT_EQ(messages, QStringList{QString::fromUtf8(kDateInvalidMessage)});
    EXPECT_TRUE(people.fieldByName(QStringLiteral("生日")).isNull());

    birthday.lineEdit()->setText(QString());
    QTest::keyClicks(birthday.lineEdit(), "2010-02-28");
    emit birthday.lineEdit()->editingFinished();
    EXPECT_EQ(people.fieldByName(QStringLiteral("生日")).asDateTime().date(), QDate(2010, 2, 28));
}

TEST_F(EditorsTest, GridFollowsTheCurrentRowAndCollectsAMultipleSelection)
{
    DBGrid grid;
    grid.setDataSource(&source);
    grid.setColumns({{QStringLiteral("姓名"), QStringLiteral("姓名"), 80}});
    EXPECT_EQ(grid.model()->rowCount(), 3);
    people.locate(QStringLiteral("姓名"), QStringLiteral("丙"));
    EXPECT_EQ(grid.currentIndex().row(), 2);
    grid.setMultiSelect(true);
    grid.selectAllRows();
    EXPECT_EQ(grid.selectedRowNumbers(), (std::vector<int>{0, 1, 2}));
    grid.clearRowSelection();
    EXPECT_EQ(grid.selectedRowCount(), 0);
}

TEST_F(EditorsTest, UpdateHandlersRunWhenTheEventLoopGoesIdle)
{
    Action save(QStringLiteral("保存"), 0, nullptr);
    save.onUpdate = [this](Action& a) { a.setEnabled(people.isEditing()); };
    int runs = 0;
    save.onExecute = [&] { ++runs; };
    people.edit();
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_TRUE(save.isEnabled());
    people.cancel();
    EXPECT_FALSE(save.execute());
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(save.isEnabled());
}
