// A candidate's dossier without its editor: loading, numbering of new rows, the rules rows keep,
// a save that writes all or nothing, and a check that sees unsaved changes and writes nothing.
#include "candidate/dossier.h"
#include "candidate/dossier_tables.h"
#include "core/value_checks.h"
#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/client_dataset.h"
#include "data/engine/engine_error.h"
#include "support/test_databases.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using namespace qvr;
using namespace qvr::data;
using namespace qvr::testing;

namespace {

// This is the UUID of the fixture's candidate; new rows are expected to copy it into 候选人UUID.
const QString kUuid = QStringLiteral("{0A1B2C3D-0000-0000-0000-000000000001}");

// Each test gets a fresh copy of the delivered database in a temporary folder and one inserted
// candidate with rows in three tables. It also gets a Dossier loaded for that candidate.
class DossierTest : public ::testing::Test {
public: // the cases of a table reach them too
    void SetUp() override
    {
        // open returns an error text, and an empty text means success. ASSERT ends SetUp on
        // failure, so no test body runs without a database.
        ASSERT_TRUE(module.open(copyDeliveredDatabase(folder), databasePassword()).isEmpty());
        candidateId = insertCandidate(QStringLiteral("测试人"), QStringLiteral("110101196001010011"), kUuid);
        dossier = std::make_unique<Dossier>(module);
        dossier->load(candidateId);
    }

    int insertCandidate(const QString& name, const QString& idNumber, const QString& uuid)
    {
        // Every candidate gets the year 2011, division 1 and channel 1; other tests compare new
        // rows against this year.
        db().execute(
            QStringLiteral("INSERT INTO 候选人 (增选年度, 姓名, 证件类型, 证件号码, 性别, 出生日期, 拟提名学部ID, "
                           "提名渠道ID, 候选人UUID, 是否删除) VALUES ('2011', :name, '居民身份证', :number, '男', "
                           "'1960-01-01 00:00:00', 1, 1, :uuid, '否')"),
            {{QStringLiteral("name"), name}, {QStringLiteral("number"), idNumber}, {QStringLiteral("uuid"), uuid}});
        // The id is read at once, because the inserts below would replace lastInsertId.
        const int id = int(db().lastInsertId());
        // Each of these tables gets one row for the candidate, so the dossier loads one record
        // from each of them.
        for (const char* table : {"候选人补充信息", "候选人工作单位", "候选人联系信息"})
            db().execute(QStringLiteral("INSERT INTO %1 (候选人ID, 增选年度, 候选人UUID) VALUES (:id, '2011', :uuid)")
                             .arg(QString::fromUtf8(table)),
                         {{QStringLiteral("id"), id}, {QStringLiteral("uuid"), uuid}});
        return id;
    }
    Connection& db() { return *module.connection(); }
    // Runs a query with :id bound to the fixture candidate and returns its single value. It reads
    // the database directly, so it sees saved data only.
    QVariant stored(const char* sql)
    {
        return db().scalar(QString::fromUtf8(sql), {{QStringLiteral("id"), candidateId}});
    }
    // Looks a data set up by its stem; only stems from dossierTables() are passed here.
    ClientDataSet& table(const char* stem) { return *dossier->dataSet(QString::fromUtf8(stem)); }
    // Leaves the record in edit without submitting it. Tests that need the value posted call
    // submit themselves, and save works on the edit as it stands.
    void set(const char* stem, const char* column, const QVariant& value)
    {
        ClientDataSet& ds = table(stem);
        ds.edit();
        ds.field(QString::fromUtf8(column)).setValue(value);
    }
    // Appends and posts one party row, which stays local to the data set until save.
    void addParty(const QString& name)
    {
        ClientDataSet& party = table("Party");
        party.append();
        party.field(QStringLiteral("党派名称")).setValue(name);
        party.submit();
    }

    // It is declared before module so that it is destroyed after it: the database closes before
    // its folder is removed.
    TempFolder folder;
    DataModule module;
    std::unique_ptr<Dossier> dossier;
    int candidateId = 0;
};

} // namespace

TEST_F(DossierTest, LoadsTheCandidatesRowsOfEveryTable)
{
    // A second candidate with its own party and school rows checks that loading filters by
    // candidate.
    const int other = insertCandidate(QStringLiteral("别人"), QStringLiteral("A100"), QStringLiteral("{other}"));
    for (int id : {candidateId, other})
        db().execute(QStringLiteral("INSERT INTO 候选人所属党派 (候选人ID, 序号, 党派名称) VALUES (:id, 1, :name)"),
                     {{QStringLiteral("id"), id}, {QStringLiteral("name"), QString::number(id)}});
    db().execute(QStringLiteral("INSERT INTO 候选人主要学历 (候选人ID, 序号, 学校) VALUES (:id, 1, '别校')"),
                 {{QStringLiteral("id"), other}});
    // The dossier is loaded again so that the rows just inserted into the database are read.
    dossier->load(candidateId);

    ASSERT_EQ(dossier->dataSets().size(), dossierTables().size());
    for (size_t i = 0; i < dossierTables().size(); ++i) {
        const DossierTable& t = dossierTables()[i];
        SCOPED_TRACE(t.stem.toStdString());
        EXPECT_EQ(dossier->dataSets()[i], dossier->dataSet(t.stem)) << "written in the order of the table list";
        EXPECT_EQ(dossier->dataSets()[i]->objectName(), t.stem) << "the tabs find it by its stem";
        EXPECT_TRUE(dossier->dataSets()[i]->active());
        EXPECT_EQ(stemOfDossierTable(t.table), t.stem);
    }
    // Unknown stems give null, and a table outside the list gives an empty stem.
    EXPECT_EQ(dossier->dataSet(QStringLiteral("Nothing")), nullptr);
    EXPECT_EQ(stemOfDossierTable(QStringLiteral("院士")), QString());

    EXPECT_EQ(table("Candidate").recordCount(), 1);
    EXPECT_EQ(table("Candidate").field(QStringLiteral("姓名")).asString(), QStringLiteral("测试人"));
    // The 是否删除 column is not part of the loaded candidate data set.
    EXPECT_EQ(table("Candidate").findField(QStringLiteral("是否删除")), nullptr);
    EXPECT_EQ(table("Party").recordCount(), 1);
    // The party name was set to the owning candidate's id, so this value shows whose row was
    // loaded.
    EXPECT_EQ(table("Party").field(QStringLiteral("党派名称")).asString(), QString::number(candidateId));
    // Only the other candidate has a school row.
    EXPECT_TRUE(table("SchoolRecord").isEmpty());
    EXPECT_EQ(table("Contact").recordCount(), 1);
    // A fresh load counts as having no changes.
    EXPECT_FALSE(dossier->hasChanges());
}

TEST_F(DossierTest, NewRowsFollowTheLastNumberAndBelongToTheCandidate)
{
    // There are two party rows numbered 1 and 2, so a new party row should get 3, while other
    // numbered tables, which have no rows, start at 1.
    db().execute(
        QStringLiteral("INSERT INTO 候选人所属党派 (候选人ID, 序号, 党派名称) VALUES (:id, 1, '甲'), (:id, 2, '乙')"),
        {{QStringLiteral("id"), candidateId}});
    dossier->load(candidateId);

    for (const DossierTable& t : dossierTables()) {
        // This table is skipped; only the tables holding rows under the candidate are appended to.
        if (t.stem == QStringLiteral("Candidate"))
            continue;
        SCOPED_TRACE(t.stem.toStdString());
        ClientDataSet& ds = *dossier->dataSet(t.stem);
        ds.append();
        EXPECT_EQ(ds.field(QStringLiteral("候选人ID")).asInteger(), candidateId);
        EXPECT_EQ(ds.field(QStringLiteral("候选人UUID")).asString(), kUuid);
        EXPECT_EQ(ds.field(QStringLiteral("增选年度")).asString(), QStringLiteral("2011"));
        EXPECT_FALSE(ds.field(QStringLiteral("创建时间")).isNull());
        if (t.numbered) {
            EXPECT_EQ(ds.field(QStringLiteral("序号")).asInteger(), t.stem == QStringLiteral("Party") ? 3 : 1);
        }
        // revert drops the appended row, so later checks see only the stored rows.
        ds.revert();
    }

    // After 丙 is posted as number 3 the next append gets 4, so numbering also counts posted rows
    // that are not yet saved.
    addParty(QStringLiteral("丙"));
    table("Party").append();
    EXPECT_EQ(table("Party").field(QStringLiteral("序号")).asInteger(), 4) << "a posted new row counts";
    table("Party").revert();
}

TEST_F(DossierTest, RowsKeepTheirRules)
{
    // The discipline is the most specific level chosen.
    set("Candidate", "一级学科ID", 11);
    table("Candidate").field(QStringLiteral("二级学科ID")).setValue(12);
    table("Candidate").submit();
    // For example, first level 11 and second level 12 give 学科ID 12; clearing the second level
    // makes it fall back to 11.
    EXPECT_EQ(table("Candidate").field(QStringLiteral("学科ID")).asInteger(), 12);
    set("Candidate", "二级学科ID", QVariant());
    table("Candidate").submit();
    EXPECT_EQ(table("Candidate").field(QStringLiteral("学科ID")).asInteger(), 11);

    // Another province leaves no district chosen.
    set("Candidate", "籍贯地区", QStringLiteral("某县"));
    table("Candidate").field(QStringLiteral("籍贯省市ID")).setValue(2);
    // Changing the province clears the district in the same record, before any submit.
    EXPECT_TRUE(table("Candidate").field(QStringLiteral("籍贯地区")).isNull());
    table("Candidate").submit();

    // An academician row needs its academician; the candidate lists their names.
    QStringList told;
    // Each refusal text is captured instead of shown, so the message can be compared.
    dossier->tellRefusal = [&told](const QString& message) { told << message; };
    ClientDataSet& academicians = table("AcadList");
    academicians.append();
    // The submit throws Abort and the row stays appended, so the same record can be completed and
    // submitted below.
    EXPECT_THROW(academicians.submit(), Abort);
    EXPECT_EQ(told, QStringList{QStringLiteral("请选择提名院士！")});
    // The first academician by ID in the delivered data is used, so no particular one is assumed.
    const int academician = db().scalar(QStringLiteral("SELECT ID FROM 院士 ORDER BY ID LIMIT 1")).toInt();
    academicians.field(QStringLiteral("提名院士ID")).setValue(academician);
    academicians.submit();
    // The two names are compared after trimming, so only the name itself must match.
    EXPECT_EQ(table("Candidate").field(QStringLiteral("提名院士列表")).asString().trimmed(),
              db().scalar(QStringLiteral("SELECT 姓名 FROM 院士 WHERE ID = :id"), {{QStringLiteral("id"), academician}})
                  .toString()
                  .trimmed());
}

// A refused save writes nothing, tells why and names the value to blame.
TEST_F(DossierTest, SaveRefusesValuesThatMayNotBeSaved)
{
    // A live candidate with the number A100 makes the duplicate-number case possible.
    insertCandidate(QStringLiteral("别人"), QStringLiteral("A100"), QStringLiteral("{other}"));
    // Tomorrow is a future birth date on whatever day the test runs.
    const QDate tomorrow = QDate::currentDate().addDays(1);
    const struct {
        const char* name;
        const char* stem;
        const char* column;
        QVariant value;
        const char* blamedStem;
        QString message;
    } cases[] = {
        {"empty name", "Candidate", "姓名", QStringLiteral("  "), "Candidate",
         QStringLiteral("姓名不能为空，请填写后再保存。")},
        {"empty division", "Candidate", "拟提名学部ID", QVariant(), "Candidate",
         QStringLiteral("拟提名学部不能为空，请选择后再保存。")},
        {"birth date to come", "Candidate", "出生日期", QDateTime(tomorrow, QTime(0, 0)), "Candidate",
         birthDateProblem(QStringLiteral("出生日期"), tomorrow)},
        {"number of another live candidate", "Candidate", "证件号码", QStringLiteral(" a100 "), "",
         QStringLiteral("身份证件号 A100 已存在，无法保存信息！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first adds a valid party row, so a refused save can be shown to have written
        // none of it.
        addParty(QStringLiteral("中国共产党"));
        set(c.stem, c.column, c.value);
        // In the last case, " a100 " matches the other candidate's A100, and the message names the
        // number as A100.
        const std::optional<SaveRefusal> refusal = dossier->save();
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->message, c.message);
        EXPECT_EQ(refusal->stem, QString::fromUtf8(c.blamedStem));
        // An empty blamedStem means the refusal names neither a stem nor a column; otherwise the
        // blamed column is the one that was set.
        EXPECT_EQ(refusal->column, *c.blamedStem ? QString::fromUtf8(c.column) : QString());
        // No party row is stored, although the row itself is valid.
        EXPECT_EQ(stored("SELECT COUNT(*) FROM 候选人所属党派 WHERE 候选人ID = :id").toInt(), 0);
        EXPECT_TRUE(dossier->hasChanges());
        // cancelChanges returns to the loaded state, so each case starts from the same rows.
        dossier->cancelChanges();
        EXPECT_FALSE(dossier->hasChanges());
    }
    // The number is stored as compared.
    set("Candidate", "证件号码", QStringLiteral(" 11010119600101001x "));
    // For example, " 11010119600101001x " is saved as 11010119600101001X, trimmed and with x in
    // upper case.
    EXPECT_FALSE(dossier->save().has_value());
    EXPECT_EQ(stored("SELECT 证件号码 FROM 候选人 WHERE ID = :id").toString(), QStringLiteral("11010119600101001X"));
}

// What is only of an unusual shape is the user's to keep: saved as it is, listed as a doubt.
TEST_F(DossierTest, OddAddressesPostcodesAndPeriodsAreSavedAndListedAsDoubts)
{
    // Nothing is doubtful before any change is made.
    EXPECT_TRUE(dossier->doubtfulValues().isEmpty());
    set("Contact", "电子邮箱", QStringLiteral("wang@example"));
    set("Contact", "家庭邮政编码", QStringLiteral("75008"));
    set("Company", "邮编", QStringLiteral("K1A0B1"));
    ClientDataSet& career = table("Experience");
    career.append();
    // This period ends before it starts, yet it is saved and only listed as a doubt.
    career.field(QStringLiteral("开始年月")).setValue(QStringLiteral("1983.9"));
    career.field(QStringLiteral("结束年月")).setValue(QStringLiteral("1980.12"));
    career.submit();
    ClientDataSet& education = table("SchoolRecord");
    education.append();
    education.field(QStringLiteral("开始年月")).setValue(QStringLiteral("1979-09"));
    education.field(QStringLiteral("结束年月")).setValue(QStringLiteral("至今")); // no "至今" for a finished school
    education.submit();

    // save gives no refusal and clears all changes, while the odd values are stored as typed.
    EXPECT_FALSE(dossier->save().has_value());
    EXPECT_FALSE(dossier->hasChanges());
    EXPECT_EQ(stored("SELECT 电子邮箱 || 家庭邮政编码 FROM 候选人联系信息 WHERE 候选人ID = :id").toString(),
              QStringLiteral("wang@example75008"));
    EXPECT_EQ(stored("SELECT 开始年月 || '-' || 结束年月 FROM 候选人主要经历 WHERE 候选人ID = :id").toString(),
              QStringLiteral("1983.9-1980.12"));
    // The expected list runs in this order: the contact fields, the company postcode, then row
    // doubts. Each row doubt is prefixed with its table's label and its row number counted from 1.
    EXPECT_EQ(dossier->doubtfulValues(),
              (QStringList{emailProblem(QStringLiteral("电子邮箱"), QStringLiteral("wang@example")),
                           postcodeProblem(QStringLiteral("家庭邮政编码"), QStringLiteral("75008")),
                           postcodeProblem(QStringLiteral("工作单位的邮政编码"), QStringLiteral("K1A0B1")),
                           QStringLiteral("主要学历第1行：")
                               + yearMonthProblem(QStringLiteral("开始年月"), QStringLiteral("1979-09"), false),
                           QStringLiteral("主要学历第1行：")
                               + yearMonthProblem(QStringLiteral("结束年月"), QStringLiteral("至今"), false),
                           QStringLiteral("主要经历第1行：")
                               + periodProblem(QStringLiteral("开始年月"), QStringLiteral("1983.9"),
                                               QStringLiteral("结束年月"), QStringLiteral("1980.12"))}));
}

// One table that cannot be written (written after others were) leaves the database as it was
// and every change pending; once mended, the same changes save whole.
TEST_F(DossierTest, SaveWritesEverythingOrNothing)
{
    // Each case spoils one change so that the save fails partway through, then mends it and saves
    // again.
    const struct {
        const char* name;
        std::function<void(DossierTest&)> spoil;
        std::function<void(DossierTest&)> mend;
    } cases[] = {
        {"value longer than its column",
         [](DossierTest& t) { t.set("Contact", "通讯地址", QString(101, QChar(0x8DEF))); },
         [](DossierTest& t) {
             // The mend puts back a short address and posts it.
             t.set("Contact", "通讯地址", QStringLiteral("北京"));
             t.table("Contact").submit();
         }},
        {"row changed elsewhere since it was loaded",
         [](DossierTest& t) {
             // The row is changed in the database behind the loaded data set, so the dossier's
             // edit of the same row conflicts on save.
             t.db().execute(QStringLiteral("UPDATE 候选人联系信息 SET 通讯地址 = '别处' WHERE 候选人ID = :id"),
                            {{QStringLiteral("id"), t.candidateId}});
             t.set("Contact", "通讯地址", QStringLiteral("这里"));
         },
         [](DossierTest& t) { t.table("Contact").revertAll(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The dossier is loaded again so each case starts from the database as it was restored at
        // the end of the case before.
        dossier->load(candidateId);
        addParty(QStringLiteral("中国共产党"));
        set("Candidate", "姓名", QStringLiteral("新名字"));
        // The candidate and party changes are posted, so tables written before Contact have
        // changes to write when it fails.
        table("Candidate").submit();
        c.spoil(*this);

        // The engine error leaves save as an exception rather than a SaveRefusal.
        EXPECT_THROW(dossier->save(), EngineError);
        // The old name and zero party rows show that the earlier writes were undone.
        EXPECT_EQ(stored("SELECT 姓名 FROM 候选人 WHERE ID = :id").toString(), QStringLiteral("测试人"));
        EXPECT_EQ(stored("SELECT COUNT(*) FROM 候选人所属党派 WHERE 候选人ID = :id").toInt(), 0);
        // Every touched table keeps its pending changes after the failed save, so the edits can be
        // saved again.
        for (const char* stem : {"Party", "Candidate", "Contact"})
            EXPECT_TRUE(table(stem).hasPendingChanges()) << stem;

        c.mend(*this);
        // The same pending changes now save whole.
        EXPECT_FALSE(dossier->save().has_value());
        EXPECT_EQ(stored("SELECT 姓名 FROM 候选人 WHERE ID = :id").toString(), QStringLiteral("新名字"));
        EXPECT_EQ(stored("SELECT COUNT(*) FROM 候选人所属党派 WHERE 候选人ID = :id").toInt(), 1);
        // The appended party row receives the key that the database assigned.
        EXPECT_GT(table("Party").field(QStringLiteral("ID")).asInteger(), 0) << "the key given by the database";
        EXPECT_FALSE(dossier->hasChanges());

        // The database is restored so the next case starts with the original name and no party
        // rows.
        db().execute(QStringLiteral("DELETE FROM 候选人所属党派"));
        db().execute(QStringLiteral("UPDATE 候选人 SET 姓名 = '测试人' WHERE ID = :id"),
                     {{QStringLiteral("id"), candidateId}});
    }
}

TEST_F(DossierTest, CheckSeesUnsavedChangesAndWritesNothing)
{
    // Counts the findings on the 移动电话 column of 候选人联系信息.
    const auto mobileFindings = [](const checks::Findings& findings) {
        int n = 0;
        for (const checks::Finding& f : findings)
            n += f.table == QStringLiteral("候选人联系信息") && f.column == QStringLiteral("移动电话");
        return n;
    };
    // The loaded candidate has no finding on that column to begin with.
    EXPECT_EQ(mobileFindings(dossier->check()), 0);

    addParty(QStringLiteral("中国共产党"));
    set("Contact", "移动电话", QStringLiteral("无"));
    // check sees the value just set, although it is not saved.
    const checks::Findings findings = dossier->check();
    EXPECT_EQ(mobileFindings(findings), 1);
    // Every finding concerns the fixture candidate only.
    for (const checks::Finding& f : findings)
        EXPECT_EQ(f.candidateId, candidateId);
    // The stored value is still null and no party row is stored, so check writes nothing and
    // leaves both changes pending.
    EXPECT_TRUE(stored("SELECT 移动电话 FROM 候选人联系信息 WHERE 候选人ID = :id").isNull());
    EXPECT_EQ(stored("SELECT COUNT(*) FROM 候选人所属党派 WHERE 候选人ID = :id").toInt(), 0);
    EXPECT_TRUE(table("Party").hasPendingChanges());
    EXPECT_TRUE(table("Contact").hasPendingChanges());

    // What the check wrote for its time is written once, by the save.
    EXPECT_FALSE(dossier->save().has_value());
    EXPECT_EQ(stored("SELECT 移动电话 FROM 候选人联系信息 WHERE 候选人ID = :id").toString(), QStringLiteral("无"));
    EXPECT_EQ(stored("SELECT COUNT(*) FROM 候选人所属党派 WHERE 候选人ID = :id").toInt(), 1);
    // After the save, the stored value gives the same single finding.
    EXPECT_EQ(mobileFindings(dossier->check()), 1);
}
