/*
 * Holds one candidate's dossier as chains, one per entry of dossierTables. In each chain a
 * parameterized query feeds a provider, and the provider feeds a client dataset that buffers
 * edits. The constructor builds and configures every chain. load binds all chains to one candidate
 * ID, opens them and installs rules: new rows are filled in, list rows are numbered, and the
 * candidate's list of nominating academicians is kept in step. save checks values and the identity
 * number, posts open edits and writes every pending table in one transaction. check writes the
 * same changes, runs the checker and rolls them back, and cancelChanges discards them.
 */
#include "dossier.h"

#include "dossier_tables.h"

#include "checks/dossier_checker.h"
#include "core/identity_text.h"
#include "core/value_checks.h"
#include "data/data_module.h"
#include "data/engine/client_dataset.h"
#include "data/engine/engine_error.h"
#include "data/engine/provider.h"
#include "data/engine/query.h"
#include "data/engine/transaction.h"
#include "data/live_candidates.h"

#include <QDateTime>

namespace qvr {

using namespace qvr::data;

namespace {

// Finds the dataset's entry by object name, which addChain sets to the stem. A name not among the
// dossier tables counts as unnumbered.
bool isNumbered(const DataSet& ds)
{
    for (const DossierTable& t : dossierTables())
        if (t.stem == ds.objectName())
            return t.numbered;
    return false;
}

} // namespace

Dossier::Dossier(DataModule& data, QObject* parent) : QObject(parent), m_data(data)
{
    for (const DossierTable& t : dossierTables())
        addChain(t.stem, t.sql);

    // What the chains need before they open: left-out columns, keys, lookups, orders.
    query(QStringLiteral("Candidate"))
        ->setExcludedFields({QStringLiteral("是否删除"), QStringLiteral("遴选委员会UUID")});
    query(QStringLiteral("ExtraInfo"))->setKeyFields({QStringLiteral("候选人ID")});
    // Numbered tables sort by 序号, so the last row that reserveSequenceNumber reads is the one that
    // sorts last by number. Other tables get no sort order.
    for (const Chain& chain : m_chains)
        chain.dataSet->setSortFields(isNumbered(*chain.dataSet) ? QStringLiteral("序号") : QString());
    // This replaces the order just set for AcadList. Academicians are listed, and joined into the
    // candidate's list of names, in the order they were created.
    dataSet(QStringLiteral("AcadList"))->setSortFields(QStringLiteral("创建时间"));
    dataSet(QStringLiteral("Experience"))
        ->addLookupField(
            QStringLiteral("技术职称"),
            {QStringLiteral("职称ID"), &m_data.profTitlesQuery(), QStringLiteral("ID"), QStringLiteral("名称")}, 10);
    dataSet(QStringLiteral("AcadList"))
        ->addLookupField(
            QStringLiteral("提名院士姓名"),
            {QStringLiteral("提名院士ID"), &m_data.academiciansQuery(), QStringLiteral("ID"), QStringLiteral("姓名")},
            40);
    dataSet(QStringLiteral("AcadList"))
        ->addLookupField(QStringLiteral("院士所在学部"),
                         {QStringLiteral("提名院士所在学部ID"), &m_data.validDivisionsQuery(), QStringLiteral("ID"),
                          QStringLiteral("名称")},
                         100);
}

void Dossier::addChain(const QString& stem, const QString& sql)
{
    auto* query = new Query(m_data.connection(), this);
    // Objects are named after the stem: stem + "Query", stem + "Provider", and the bare stem for
    // the dataset.
    query->setObjectName(stem + QStringLiteral("Query"));
    query->setSql(sql);
    query->openAtSetUp = true;
    auto* provider = new Provider(query, this);
    provider->setObjectName(stem + QStringLiteral("Provider"));
    if (stem == QStringLiteral("ExtraInfo"))
        provider->keyFields = {QStringLiteral("候选人ID")};
    auto* dataSet = new ClientDataSet(this);
    dataSet->setObjectName(stem); // the tabs' data sources find it by this name
    dataSet->setProvider(provider);
    dataSet->openAtSetUp = true;
    // Chains keep the order of dossierTables. Tables are loaded, checked for changes and written
    // in that order.
    m_chains.push_back({stem, query, provider, dataSet});
}

ClientDataSet* Dossier::dataSet(const QString& stem) const
{
    for (const Chain& chain : m_chains)
        if (chain.stem == stem)
            return chain.dataSet;
    // An unknown stem yields nullptr.
    return nullptr;
}

Query* Dossier::query(const QString& stem) const
{
    for (const Chain& chain : m_chains)
        if (chain.stem == stem)
            return chain.query;
    return nullptr;
}

void Dossier::load(int candidateId)
{
    // Kept for fillInNewRow and for excluding this candidate in the identity-number check.
    m_candidateId = candidateId;
    // The names of the nominating academicians are looked up in it.
    if (!m_data.academiciansQuery().active())
        m_data.academiciansQuery().open();
    // Both are rebuilt, so a reload for another candidate drops earlier reserved numbers.
    m_dataSets.clear();
    m_nextSequence.clear();
    for (const Chain& chain : m_chains) {
        // An open dataset is closed first so that reopening runs the query with the new ID.
        if (chain.dataSet->active())
            chain.dataSet->close();
        chain.query->setParam(QStringLiteral("ID"), candidateId);
        chain.dataSet->open();
        m_dataSets.push_back(chain.dataSet);
    }
    // The rules are set after every dataset has been opened.
    setFieldRules();
    installRowRules();
}

void Dossier::setFieldRules()
{
    ClientDataSet* candidate = dataSet(QStringLiteral("Candidate"));
    // These candidate columns are shown but made read-only in the dossier.
    for (const char* name : {"ID", "增选年度", "提名渠道ID", "提名单位名称", "提名单位负责人", "提名单位材料审查负责人",
                             "遴选部门ID", "遴选得票数"})
        candidate->field(QString::fromUtf8(name)).readOnly = true;
    const struct {
        const char* stem;
        std::initializer_list<const char*> fields;
    } required[] = {
        {"Prize", {"获奖年份", "奖项名称"}}, {"Patent", {"年份", "名称", "专利号", "专利类型"}},
        {"Paper", {"发表年份", "著作名称"}}, {"SocietyJob", {"类别"}},
        {"Candidate", {"拟提名学部ID"}},
    };
    // Marks each listed column of each listed table as required.
    for (const auto& r : required)
        for (const char* name : r.fields)
            dataSet(QString::fromUtf8(r.stem))->field(QString::fromUtf8(name)).required = true;
}

void Dossier::installRowRules()
{
    for (const Chain& chain : m_chains) {
        // The candidate table is skipped: only the related tables get the insert hooks.
        if (chain.stem == QStringLiteral("Candidate"))
            continue;
        // beforeInsert runs while the old rows are still current, so the next number is read there
        // and held in m_nextSequence until insertStarted fills the new row. If the last 序号 is 3
        // the new row gets 4; an empty table gives 1.
        chain.dataSet->beforeInsert = [this](DataSet& ds) { reserveSequenceNumber(ds); };
        QObject::connect(chain.dataSet, &data::DataSet::insertStarted, this,
                         [this, &ds = *chain.dataSet] { fillInNewRow(ds); });
    }
    ClientDataSet* candidate = dataSet(QStringLiteral("Candidate"));
    // Before the candidate row is submitted, 学科ID is set to the most specific discipline level
    // that has a value.
    candidate->beforeSubmit = [this](DataSet& ds) { setMostSpecificDiscipline(ds); };
    // A district belongs to its province: another province leaves none chosen.
    candidate->field(QStringLiteral("籍贯省市ID")).onChange
        = [candidate](Field&) { candidate->field(QStringLiteral("籍贯地区")).clear(); };
    candidate->field(QStringLiteral("出生地省市ID")).onChange
        = [candidate](Field&) { candidate->field(QStringLiteral("出生地地区")).clear(); };

    ClientDataSet* academicians = dataSet(QStringLiteral("AcadList"));
    academicians->beforeSubmit = [this](DataSet& ds) { checkAcademicianRow(ds); };
    // Both a post and a removal rebuild the candidate's 提名院士列表 from all academician rows. A post
    // joins the names with "," and a removal with ", ".
    QObject::connect(academicians, &data::DataSet::submitted, this,
                     [this] { rewriteAcademicianList(QStringLiteral(",")); });
    QObject::connect(academicians, &data::DataSet::rowRemoved, this,
                     [this] { rewriteAcademicianList(QStringLiteral(", ")); });
}

// A list row's 序号 follows the last row's, read before the new row exists.
void Dossier::reserveSequenceNumber(DataSet& ds)
{
    // Unnumbered tables reserve nothing, and fillInNewRow then leaves 序号 alone.
    if (!isNumbered(ds))
        return;
    int next = 1;
    if (!ds.isEmpty()) {
        ds.last();
        // Gaps are not filled: rows numbered 1, 2 and 5 give 6.
        next = int(ds.field(QStringLiteral("序号")).asInteger()) + 1;
    }
    m_nextSequence.insert(&ds, next);
}

void Dossier::fillInNewRow(DataSet& ds)
{
    const ClientDataSet* candidate = dataSet(QStringLiteral("Candidate"));
    // The new row is tied to the loaded candidate and copies the year and UUID from the candidate
    // row as it stands now.
    ds.field(QStringLiteral("候选人ID")).setValue(m_candidateId);
    ds.field(QStringLiteral("增选年度")).setValue(candidate->field(QStringLiteral("增选年度")).value());
    ds.field(QStringLiteral("候选人UUID")).setValue(candidate->field(QStringLiteral("候选人UUID")).value());
    // One timestamp serves both fields, so creation and modification times start equal.
    const QDateTime now = QDateTime::currentDateTime();
    ds.field(QStringLiteral("创建时间")).setValue(now);
    ds.field(QStringLiteral("修改时间")).setValue(now);
    if (isNumbered(ds))
        ds.field(QStringLiteral("序号")).setValue(m_nextSequence.value(&ds, 1));
}

void Dossier::setMostSpecificDiscipline(DataSet& ds)
{
    QVariant subject;
    // Levels are checked from the third up. With only 一级 and 二级 set, the 二级 ID is taken; with none
    // set, subject stays null and 学科ID is cleared.
    for (const char* level : {"三级学科ID", "二级学科ID", "一级学科ID"}) {
        const Field& f = ds.field(QString::fromUtf8(level));
        if (!f.isNull()) {
            subject = f.value();
            break;
        }
    }
    ds.field(QStringLiteral("学科ID")).setValue(subject);
}

void Dossier::checkAcademicianRow(DataSet& ds)
{
    // A row without an academician is refused. The message goes through tellRefusal only if one is
    // set, and Abort is thrown in any case.
    if (ds.field(QStringLiteral("提名院士ID")).isNull()) {
        if (tellRefusal)
            tellRefusal(QStringLiteral("请选择提名院士！"));
        throw Abort();
    }
    // A new row's key comes from the database when the dossier is saved.
    ds.field(QStringLiteral("修改时间")).setValue(QDateTime::currentDateTime());
}

void Dossier::rewriteAcademicianList(const QString& separator)
{
    ClientDataSet* academicians = dataSet(QStringLiteral("AcadList"));
    // The walk moves the cursor, so its place is restored afterwards unless that row no longer
    // exists.
    const Bookmark current = academicians->bookmark();
    QStringList names;
    for (academicians->first(); !academicians->atEnd(); academicians->next())
        names << academicians->field(QStringLiteral("提名院士姓名")).asString();
    if (academicians->bookmarkValid(current))
        academicians->gotoBookmark(current);
    ClientDataSet* candidate = dataSet(QStringLiteral("Candidate"));
    // The joined names are written through an edit and submit of the candidate row, so the
    // candidate table changes along with the academician rows.
    candidate->edit();
    candidate->field(QStringLiteral("提名院士列表")).setValue(names.join(separator));
    candidate->submit();
}

bool Dossier::hasChanges() const
{
    for (DataSet* ds : m_dataSets) {
        auto* table = static_cast<ClientDataSet*>(ds);
        // A row still in edit mode counts only if a field was modified. Entering edit alone is not
        // a change.
        if (table->hasPendingChanges() || (table->isEditing() && table->modified()))
            return true;
    }
    return false;
}

std::optional<SaveRefusal> Dossier::wrongValue() const
{
    // A missing, closed or empty table, or a missing column, gives an empty string, so such values
    // fail the "not empty" checks.
    const auto text = [this](const char* stem, const char* column) {
        const ClientDataSet* ds = dataSet(QString::fromUtf8(stem));
        const Field* f = ds && ds->active() && !ds->isEmpty() ? ds->findField(QString::fromUtf8(column)) : nullptr;
        return f ? f->asString() : QString();
    };
    const auto empty = [&text](const char* column, const QString& message) {
        return text("Candidate", column).trimmed().isEmpty() ? message : QString();
    };
    const ClientDataSet* candidate = dataSet(QStringLiteral("Candidate"));
    const struct {
        const char* stem;
        const char* column;
        QString problem;
    } checks[] = {
        {"Candidate", "姓名", empty("姓名", QStringLiteral("姓名不能为空，请填写后再保存。"))},
        {"Candidate", "证件号码", empty("证件号码", QStringLiteral("证件号码不能为空，请填写后再保存。"))},
        {"Candidate", "拟提名学部ID", empty("拟提名学部ID", QStringLiteral("拟提名学部不能为空，请选择后再保存。"))},
        {"Candidate", "出生日期",
         birthDateProblem(QStringLiteral("出生日期"),
                          candidate->field(QStringLiteral("出生日期")).asDateTime().date())},
    };
    // Checks run in list order and the first problem is returned, so an empty name is reported
    // before an empty identity number.
    for (const auto& check : checks)
        if (!check.problem.isEmpty())
            return SaveRefusal{QString::fromUtf8(check.stem), QString::fromUtf8(check.column), check.problem};
    return std::nullopt;
}

QStringList Dossier::doubtfulValues() const
{
    QStringList doubts;
    const auto add = [&doubts](const QString& where, const QString& problem) {
        if (!problem.isEmpty())
            doubts << where + problem;
    };
    // Reads by row index; a missing column gives an empty string.
    const auto valueOf = [](const DataSet& ds, int row, const char* column) {
        const Field* f = ds.findField(QString::fromUtf8(column));
        return f ? ds.valueAt(row, *f).toString() : QString();
    };
    const auto shown = [this](const char* stem) {
        const ClientDataSet* ds = dataSet(QString::fromUtf8(stem));
        return ds && ds->active() ? ds : nullptr;
    };
    // Contact and Company are checked on their first row only.
    if (const DataSet* contact = shown("Contact"); contact && !contact->isEmpty()) {
        add(QString(), emailProblem(QStringLiteral("电子邮箱"), valueOf(*contact, 0, "电子邮箱")));
        add(QString(), postcodeProblem(QStringLiteral("邮政编码"), valueOf(*contact, 0, "邮政编码")));
        add(QString(), postcodeProblem(QStringLiteral("家庭邮政编码"), valueOf(*contact, 0, "家庭邮政编码")));
    }
    if (const DataSet* company = shown("Company"); company && !company->isEmpty())
        add(QString(), postcodeProblem(QStringLiteral("工作单位的邮政编码"), valueOf(*company, 0, "邮编")));

    const QString begin = QStringLiteral("开始年月");
    const QString end = QStringLiteral("结束年月");
    const struct {
        const char* stem;
        const char* caption; // the tab's
        bool untilNow; // whether its end month offers "至今"
    } periodLists[] = {{"SchoolRecord", "主要学历", false},
                       {"Experience", "主要经历", true},
                       {"PartTimeJob", "主要兼职", true},
                       {"SocietyJob", "社会职务", true}};
    for (const auto& list : periodLists) {
        const DataSet* ds = shown(list.stem);
        if (!ds)
            continue;
        for (int row = 0; row < ds->recordCount(); ++row) {
            // Each problem is prefixed with the tab caption and the row's 序号. For example, the row
            // numbered 3 of Experience gets "主要经历第3行：".
            const QString where
                = QStringLiteral("%1第%2行：").arg(QString::fromUtf8(list.caption), valueOf(*ds, row, "序号"));
            const QString from = valueOf(*ds, row, "开始年月");
            const QString to = valueOf(*ds, row, "结束年月");
            const QString beginWrong = yearMonthProblem(begin, from, false);
            const QString endWrong = yearMonthProblem(end, to, list.untilNow);
            add(where, beginWrong);
            add(where, endWrong);
            // The period as a whole is compared only when both months are valid on their own, so
            // one bad month is not reported twice.
            if (beginWrong.isEmpty() && endWrong.isEmpty())
                add(where, periodProblem(begin, from, end, to));
        }
    }
    return doubts;
}

std::optional<SaveRefusal> Dossier::settleIdNumber()
{
    ClientDataSet* candidate = dataSet(QStringLiteral("Candidate"));
    Field& numberField = candidate->field(QStringLiteral("证件号码"));
    // For example, "12345 6x" becomes "123456X".
    const QString number = normalizedIdNumber(numberField.asString());
    // A null number is left null, but its normalized text is still used in the duplicate query.
    if (!numberField.isNull() && numberField.asString() != number) {
        // Stored as compared: without blanks, a final x as X.
        if (!candidate->isEditing())
            candidate->edit();
        numberField.setValue(number);
    }
    // Counts live candidates (kLiveCandidate) whose kIdNumberKey equals the normalized number. The
    // candidate's own row is excluded by ID, so re-saving an unchanged number is not a duplicate.
    const int duplicates
        = m_data.connection()
              ->scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人 WHERE %1 AND ID<>:ID AND %2=:number")
                           .arg(kLiveCandidate, kIdNumberKey),
                       {{QStringLiteral("ID"), m_candidateId}, {QStringLiteral("number"), number}})
              .toInt();
    if (duplicates >= 1)
        return SaveRefusal{QString(), QString(), QStringLiteral("身份证件号 %1 已存在，无法保存信息！").arg(number)};
    return std::nullopt;
}

void Dossier::updateRecords()
{
    for (DataSet* ds : m_dataSets)
        ds->updateRecord();
}

void Dossier::submitOpenEdits()
{
    // The second pass posts what the first caused (an academician's post rewrites the
    // candidate's list of names).
    for (int pass = 0; pass < 2; ++pass)
        for (DataSet* ds : m_dataSets)
            if (ds->isEditing())
                ds->submit();
}

std::optional<SaveRefusal> Dossier::save()
{
    // Editors' values are taken into the records first. Then the value checks and the identity
    // number may refuse the save before any edit is posted or written.
    updateRecords();
    if (auto refusal = wrongValue())
        return refusal;
    if (auto refusal = settleIdNumber())
        return refusal;
    submitOpenEdits();
    // An error while writing propagates from here, and every table keeps its pending changes.
    writeInTransaction(Outcome::Commit, nullptr);
    return std::nullopt;
}

checks::Findings Dossier::check()
{
    updateRecords();
    // The same steps as save, but without the refusing checks.
    submitOpenEdits();
    // The checker reads the database: the changes go there for the time of the check only.
    checks::Findings findings;
    // findings is filled inside the transaction and returned after the rollback.
    writeInTransaction(Outcome::RollBack, [&] {
        checks::DossierChecker checker(*m_data.connection());
        checker.setDocumentMeasures(checks::StoredDocumentMeasures(checks::StoredDocumentMeasures::defaultPath()));
        findings = checker.check({qint64(m_candidateId)});
    });
    return findings;
}

void Dossier::writeInTransaction(Outcome outcome, const std::function<void()>& inside)
{
    // Each table is listed before it is written, so that its writes can be forgotten when
    // the transaction is rolled back.
    std::vector<ClientDataSet*> written;
    Transaction transaction(*m_data.connection());
    const auto rollBack = [&] {
        transaction.rollback();
        for (ClientDataSet* table : written)
            table->forgetWrittenChanges();
    };
    try {
        for (DataSet* ds : m_dataSets) {
            auto* table = static_cast<ClientDataSet*>(ds);
            // Tables without pending changes are neither written nor listed, so a rollback leaves
            // them untouched.
            if (!table->hasPendingChanges())
                continue;
            written.push_back(table);
            // A result above zero is treated as failure, and the first of applyErrors is thrown,
            // which rolls back the whole transaction.
            if (table->writeUpdates(0) > 0)
                throw EngineError(table->applyErrors().value(0));
        }
        if (inside)
            inside();
        if (outcome == Outcome::Commit)
            transaction.commit();
    } catch (...) {
        // The database is rolled back, and every table already written forgets those writes, so
        // its changes are pending again.
        rollBack();
        throw;
    }
    // For a check the rollback comes after the checker has run. The changes stay pending in the
    // datasets.
    if (outcome == Outcome::RollBack) {
        rollBack();
        return;
    }
    // The changes are in the database now: every table takes them as its own before any is
    // read back, so that a failing read cannot leave them pending to be written twice.
    for (ClientDataSet* table : written)
        table->mergeWrittenChanges();
    // A failing refresh is reported as saved-but-not-reread, with the engine's message passed as
    // the second argument.
    for (ClientDataSet* table : written) {
        try {
            table->refresh();
        } catch (const Error& e) {
            throw Error(QStringLiteral("候选人的资料已保存，但重新读取时出错。请关闭编辑页后重新打开该候选人。"),
                        e.message());
        }
    }
}

void Dossier::cancelChanges()
{
    for (DataSet* ds : m_dataSets) {
        auto* table = static_cast<ClientDataSet*>(ds);
        // revert deals with the current row's edit, and revertAll runs only while pending changes
        // remain.
        table->revert();
        if (table->hasPendingChanges())
            table->revertAll();
    }
}

} // namespace qvr
