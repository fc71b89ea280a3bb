// The candidate list's counts of dossier problems: shown, ordered as numbers by a click on
// their title, and narrowed to the candidates with 错误 by a click on the box.
#include "checks/dossier_checker.h"
#include "data/data_module.h"
#include "data/engine/connection.h"
#include "data/live_candidates.h"
#include "pages/candidate/candidate_list_page.h"
#include "shell/page_registry.h"
#include "support/child_widgets.h"
#include "support/shell_fixture.h"
#include "widgets/db_grid.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QTest>

using namespace qvr;
using namespace qvr::testing;

namespace {

class CandidateListProblemsTest : public ShellFixture {
protected:
    // A dossier with everything the documents print, under its own ID, name and number.
    void insertSound(int id, const QString& name, const QString& number)
    {
        const QString sql
            = QStringLiteral("INSERT INTO 候选人 (ID, 增选年度, 姓名, 证件类型, 证件号码, 性别, 民族ID, 出生日期, "
                             "出生地国家ID, 出生地省市ID,\n"
                             "  技术职称ID, 学科ID, 拟提名学部ID, 提名渠道ID, 提名单位名称, 是否删除) VALUES\n"
                             "  (%1, '2011', '%2', '居民身份证', '%3', '男', 1, '1962-03-15 00:00:00', 1, 1, 1, 1, 1, "
                             "2, '北方工业大学', '否');\n"
                             "INSERT INTO 候选人工作单位 (候选人ID, 序号, 全称, 通讯地址) VALUES (%1, 1, "
                             "'北方工业大学', '北京市海淀区学院路 1 号');\n"
                             "INSERT INTO 候选人主要学历 (候选人ID, 序号, 开始年月, 结束年月, 学校) VALUES (%1, 1, "
                             "'1979.09', '1983.07', '京华理工大学');\n"
                             "INSERT INTO 候选人补充信息 (候选人ID, 主要成就文档) VALUES (%1, X'7B5C72746631207D');")
                  .arg(id)
                  .arg(name, number);
        dataModule->connection()->executeScript(sql);
    }
    void openList()
    {
        page.reset(static_cast<CandidateListPage*>(createPage(pageClass<CandidateListPage>(), 0)));
        page->resize(1000, 500);
        page->show();
        page->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    }
    int columnTitled(const QString& title) const
    {
        const QAbstractItemModel* model = page->candidateGrid()->model();
        for (int column = 0; column < model->columnCount(); ++column)
            if (model->headerData(column, Qt::Horizontal).toString() == title)
                return column;
        return -1;
    }
    // The list as shown: name, 错误, 提示 of each row.
    QStringList shown() const
    {
        QStringList rows;
        const QAbstractItemModel* model = page->candidateGrid()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            rows << QStringLiteral("%1 %2 %3")
                        .arg(model->index(row, 0).data().toString(),
                             model->index(row, columnTitled(QStringLiteral("错误"))).data().toString(),
                             model->index(row, columnTitled(QStringLiteral("提示"))).data().toString());
        return rows;
    }
    void clickHeader(int column)
    {
        QHeaderView* header = page->candidateGrid()->horizontalHeader();
        const QPoint middle(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                            header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
    }

    std::unique_ptr<CandidateListPage> page;
};

} // namespace

TEST_F(CandidateListProblemsTest, CountsSortAsNumbersAndTheBoxKeepsOnlyCandidatesWithErrors)
{
    insertSound(201, QStringLiteral("甲"), QStringLiteral("110108196203150033"));
    insertSound(202, QStringLiteral("乙"), QStringLiteral("110108620315003")); // the older form: a 提示
    insertSound(203, QStringLiteral("丙"), QStringLiteral("110108196203150034")); // wrong check character
    dataModule->connection()->execute(QStringLiteral("UPDATE 候选人 SET 性别 = NULL WHERE ID = 203"));
    dataModule->connection()->execute(QStringLiteral("INSERT INTO 候选人 (ID, 姓名, 证件类型, 证件号码, 是否删除) "
                                                     "VALUES (204, '丁', '居民身份证', '110108196203150033', '否')"));
    openList();
    // 丁 has little but a name and 甲's number: twelve empty printed fields and the shared number, which 甲 shares too.
    const QStringList inserted{QStringLiteral("甲 1 0"), QStringLiteral("乙 0 1"), QStringLiteral("丙 2 0"),
                               QStringLiteral("丁 13 0")};
    ASSERT_EQ(shown(), inserted);

    const int errors = columnTitled(QStringLiteral("错误"));
    ASSERT_GE(errors, 0);
    clickHeader(errors);
    EXPECT_EQ(shown(),
              (QStringList{QStringLiteral("乙 0 1"), QStringLiteral("甲 1 0"), QStringLiteral("丙 2 0"),
                           QStringLiteral("丁 13 0")}));
    clickHeader(errors);
    EXPECT_EQ(shown().first(), QStringLiteral("丁 13 0"));

    auto* onlyErrors = child<QCheckBox>(*page, "onlyErrorsBox");
    QTest::mouseClick(onlyErrors, Qt::LeftButton);
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("丁 13 0"), QStringLiteral("丙 2 0"), QStringLiteral("甲 1 0")}));
    QTest::mouseClick(onlyErrors, Qt::LeftButton);
    EXPECT_EQ(shown().size(), 4);
}

// A list too long to count before it shows is shown first and counted after, between paints:
// meanwhile the box cannot narrow the list, and an order by the counts chosen meanwhile holds
// once they are there. In the end every row holds the checker's counts.
TEST_F(CandidateListProblemsTest, ALongListShowsFirstAndItsCountsFollow)
{
    dataModule->connection()->execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000)\n"
        "INSERT INTO 候选人 (ID, 增选年度, 姓名, 证件类型, 证件号码, 性别, 出生日期, 是否删除)\n"
        "SELECT 1000 + i, '2011', '候选人' || i, '居民身份证', '11010819620315' || substr('0000' || i, -4),\n"
        "       CASE WHEN i % 3 = 0 THEN NULL ELSE '男' END, '1962-03-15 00:00:00', '否' FROM n"));
    openList();
    auto* onlyErrors = child<QCheckBox>(*page, "onlyErrorsBox");
    if (!onlyErrors->isEnabled()) {
        EXPECT_TRUE(onlyErrors->text().contains(QStringLiteral("正在检查"))) << onlyErrors->text().toStdString();
    }
    const int errors = columnTitled(QStringLiteral("错误"));
    ASSERT_GE(errors, 0);
    clickHeader(errors);
    clickHeader(errors);
    QTRY_VERIFY_WITH_TIMEOUT(onlyErrors->isEnabled(), 60000);
    EXPECT_EQ(onlyErrors->text(), QStringLiteral("只看有错误的"));

    data::Connection& db = *dataModule->connection();
    QHash<QString, int> counted;
    for (const checks::Finding& f : checks::checkCandidates(db, data::liveCandidateIds(db)))
        if (f.severity == checks::Severity::Error)
            ++counted[f.name];
    const QAbstractItemModel* model = page->candidateGrid()->model();
    ASSERT_EQ(model->rowCount(), 3000);
    int previous = std::numeric_limits<int>::max();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = model->index(row, 0).data().toString();
        const int shown = model->index(row, errors).data().toInt();
        ASSERT_EQ(shown, counted.value(name)) << name.toStdString();
        ASSERT_LE(shown, previous) << "most errors first, as clicked twice";
        previous = shown;
    }
    EXPECT_GT(model->index(0, errors).data().toInt(), model->index(2999, errors).data().toInt());
}
