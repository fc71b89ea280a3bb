/*
 * Tests the candidate editor through CandidateFixture: which datasets and tabs it opens, how a
 * save checks and writes them, and how cancelling or closing treats pending changes. Each test
 * works on the fixture's open editor for candidateId. It changes fields through dataSet(stem) or
 * drives the tab framework's list actions through ListProbe, then calls save() and reads the
 * stored row back with scalar queries. Messages the editor shows collect in messages, and answer()
 * queues the replies to its questions.
 */
#include "data/engine/client_dataset.h"
#include "data/engine/engine_error.h"
#include "support/candidate_fixture.h"
#include "widgets/action.h"

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;

namespace {

// Drives the list actions of the tab framework on the education list.
class ListProbe : public BaseTab {
public:
    // Runs the base setup first, then takes the dataset named SchoolRecord as the list. The cap of
    // six rows is the limit that the list test fills up to.
    void setUp(const std::vector<DataSet*>& dataSets) override
    {
        BaseTab::setUp(dataSets);
        for (DataSet* ds : dataSets)
            if (ds->objectName() == QStringLiteral("SchoolRecord"))
                setListDataSet(ds);
        setMaxRows(6);
    }
};

class CandidateEditorTest : public CandidateFixture {
protected:
    // Binds candidateId as :id, so every SQL passed in must use that parameter. The single value
    // comes back as text.
    QString stored(const QString& sql) { return scalar(sql, {{QStringLiteral("id"), candidateId}}).toString(); }
    void setField(const QString& stem, const QString& field, const QVariant& value)
    {
        // Only puts the row into edit and sets the value; nothing is submitted, so the change
        // stays pending until a submit or save.
        ClientDataSet& ds = dataSet(stem);
        ds.edit();
        ds.field(field).setValue(value);
    }
    QStringList schools(ClientDataSet& ds)
    {
        // Concatenates 序号 and 学校 so that one string such as "1甲" checks both the number and the
        // order. It leaves the cursor at the end of the dataset.
        QStringList rows;
        for (ds.first(); !ds.atEnd(); ds.next())
            rows << ds.field(QStringLiteral("序号")).asString() + ds.field(QStringLiteral("学校")).asString();
        return rows;
    }
    void addSchool(ListProbe& probe, const QString& school)
    {
        // Only the school is set here; the tests expect the list action to supply the row's 序号.
        probe.appendRow();
        probe.listDataSet()->field(QStringLiteral("学校")).setValue(school);
        probe.listDataSet()->submit();
    }
    int academician(int division, int n)
    {
        // Returns the n-th academician of a division, counting from zero by ID. It returns 0 when
        // the offset passes the last row, because a null value converts to 0.
        return scalar(QStringLiteral("SELECT ID FROM 院士 WHERE 学部ID = :d ORDER BY ID LIMIT 1 OFFSET :n"),
                      {{QStringLiteral("d"), division}, {QStringLiteral("n"), n}})
            .toInt();
    }
    QString academicianName(int id)
    {
        return scalar(QStringLiteral("SELECT 姓名 FROM 院士 WHERE ID = :id"), {{QStringLiteral("id"), id}}).toString();
    }
    void addAcademician(int id)
    {
        // The division is always 1, which matches every academician(1, n) call in these tests.
        ClientDataSet& list = dataSet(QStringLiteral("AcadList"));
        list.append();
        list.field(QStringLiteral("提名院士所在学部ID")).setValue(1);
        list.field(QStringLiteral("提名院士ID")).setValue(id);
        list.submit();
    }
};

} // namespace

TEST_F(CandidateEditorTest, OpensEveryDatasetInOrderWithNothingPending)
{
    // Fourteen datasets in this order, one for each of the fourteen tabs checked below.
    const QStringList expected{
        QStringLiteral("Party"),       QStringLiteral("SchoolRecord"), QStringLiteral("Experience"),
        QStringLiteral("PartTimeJob"), QStringLiteral("Prize"),        QStringLiteral("Patent"),
        QStringLiteral("Paper"),       QStringLiteral("Fruit"),        QStringLiteral("Candidate"),
        QStringLiteral("ExtraInfo"),   QStringLiteral("Company"),      QStringLiteral("Contact"),
        QStringLiteral("SocietyJob"),  QStringLiteral("AcadList")};
    QStringList names;
    for (DataSet* ds : editor->dataSets())
        names << ds->objectName();
    EXPECT_EQ(names, expected);
    EXPECT_EQ(editor->tabs().size(), 14u);
    EXPECT_EQ(editor->tabs().front()->caption(), QStringLiteral("基本资料"));
    EXPECT_EQ(editor->tabs().back()->caption(), QStringLiteral("提名意见"));
    // The Candidate dataset must not expose the 是否删除 column.
    EXPECT_EQ(dataSet(QStringLiteral("Candidate")).findField(QStringLiteral("是否删除")), nullptr);
    // A freshly opened dossier has nothing pending, so save starts disabled.
    EXPECT_FALSE(saveEnabled());
}

TEST_F(CandidateEditorTest, IdentityNumberMustBeUniqueAmongLiveCandidates)
{
    // The third argument marks the second candidate as deleted, so only A100 belongs to a live
    // candidate.
    insertCandidate(QStringLiteral("别人"), QStringLiteral("A100"));
    insertCandidate(QStringLiteral("已删"), QStringLiteral("B200"), QStringLiteral("是"));

    // " a100 " is trimmed and upper-cased before the comparison, so it collides with A100, and the
    // message shows the normalised form.
    setField(QStringLiteral("Candidate"), QStringLiteral("证件号码"), QStringLiteral(" a100 "));
    save();
    EXPECT_EQ(messages, QStringList{QStringLiteral("身份证件号 A100 已存在，无法保存信息！")});
    EXPECT_EQ(stored(QStringLiteral("SELECT 证件号码 FROM 候选人 WHERE ID = :id")),
              QStringLiteral("110101196001010011"));
    // The rejected value stays pending, so save remains enabled.
    EXPECT_TRUE(saveEnabled());

    // B200 belongs only to a deleted candidate, so it is accepted and stored normalised as "B200".
    setField(QStringLiteral("Candidate"), QStringLiteral("证件号码"), QStringLiteral("b200 "));
    save();
    EXPECT_EQ(stored(QStringLiteral("SELECT 证件号码 FROM 候选人 WHERE ID = :id")), QStringLiteral("B200"));

    setField(QStringLiteral("Candidate"), QStringLiteral("姓名"), QStringLiteral("改名"));
    save(); // its own row never counts
    EXPECT_EQ(stored(QStringLiteral("SELECT 姓名 FROM 候选人 WHERE ID = :id")), QStringLiteral("改名"));
    // Only the first, rejected save produced a message.
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(CandidateEditorTest, ListActionsKeepNumbersWithoutGapsWithinTheLimit)
{
    ListProbe probe;
    probe.setUp(editor->dataSets());
    for (const char* school : {"甲", "乙", "丙"})
        addSchool(probe, QString::fromUtf8(school));
    ClientDataSet& list = dataSet(QStringLiteral("SchoolRecord"));
    // Appending three rows numbers them 1 to 3 in the order they were added.
    EXPECT_EQ(schools(list), (QStringList{QStringLiteral("1甲"), QStringLiteral("2乙"), QStringLiteral("3丙")}));

    list.findRow(QStringLiteral("学校"), QStringLiteral("乙"));
    // Moving 乙 up swaps its number with 甲, so the numbers stay 1..3 while the schools change
    // places.
    probe.moveRowUp();
    EXPECT_EQ(list.field(QStringLiteral("学校")).asString(), QStringLiteral("乙")) << "the selection follows";
    EXPECT_EQ(schools(list), (QStringList{QStringLiteral("1乙"), QStringLiteral("2甲"), QStringLiteral("3丙")}));
    list.findRow(QStringLiteral("学校"), QStringLiteral("甲"));
    probe.moveRowDown();
    EXPECT_EQ(schools(list), (QStringList{QStringLiteral("1乙"), QStringLiteral("2丙"), QStringLiteral("3甲")}));

    // The actions' enabled state is refreshed explicitly before it is read.
    probe.moveUpAction()->reevaluate();
    probe.moveDownAction()->reevaluate();
    EXPECT_TRUE(probe.moveUpAction()->isEnabled());
    EXPECT_FALSE(probe.moveDownAction()->isEnabled()) << "the last row cannot move down";

    list.findRow(QStringLiteral("学校"), QStringLiteral("乙"));
    // Deleting the first row renumbers the rest: 丙 goes from 2 to 1 and 甲 from 3 to 2, leaving no
    // gap.
    probe.deleteRow();
    EXPECT_EQ(schools(list), (QStringList{QStringLiteral("1丙"), QStringLiteral("2甲")}));

    // Two remaining rows plus four new ones make six, the cap set in ListProbe.
    for (const char* school : {"丁", "戊", "己", "庚"})
        addSchool(probe, QString::fromUtf8(school));
    probe.appendAction()->reevaluate();
    EXPECT_FALSE(probe.appendAction()->isEnabled()) << "six rows is the limit";

    save();
    // Reopening reads the rows back from the database, so the order and numbers shown are the
    // saved ones.
    openEditor(candidateId);
    EXPECT_EQ(schools(dataSet(QStringLiteral("SchoolRecord"))),
              (QStringList{QStringLiteral("1丙"), QStringLiteral("2甲"), QStringLiteral("3丁"), QStringLiteral("4戊"),
                           QStringLiteral("5己"), QStringLiteral("6庚")}));
    for (ClientDataSet& l = dataSet(QStringLiteral("SchoolRecord")); !l.atEnd(); l.next())
        EXPECT_GT(l.field(QStringLiteral("ID")).asInteger(), 0);
}

TEST_F(CandidateEditorTest, DisciplineIsTheMostSpecificLevelSet)
{
    // Only the first level is set, so the stored 学科ID must equal that first-level ID.
    const int first = scalar(QStringLiteral("SELECT ID FROM 视图一级学科 WHERE 学部ID = 1 LIMIT 1")).toInt();
    setField(QStringLiteral("Candidate"), QStringLiteral("一级学科ID"), first);
    save();
    EXPECT_EQ(stored(QStringLiteral("SELECT 学科ID FROM 候选人 WHERE ID = :id")).toInt(), first);

    // Clearing the only level that was set leaves 学科ID null after the save.
    setField(QStringLiteral("Candidate"), QStringLiteral("一级学科ID"), QVariant());
    save();
    EXPECT_TRUE(
        scalar(QStringLiteral("SELECT 学科ID FROM 候选人 WHERE ID = :id"), {{QStringLiteral("id"), candidateId}})
            .isNull());
}

TEST_F(CandidateEditorTest, NominatingAcademiciansAreListedOnTheCandidate)
{
    const int a = academician(1, 0);
    const int b = academician(1, 1);
    const int c = academician(1, 2);
    addAcademician(a);
    addAcademician(b);
    // 提名院士列表 on Candidate is rebuilt as soon as an academician row is submitted, before any save.
    EXPECT_EQ(dataSet(QStringLiteral("Candidate")).field(QStringLiteral("提名院士列表")).asString().trimmed(),
              academicianName(a) + QStringLiteral(",") + academicianName(b));
    addAcademician(c);
    ClientDataSet& list = dataSet(QStringLiteral("AcadList"));
    // Removing a's row drops a's name from the list, leaving b and c in row order.
    list.findRow(QStringLiteral("提名院士ID"), a);
    list.removeCurrentRow();
    EXPECT_EQ(dataSet(QStringLiteral("Candidate")).field(QStringLiteral("提名院士列表")).asString().trimmed(),
              academicianName(b) + QStringLiteral(", ") + academicianName(c));
    save();
    EXPECT_EQ(stored(QStringLiteral("SELECT 提名院士列表 FROM 候选人 WHERE ID = :id")).trimmed(),
              academicianName(b) + QStringLiteral(", ") + academicianName(c));
    // The ID > 0 filter counts rows that were written with keys; a's removed row is not among
    // them, which leaves two.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人提名院士 WHERE 候选人ID = :id AND ID > 0"),
                     {{QStringLiteral("id"), candidateId}})
                  .toInt(),
              2);
}

TEST_F(CandidateEditorTest, AnAcademicianRowNeedsAnAcademician)
{
    ClientDataSet& list = dataSet(QStringLiteral("AcadList"));
    list.append();
    list.field(QStringLiteral("提名院士所在学部ID")).setValue(1);
    // Submitting without 提名院士ID throws Abort, and the row stays in Insert state.
    EXPECT_THROW(list.submit(), Abort);
    EXPECT_EQ(list.state(), DataSetState::Insert);
    // The save fails on the same unfinished row, so the message appears a second time and nothing
    // reaches 候选人提名院士.
    EXPECT_FALSE(editor->saveAction()->execute());
    EXPECT_EQ(messages, (QStringList{QStringLiteral("请选择提名院士！"), QStringLiteral("请选择提名院士！")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人提名院士")).toInt(), 0);
}

TEST_F(CandidateEditorTest, CancelRestoresTheLoadedDossier)
{
    ListProbe probe;
    probe.setUp(editor->dataSets());
    addSchool(probe, QStringLiteral("甲"));
    // The save fixes 甲 as the loaded state that cancelling returns to.
    save();
    addSchool(probe, QStringLiteral("乙"));
    setField(QStringLiteral("Candidate"), QStringLiteral("姓名"), QStringLiteral("临时"));
    EXPECT_TRUE(saveEnabled());
    // Cancelling discards the unsaved row 乙 and the name change, restoring the fixture's name 测试人,
    // and leaves nothing pending.
    editor->cancelChanges();
    EXPECT_EQ(schools(dataSet(QStringLiteral("SchoolRecord"))), QStringList{QStringLiteral("1甲")});
    EXPECT_EQ(dataSet(QStringLiteral("Candidate")).field(QStringLiteral("姓名")).asString(), QStringLiteral("测试人"));
    EXPECT_FALSE(saveEnabled());
}

TEST_F(CandidateEditorTest, LeavingWithUnsavedChangesAsksFirst)
{
    // With nothing pending, closing neither asks nor shows a message.
    EXPECT_TRUE(editor->canClose());
    EXPECT_TRUE(messages.isEmpty());
    setField(QStringLiteral("Contact"), QStringLiteral("电子邮箱"), QStringLiteral("a@b.cn"));
    // The first question is answered no, which keeps the editor open; the second is answered yes,
    // which lets it close.
    answer({false, true});
    EXPECT_FALSE(editor->canClose());
    EXPECT_TRUE(editor->canClose());
    EXPECT_EQ(messages,
              (QStringList{QStringLiteral("候选人信息尚未保存，要继续吗？"),
                           QStringLiteral("候选人信息尚未保存，要继续吗？")}));
}

TEST_F(CandidateEditorTest, ChangingAProvinceClearsItsDistrict)
{
    ClientDataSet& candidate = dataSet(QStringLiteral("Candidate"));
    candidate.edit();
    candidate.field(QStringLiteral("籍贯地区")).setValue(QStringLiteral("某县"));
    candidate.field(QStringLiteral("出生地地区")).setValue(QStringLiteral("某区"));
    // A new native province clears only the native district; the birthplace district keeps its
    // value until its own province changes.
    candidate.field(QStringLiteral("籍贯省市ID")).setValue(2);
    EXPECT_TRUE(candidate.field(QStringLiteral("籍贯地区")).isNull());
    EXPECT_EQ(candidate.field(QStringLiteral("出生地地区")).asString(), QStringLiteral("某区"));
    candidate.field(QStringLiteral("出生地省市ID")).setValue(3);
    EXPECT_TRUE(candidate.field(QStringLiteral("出生地地区")).isNull());
}

TEST_F(CandidateEditorTest, ASaveThatFailsWritesNothingAndKeepsEverythingPending)
{
    ListProbe probe;
    probe.setUp(editor->dataSets());
    // Party is the first dataset in save order, so its row would be the first to be written.
    setField(QStringLiteral("Party"), QStringLiteral("党派名称"), QStringLiteral("中国共产党"));
    dataSet(QStringLiteral("Party")).submit();
    addSchool(probe, QString(60, QChar(0x5B66))); // longer than the school column
    setField(QStringLiteral("Candidate"), QStringLiteral("姓名"), QStringLiteral("新名字"));

    // The school row overflows its column, so the save throws EngineError. The checks that follow
    // show that no table, not even Party, kept a write.
    EXPECT_THROW(save(), EngineError);
    EXPECT_EQ(stored(QStringLiteral("SELECT 姓名 FROM 候选人 WHERE ID = :id")), QStringLiteral("测试人"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人所属党派")).toInt(), 0)
        << "an earlier table kept its write";
    // Both datasets keep their changes pending, so the same save can be tried again.
    EXPECT_TRUE(dataSet(QStringLiteral("Party")).hasPendingChanges());
    EXPECT_TRUE(dataSet(QStringLiteral("Candidate")).hasPendingChanges());
    EXPECT_TRUE(saveEnabled());

    // Once the bad value is mended, the same changes save whole.
    ClientDataSet& list = dataSet(QStringLiteral("SchoolRecord"));
    // The bad school is the only SchoolRecord row, so first() lands on it.
    list.first();
    list.edit();
    list.field(QStringLiteral("学校")).setValue(QStringLiteral("清华"));
    list.submit();
    save();
    EXPECT_EQ(stored(QStringLiteral("SELECT 姓名 FROM 候选人 WHERE ID = :id")), QStringLiteral("新名字"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人所属党派")).toInt(), 1);
    EXPECT_FALSE(saveEnabled());
}

TEST_F(CandidateEditorTest, PhotoAndDocumentAreNotReadWhenTheEditorOpens)
{
    // Gives both blobs known values before the editor reads the dossier.
    dataModule->connection()->execute(
        QStringLiteral("UPDATE 候选人补充信息 SET 照片 = X'01', 主要成就文档 = X'02' WHERE 候选人ID = :id"),
        {{QStringLiteral("id"), candidateId}});
    openEditor(candidateId);
    // Changed after opening: a value read at opening would still be the old one.
    dataModule->connection()->execute(
        QStringLiteral("UPDATE 候选人补充信息 SET 照片 = X'0A0B', 主要成就文档 = X'0C' WHERE 候选人ID = :id"),
        {{QStringLiteral("id"), candidateId}});
    ClientDataSet& extra = dataSet(QStringLiteral("ExtraInfo"));
    // The values read are the ones written after opening, so the blobs are fetched when the fields
    // are accessed, and that fetch leaves nothing pending.
    EXPECT_EQ(extra.field(QStringLiteral("照片")).asBytes(), QByteArray("\x0A\x0B"));
    EXPECT_EQ(extra.field(QStringLiteral("主要成就文档")).asBytes(), QByteArray("\x0C"));
    EXPECT_FALSE(extra.hasPendingChanges());
}
