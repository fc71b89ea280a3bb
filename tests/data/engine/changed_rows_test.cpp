// A save that finds its row changed or removed by another program since the page read it
// says so and writes nothing, instead of overwriting the other program's change.
#include "data/engine/client_dataset.h"
#include "data/engine/connection.h"
#include "data/engine/engine_error.h"
#include "data/engine/provider.h"
#include "data/engine/query.h"
#include "support/test_databases.h"

#include <gtest/gtest.h>

using namespace qvr::data;
using namespace qvr::testing;

namespace {

// Column types chosen so the cases cover a bounded text, a date, a fixed-width text and a long
// text. The CHAR(4) column reads back padded: the 'A' stored for row 1 comes back as "A   ", as
// the expected rows below show.
const QString kScript = QStringLiteral(
    "CREATE TABLE 经历 (ID INTEGER PRIMARY KEY AUTOINCREMENT, 候选人ID INTEGER, 单位 TEXT(20), 职务 TEXT(20),"
    " 开始 DATETIME, 编号 CHAR(4), 说明 LONGTEXT);");

// Rows as another program may have left them: a date without its time, a fixed text padded.
const QString kRows = QStringLiteral(
    "INSERT INTO 经历 (候选人ID, 单位, 职务, 开始, 编号, 说明) VALUES"
    " (1, '甲所', '研究员', '2001-09-01', 'A', '说明一'), (1, '乙所', '所长', '2005-01-01 00:00:00', 'B', '说明二')");

// The refusal is recognised by this text appearing anywhere in the error's message, not by the
// message as a whole.
const QString kChangedMessage = QStringLiteral("已被其他用户或程序修改");

// Query saves through the query itself. ClientByKey saves through a ClientDataSet whose provider
// matches rows on their key only. ClientByAllValues saves through a ClientDataSet whose provider
// matches rows on every loaded value (see the updateMode line below).
enum class Reader { Query, ClientByKey, ClientByAllValues };

// One column the page sets, with the value it sets.
struct Change {
    const char* column;
    QVariant value;
};

struct Case {
    const char* name;
    Reader reader;
    const char* elsewhere; // what the other program did to row 1 after the page read it
    std::vector<Change> changes; // what the page saves on row 1; none: it deletes the row
    const char* savedRow; // row 1 after the save; nullptr: the save is refused
};

// Reads rows 1 and 2 through the connection it is given, each as its five text columns joined by
// '/'. The test passes the other program's connection, so the result is what is in the file, not
// what the page holds.
std::vector<std::string> tableRows(Connection& db)
{
    std::vector<std::string> rows;
    for (const QVariant& id : {QVariant(1), QVariant(2)}) {
        rows.push_back(
            db.scalar(QStringLiteral("SELECT 单位 || '/' || 职务 || '/' || 开始 || '/' || 编号 || '/' || 说明 "
                                     "FROM 经历 WHERE ID = :id"),
                      {{QStringLiteral("id"), id}})
                .toString()
                .toStdString());
    }
    return rows;
}

// Makes the page's save on a dataset that reads the rows of candidate 1.
void save(DataSet& rows, const Case& c)
{
    // An ASSERT in this helper returns only from save, not from the test. The caller still
    // compares the table afterwards.
    ASSERT_TRUE(rows.findRow(QStringLiteral("ID"), 1));
    // A case with no changes deletes the row instead of editing it.
    if (c.changes.empty()) {
        rows.removeCurrentRow();
    } else {
        rows.edit();
        for (const Change& change : c.changes)
            rows.field(QString::fromUtf8(change.column)).setValue(change.value);
        // A Query writes here. A ClientDataSet keeps the posted row in its change log, so its
        // write happens in submitAll below.
        rows.submit();
    }
    // submitAll(0) stops at the first error. A refused row therefore reaches the test as an
    // EngineError thrown out of save.
    if (auto* client = qobject_cast<ClientDataSet*>(&rows))
        client->submitAll(0);
}

} // namespace

TEST(ChangedRows, ASaveOverAChangeElsewhereIsRefusedAndTheOtherChangeStays)
{
    const QString unit = QStringLiteral("本页单位");
    // Every case with savedRow nullptr must be refused. Under key-only matching, a change
    // elsewhere to another column is kept alongside the page's one, giving "本页单位/别处/2001-09-01/A
    // /说明一". The same case under all-values matching is refused. The stored-forms cases change
    // nothing elsewhere: the save must still find row 1 although its date lacks a time and its
    // code is padded. It then reads back "2002-03-04 00:00:00" and "C   ".
    const Case cases[] = {
        {"both change the same column",
         Reader::Query,
         "UPDATE 经历 SET 单位 = '别处' WHERE ID = 1",
         {{"单位", unit}},
         nullptr},
        {"the row was removed", Reader::Query, "DELETE FROM 经历 WHERE ID = 1", {{"单位", unit}}, nullptr},
        {"a row changed elsewhere is deleted",
         Reader::Query,
         "UPDATE 经历 SET 职务 = '别处' WHERE ID = 1",
         {},
         nullptr},
        {"both change a long text",
         Reader::Query,
         "UPDATE 经历 SET 说明 = '别处' WHERE ID = 1",
         {{"说明", unit}},
         nullptr},
        {"another column changed elsewhere",
         Reader::Query,
         "UPDATE 经历 SET 职务 = '别处' WHERE ID = 1",
         {{"单位", unit}},
         "本页单位/别处/2001-09-01/A   /说明一"},
        {"dates and fixed texts in their stored forms",
         Reader::Query,
         "",
         {{"开始", QDateTime(QDate(2002, 3, 4), QTime(0, 0))}, {"编号", QStringLiteral("C")}},
         "甲所/研究员/2002-03-04 00:00:00/C   /说明一"},

        {"in the change log: both change the same column",
         Reader::ClientByKey,
         "UPDATE 经历 SET 单位 = '别处' WHERE ID = 1",
         {{"单位", unit}},
         nullptr},
        {"in the change log: the row was removed",
         Reader::ClientByKey,
         "DELETE FROM 经历 WHERE ID = 1",
         {{"单位", unit}},
         nullptr},
        {"in the change log: a row changed elsewhere is deleted",
         Reader::ClientByKey,
         "UPDATE 经历 SET 职务 = '别处' WHERE ID = 1",
         {},
         nullptr},
        {"in the change log: another column changed elsewhere",
         Reader::ClientByKey,
         "UPDATE 经历 SET 职务 = '别处' WHERE ID = 1",
         {{"单位", unit}},
         "本页单位/别处/2001-09-01/A   /说明一"},
        {"in the change log: dates and fixed texts in their stored forms",
         Reader::ClientByKey,
         "",
         {{"开始", QDateTime(QDate(2002, 3, 4), QTime(0, 0))}, {"编号", QStringLiteral("C")}},
         "甲所/研究员/2002-03-04 00:00:00/C   /说明一"},
        {"found by all values: another column changed elsewhere",
         Reader::ClientByAllValues,
         "UPDATE 经历 SET 职务 = '别处' WHERE ID = 1",
         {{"单位", unit}},
         nullptr},
    };
    // Each case starts from its own folder and freshly filled database, so no case sees another's
    // writes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        auto page = makeDatabase(folder, kScript);
        page->execute(kRows);
        // A second connection to the same file stands for the other program.
        auto other = Connection::open(folder.path(QStringLiteral("test.db")), kTestPassword);

        Query query(page.get());
        query.setSql(QStringLiteral("SELECT * FROM 经历 WHERE 候选人ID = :ID ORDER BY ID"));
        query.setParam(QStringLiteral("ID"), 1);
        Provider provider(&query);
        // Only the ClientDataSet goes through the provider, so the mode has no effect on the Query
        // cases.
        provider.updateMode = c.reader == Reader::ClientByAllValues ? UpdateMode::WhereAll : UpdateMode::WhereKeyOnly;
        ClientDataSet client;
        client.setProvider(&provider);
        // The cast gives both branches of the conditional the common type DataSet&.
        DataSet& rows = c.reader == Reader::Query ? static_cast<DataSet&>(query) : client;
        // The rows are read here, before the change elsewhere, so the page holds the old values
        // when it saves.
        rows.open();

        // An empty statement means nothing happens elsewhere.
        if (*c.elsewhere)
            other->execute(QString::fromUtf8(c.elsewhere));
        // Snapshot taken after the other change but before the save. A refused save must leave
        // exactly this.
        const std::vector<std::string> leftElsewhere = tableRows(*other);

        try {
            save(rows, c);
            if (!c.savedRow)
                ADD_FAILURE() << "the save overwrote the change made elsewhere";
        } catch (const EngineError& e) {
            if (c.savedRow)
                ADD_FAILURE() << "the save was refused: " << e.message().toStdString();
            else
                EXPECT_TRUE(e.message().contains(kChangedMessage)) << e.message().toStdString();
        }
        if (c.savedRow) {
            // Row 2 is never touched, so it must still read as it did before the save.
            EXPECT_EQ(tableRows(*other), (std::vector<std::string>{c.savedRow, leftElsewhere[1]}));
        } else {
            EXPECT_EQ(tableRows(*other), leftElsewhere);
        }
        // Whether the save succeeded or was refused, the page's connection must be left outside
        // any transaction.
        EXPECT_FALSE(page->inTransaction());
    }
}
