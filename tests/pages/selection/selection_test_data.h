/*
 * Writes the selection settings before each test and gives the selection tests shared helpers. The
 * helpers insert groups and candidates through the fixture's connection, read stored values back,
 * open a page of a given class, and drive grids as a user would. Every group is inserted under
 * kDepartment, the same ID that SetUp writes as the 遴选部门ID setting. Every candidate gets its
 * 候选人补充信息 row immediately, so opinion reads and writes always have a row to hit.
 */
#pragma once

// Committee groups and candidates of a selection department, made in the database copy
// of a ShellFixture, and the page helpers that the selection tests share.

#include "core/identity_text.h"
#include "data/engine/connection.h"
#include "shell/page_registry.h"
#include "support/child_widgets.h"
#include "support/shell_fixture.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"

#include <QComboBox>
#include <QStyleOptionViewItem>
#include <memory>

namespace qvr::testing {

class SelectionFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs before any setting is written.
        ShellFixture::SetUp();
        setSetting(QStringLiteral("遴选部门类别ID"), QStringLiteral("2"));
        setSetting(QStringLiteral("遴选部门ID"), QString::number(kDepartment));
        setSetting(QStringLiteral("是否分组"), QStringLiteral("1"));
    }

    static constexpr int kDepartment = 5;

    // Returns whatever the connection's execute returns; the helpers below ignore the result.
    int execute(const QString& sql, const data::Params& params = {})
    {
        return dataModule->connection()->execute(sql, params);
    }

    // A group of the department; returns its identity text.
    QString insertGroup(const QString& name, int number, const QVariant& voters = QVariant())
    {
        // A fresh identity text becomes the group's key, and candidates refer to their group
        // through 遴选委员会UUID.
        const QString uuid = data::newIdentityText();
        // A null voters value leaves 投票人数 empty, and the opinion page then accepts only 0 votes.
        execute(QStringLiteral("INSERT INTO 遴选委员会 (遴选委员会UUID, 增选年度, 遴选部门ID, 序号, 名称, 投票人数) "
                               "VALUES (:uuid, :year, :department, :number, :name, :voters)"),
                {{QStringLiteral("uuid"), uuid},
                 {QStringLiteral("year"), QStringLiteral("2011")},
                 {QStringLiteral("department"), kDepartment},
                 {QStringLiteral("number"), number},
                 {QStringLiteral("name"), name},
                 {QStringLiteral("voters"), voters}});
        return uuid;
    }

    // A candidate with its companion row holding the opinion; returns its ID.
    int insertCandidate(const QString& name, const QVariant& group, const QVariant& votes = QVariant(),
                        const QString& deleted = QStringLiteral("否"), const QVariant& opinion = QVariant())
    {
        execute(QStringLiteral(
                    "INSERT INTO 候选人 (候选人UUID, 姓名, 性别, 拟提名学部ID, 是否删除, 遴选委员会UUID, 遴选得票数) "
                    "VALUES (:uuid, :name, :gender, :division, :deleted, :group, :votes)"),
                {{QStringLiteral("uuid"), data::newIdentityText()},
                 {QStringLiteral("gender"), QStringLiteral("男")},
                 {QStringLiteral("division"), 1},
                 {QStringLiteral("name"), name},
                 {QStringLiteral("deleted"), deleted},
                 {QStringLiteral("group"), group},
                 {QStringLiteral("votes"), votes}});
        // The ID is read right after the candidate insert, before the companion insert replaces
        // lastInsertId.
        const int id = int(dataModule->connection()->lastInsertId());
        // The companion row is always inserted, even when opinion is null, so candidates made here
        // never lack one.
        execute(QStringLiteral(
                    "INSERT INTO 候选人补充信息 (候选人ID, 增选年度, 遴选部门意见) VALUES (:id, :year, :opinion)"),
                {{QStringLiteral("id"), id},
                 {QStringLiteral("year"), QStringLiteral("2011")},
                 {QStringLiteral("opinion"), opinion}});
        return id;
    }

    QVariant candidateValue(int id, const char* column)
    {
        // The column name is pasted into the SQL text, since a bound parameter cannot name a
        // column; only the id is bound.
        return scalar(QStringLiteral("SELECT %1 FROM 候选人 WHERE ID = :id").arg(QString::fromUtf8(column)),
                      {{QStringLiteral("id"), id}});
    }

    QVariant opinionOf(int id)
    {
        return scalar(QStringLiteral("SELECT 遴选部门意见 FROM 候选人补充信息 WHERE 候选人ID = :id"),
                      {{QStringLiteral("id"), id}});
    }

    template <class Page> std::unique_ptr<Page> openPage()
    {
        // createPage returns a base pointer, and the cast depends on pageClass<Page>() producing
        // that same class. The caller owns the page through the unique_ptr.
        return std::unique_ptr<Page>(static_cast<Page*>(createPage(pageClass<Page>(), 0)));
    }

    static bool enabled(widgets::Action* action)
    {
        // reevaluate is called first, so isEnabled is read after the action has recomputed its
        // state from the page's current edits.
        action->reevaluate();
        return action->isEnabled();
    }

    // The text of every row of a grid column, as shown.
    static QStringList columnTexts(widgets::DBGrid* grid, int column)
    {
        QStringList texts;
        // Rows are read from dataModel rather than model(), up to its row count.
        for (int row = 0; row < grid->dataModel()->rowCount(); ++row)
            texts << grid->dataModel()->index(row, column).data().toString();
        return texts;
    }

    // A click on a cell, as the user makes it.
    static void click(widgets::DBGrid* grid, int row, int column = 0)
    {
        // Emits clicked directly without any mouse event, so it works on pages that are never
        // shown. Tests that need real geometry click through QTest instead.
        emit grid->clicked(grid->dataModel()->index(row, column));
    }

    // What the drop-down of a lookup cell offers, without its empty first entry.
    static QStringList offered(widgets::DBGrid* grid, int row, int column)
    {
        // Builds the delegate's editor for the cell, reads the combo entries from index 1 on, and
        // deletes the editor on return. An editor that is not a combo box gives an empty list.
        const QModelIndex index = grid->dataModel()->index(row, column);
        std::unique_ptr<QWidget> editor(
            grid->itemDelegate()->createEditor(grid->viewport(), QStyleOptionViewItem(), index));
        auto* box = qobject_cast<QComboBox*>(editor.get());
        QStringList texts;
        for (int i = 1; box && i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }
};

} // namespace qvr::testing
