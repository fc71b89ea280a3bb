/*
 * The fixture loads candidate 1's rows through a Query, a Provider and a ClientDataSet sorted by
 * number. It compares what the dataset shows with what the table holds, read with a separate query
 * on the same connection. Appends, edits and removals stay in the dataset's change log until
 * submitAll applies them; tests check that the log's count, order and contents hold throughout.
 * The tests cover reverting the log, rows that fail, matching on all loaded values, and writes
 * made inside a Transaction. Such writes are kept pending with forgetWrittenChanges or dropped
 * from the log with mergeWrittenChanges.
 */
#include "data/engine/client_dataset.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/provider.h"
#include "data/engine/query.h"
#include "data/engine/transaction.h"
#include "support/test_databases.h"

#include <gtest/gtest.h>

using namespace qvr::data;
using namespace qvr::testing;

namespace {

// IDs 1 to 4 are taken, candidate 2's included, so rows appended and applied in order get 5 then
// 6. That is why 戊校 is expected to get ID 6. Candidate 2's row lies outside the query and never
// shows.
const QString kScript = QStringLiteral(
    "CREATE TABLE 学历 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 候选人ID INTEGER, 序号 INTEGER, 学校 TEXT(10));"
    "INSERT INTO 学历 (候选人ID, 序号, 学校) VALUES (1, 1, '甲校'), (1, 2, '乙校'), (1, 3, '丙校'), (2, 1, '他校');");

class ClientDataSetTest : public ::testing::Test {
protected:
    // The connection, SQL and parameter are set before the provider is attached and the dataset
    // opened, since open loads the rows.
    void SetUp() override
    {
        db = makeDatabase(folder, kScript);
        query.setConnection(db.get());
        query.setSql(QStringLiteral("SELECT * FROM 学历\nWHERE 候选人ID=:ID\nORDER BY 序号"));
        query.setParam(QStringLiteral("ID"), 1);
        provider.setSourceQuery(&query);
        cds.setProvider(&provider);
        cds.setSortFields(QStringLiteral("序号"));
        cds.open();
    }

    // Uses a new Query each call, so it sees only what has been written to the table, never the
    // change log.
    QStringList stored()
    {
        QStringList rows;
        auto all = std::make_unique<Query>(db.get());
        all->setSql(QStringLiteral("SELECT 序号, 学校 FROM 学历 WHERE 候选人ID = 1 ORDER BY 序号"));
        all->open();
        for (; !all->atEnd(); all->next())
            rows << all->field(0).asString() + all->field(1).asString();
        return rows;
    }
    // Walks the whole dataset, leaving the cursor at its end. Callers move it with first or
    // findRow before editing.
    QStringList shown()
    {
        QStringList rows;
        for (cds.first(); !cds.atEnd(); cds.next())
            rows << cds.field(QStringLiteral("序号")).asString() + cds.field(QStringLiteral("学校")).asString();
        return rows;
    }
    // submit only posts into the change log; nothing reaches the table until the log is applied.
    void appendRow(int number, const QString& school)
    {
        cds.append();
        cds.field(QStringLiteral("候选人ID")).setValue(1);
        cds.field(QStringLiteral("序号")).setValue(number);
        cds.field(QStringLiteral("学校")).setValue(school);
        cds.submit();
    }

    TempFolder folder;
    std::unique_ptr<Connection> db;
    Query query;
    Provider provider;
    ClientDataSet cds;
};

} // namespace

TEST_F(ClientDataSetTest, ChangesStayInTheLogUntilAppliedThenKeysComeBackOnReload)
{
    const QStringList before = stored();
    appendRow(4, QStringLiteral("丁校"));
    appendRow(5, QStringLiteral("戊校"));
    cds.findRow(QStringLiteral("序号"), 1);
    cds.edit();
    cds.field(QStringLiteral("学校")).setValue(QStringLiteral("甲大"));
    cds.submit();
    cds.findRow(QStringLiteral("序号"), 2);
    cds.removeCurrentRow();

    EXPECT_EQ(stored(), before) << "posting wrote to the database";
    // Four entries: two appends, one edit and one removal.
    EXPECT_EQ(cds.changeCount(), 4);
    // The result is the number of rows that failed; 0 means all four were written.
    EXPECT_EQ(cds.submitAll(0), 0);
    EXPECT_FALSE(cds.hasPendingChanges());
    EXPECT_EQ(stored(),
              (QStringList{QStringLiteral("1甲大"), QStringLiteral("3丙校"), QStringLiteral("4丁校"),
                           QStringLiteral("5戊校")}));

    // Reloading replaces the log's rows with the stored ones, now carrying their database IDs.
    cds.refresh();
    EXPECT_EQ(shown(), stored());
    cds.findRow(QStringLiteral("学校"), QStringLiteral("戊校"));
    EXPECT_EQ(cds.field(QStringLiteral("ID")).asInteger(), 6);
}

// Between the two posts, two rows carry number 2. The index must accept that and reorder once 乙校
// takes 3.
TEST_F(ClientDataSetTest, IndexOrderFollowsRenumberedRows)
{
    // Moving row 3 up: it and its neighbour exchange numbers, and the order follows.
    cds.findRow(QStringLiteral("序号"), 3);
    cds.edit();
    cds.field(QStringLiteral("序号")).setValue(2);
    cds.submit();
    const Bookmark moved = cds.bookmark();
    cds.findRow(QStringLiteral("学校"), QStringLiteral("乙校"));
    cds.edit();
    cds.field(QStringLiteral("序号")).setValue(3);
    cds.submit();
    EXPECT_EQ(shown(), (QStringList{QStringLiteral("1甲校"), QStringLiteral("2丙校"), QStringLiteral("3乙校")}));
    cds.gotoBookmark(moved);
    // After the moves the order is 甲, 丙, 乙. The bookmarked row 丙校 is therefore at position 1,
    // counting from 0.
    EXPECT_EQ(cds.currentRow(), 1);
}

TEST_F(ClientDataSetTest, CancelUpdatesRestoresTheLoadedRows)
{
    const QStringList loaded = shown();
    appendRow(4, QStringLiteral("丁校"));
    cds.first();
    cds.removeCurrentRow();
    cds.edit();
    cds.field(QStringLiteral("学校")).setValue(QStringLiteral("改"));
    cds.submit();
    // Drops the append, the removal and the edit together, leaving no entries and the rows as
    // loaded.
    cds.revertAll();
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(shown(), loaded);
}

TEST_F(ClientDataSetTest, ARowThatFailsStaysPending)
{
    // Eleven characters, one more than the column takes.
    appendRow(4, QStringLiteral("名字太长的一所学校啊啊")); // longer than TEXT(10)
    cds.findRow(QStringLiteral("序号"), 1);
    cds.edit();
    cds.field(QStringLiteral("学校")).setValue(QStringLiteral("甲大"));
    cds.submit();

    // Stop at the first error: the failing row and those after it stay pending.
    EXPECT_THROW(cds.submitAll(0), EngineError);
    // The append was logged first, so it failed before the edit was tried, and both stay pending.
    EXPECT_EQ(cds.changeCount(), 2);
    // Go on whatever fails: the good row is written, the bad one stays pending.
    EXPECT_EQ(cds.submitAll(-1), 1);
    EXPECT_EQ(cds.changeCount(), 1);
    ASSERT_EQ(cds.applyErrors().size(), 1);
    // The error names the column as table.column.
    EXPECT_TRUE(cds.applyErrors().first().contains(QStringLiteral("学历.学校")));
    EXPECT_EQ(stored().first(), QStringLiteral("1甲大"));
}

TEST_F(ClientDataSetTest, RowsFoundByLoadedValuesFailWhenChangedElsewhere)
{
    // The mode is set after the rows were loaded; it applies to the later save.
    provider.updateMode = UpdateMode::WhereAll;
    cds.findRow(QStringLiteral("序号"), 2);
    cds.edit();
    cds.field(QStringLiteral("学校")).setValue(QStringLiteral("新乙"));
    cds.submit();
    db->execute(QStringLiteral("UPDATE 学历 SET 学校 = '别处改过' WHERE 序号 = 2 AND 候选人ID = 1"));
    // The edited row no longer holds its loaded school, so no stored row matches it. It counts as
    // one failure and stays in the log, and the other change is kept.
    EXPECT_EQ(cds.submitAll(-1), 1);
    EXPECT_TRUE(cds.hasPendingChanges());
    EXPECT_EQ(stored().at(1), QStringLiteral("2别处改过"));
}

TEST_F(ClientDataSetTest, WritesRolledBackWithTheirTransactionStayPending)
{
    appendRow(4, QStringLiteral("丁校"));
    {
        // The transaction is destroyed without commit, so the append is undone in the table.
        Transaction transaction(*db);
        EXPECT_EQ(cds.writeUpdates(0), 0);
        // Something later in the same user action fails: nothing is committed.
        cds.forgetWrittenChanges();
    }
    EXPECT_EQ(stored().size(), 3);
    EXPECT_EQ(cds.changeCount(), 1);

    {
        Transaction transaction(*db);
        EXPECT_EQ(cds.writeUpdates(0), 0);
        transaction.commit();
        // Called only after commit, so the log drops the row only once it is stored for good.
        cds.mergeWrittenChanges();
    }
    EXPECT_EQ(cds.changeCount(), 0);
    EXPECT_EQ(stored().size(), 4);
}
