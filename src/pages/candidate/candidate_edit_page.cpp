#include "candidate_edit_page.h"

#include "candidate_findings_panel.h"
#include "entry_check.h"
#include "pages/candidate/tabs/candidate_info_tab.h"
#include "pages/candidate/tabs/company_tab.h"
#include "pages/candidate/tabs/contact_tab.h"
#include "pages/candidate/tabs/experience_tab.h"
#include "pages/candidate/tabs/results_tab.h"
#include "pages/candidate/tabs/publications_tab.h"
#include "pages/candidate/tabs/part_time_jobs_tab.h"
#include "pages/candidate/tabs/party_tab.h"
#include "pages/candidate/tabs/patents_tab.h"
#include "pages/candidate/tabs/awards_tab.h"
#include "pages/candidate/tabs/education_tab.h"
#include "pages/candidate/tabs/social_posts_tab.h"
#include "pages/candidate/tabs/nomination_opinions_tab.h"
#include "pages/candidate/tabs/achievements_tab.h"

#include "checks/dossier_checker.h"
#include "data/engine/client_dataset.h"
#include "data/engine/data_source.h"
#include "data/engine/engine_error.h"
#include "data/engine/provider.h"
#include "data/engine/query.h"
#include "data/engine/transaction.h"
#include "data/data_module.h"
#include "data/live_candidates.h"
#include "core/identity_text.h"
#include "core/value_checks.h"
#include "widgets/action.h"
#include "widgets/bound_editor.h"
#include "widgets/db_editors.h"
#include "widgets/message_box.h"
#include "widgets/tab_order.h"
#include "widgets/wrapping_tab_bar.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;
using data::DataModule;

namespace {

// The nine lists whose rows carry 序号 1..n.
const QStringList kListStems{QStringLiteral("Party"),      QStringLiteral("SchoolRecord"), QStringLiteral("Experience"),
                             QStringLiteral("PartTimeJob"), QStringLiteral("Prize"),        QStringLiteral("Patent"),
                             QStringLiteral("Paper"),       QStringLiteral("Fruit"),        QStringLiteral("SocietyJob")};

// The tables of the dossier and the stems of their datasets.
const struct {
    const char* table;
    const char* stem;
} kTableStems[] = {
    {"候选人", "Candidate"},           {"候选人补充信息", "ExtraInfo"},   {"候选人工作单位", "Company"},
    {"候选人联系信息", "Contact"},     {"候选人所属党派", "Party"},       {"候选人主要学历", "SchoolRecord"},
    {"候选人主要经历", "Experience"},  {"候选人主要兼职", "PartTimeJob"}, {"候选人科技奖项", "Prize"},
    {"候选人发明专利", "Patent"},      {"候选人论文专著", "Paper"},       {"候选人主要成果", "Fruit"},
    {"候选人社会职务", "SocietyJob"},  {"候选人提名院士", "AcadList"},
};

QString stemOfTable(const QString& table)
{
    for (const auto& t : kTableStems)
        if (table == QString::fromUtf8(t.table))
            return QString::fromUtf8(t.stem);
    return {};
}

bool isBoundTo(QWidget* widget, const DataSet* ds, const QString& column)
{
    auto* bound = dynamic_cast<BoundEditor*>(widget);
    return bound && bound->dataLink().dataSet() == ds && bound->dataLink().fieldName() == column;
}

// The data-aware editor inside a widget that shows a column of a dataset.
QWidget* boundEditorIn(const QWidget* host, const DataSet* ds, const QString& column)
{
    for (QWidget* w : host->findChildren<QWidget*>())
        if (isBoundTo(w, ds, column))
            return w;
    return nullptr;
}

bool showsDataSet(const QWidget* host, const DataSet* ds)
{
    for (const DataSource* source : host->findChildren<DataSource*>())
        if (source->dataSet() == ds)
            return true;
    return false;
}

QString listQuery(const char* table)
{
    return QStringLiteral("SELECT * FROM %1\nWHERE 候选人ID=:ID\nORDER BY 序号").arg(QString::fromUtf8(table));
}

QString stemOf(const DataSet& ds)
{
    return ds.objectName();
}

template <class Tab>
BaseTab* makeTab()
{
    return new Tab;
}

} // namespace

CandidateEditPage::CandidateEditPage(QWidget* parent) : BasePage(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    m_candidateSource = new data::DataSource(nullptr, this);
    m_nameEdit = new DBTextEdit(this);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_proposedDivisionList = new DBLookupComboBox(this);
    m_proposedDivisionList->setObjectName(QStringLiteral("proposedDivisionList"));
    m_proposedDivisionList->setMaxVisibleItems(9);
    m_receiptNumberLabel = new QLabel(this);
    m_receiptNumberLabel->hide();
    header->addWidget(new QLabel(QStringLiteral("姓名"), this));
    header->addWidget(m_nameEdit);
    header->addWidget(new QLabel(QStringLiteral("拟提名学部"), this));
    header->addWidget(m_proposedDivisionList, 1);
    header->addWidget(m_receiptNumberLabel);
    layout->addLayout(header);

    // Fourteen captions do not fit one row: they wrap onto rows of their own bar, all in view,
    // instead of the tab widget's single scrolling row.
    m_tabRows = new WrappingTabBar(this);
    m_tabRows->setObjectName(QStringLiteral("tabRows"));
    m_tabWidget = new WrappedTabWidget(m_tabRows, this);
    m_tabWidget->setObjectName(QStringLiteral("tabWidget"));
    auto* sheets = new QVBoxLayout;
    sheets->setSpacing(0);
    sheets->addWidget(m_tabRows);
    sheets->addWidget(m_tabWidget, 1);
    layout->addLayout(sheets, 1);

    m_saveAction = new Action(QStringLiteral("保存"), 0, this);
    m_cancelAction = new Action(QStringLiteral("取消"), 1, this);
    m_saveAction->whenTriggered([this] { saveCandidate(); });
    m_cancelAction->whenTriggered([this] { cancelChanges(); });
    m_saveAction->enabledWhen([this] { return hasUnsavedChanges(); });
    m_cancelAction->enabledWhen([this] { return hasUnsavedChanges(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new ActionButton(m_saveAction, this));
    buttons->addWidget(new ActionButton(m_cancelAction, this));
    layout->addLayout(buttons);
    bindKey(PageKey::Save, m_saveAction);
    bindKey(PageKey::Cancel, m_cancelAction);

    m_findingsPanel = new CandidateFindingsPanel(this);
    m_findingsPanel->setObjectName(QStringLiteral("findingsPanel"));
    connect(m_findingsPanel, &CandidateFindingsPanel::findingChosen, this,
            [this](int index) { goToFinding(m_findingsPanel->findings().at(size_t(index))); });
    m_checkAction = new Action(QStringLiteral("检查"), 0, this);
    m_checkAction->setToolTip(QStringLiteral("检查本候选人的资料有无错漏，包括尚未保存的修改（F7）"));
    m_checkAction->whenTriggered([this] { showFindings(); });
    auto* checkButton = new ActionButton(m_checkAction, this);
    checkButton->setObjectName(QStringLiteral("checkButton"));
    checkButton->setToolTip(m_checkAction->toolTip());
    buttons->insertWidget(1, checkButton);
    auto* checkKey = new QShortcut(QKeySequence(Qt::Key_F7), this);
    checkKey->setContext(Qt::WidgetWithChildrenShortcut);
    checkKey->setAutoRepeat(false);
    connect(checkKey, &QShortcut::activated, m_checkAction, [this] { m_checkAction->execute(); });

    addChain(QStringLiteral("Party"), listQuery("候选人所属党派"));
    addChain(QStringLiteral("SchoolRecord"), listQuery("候选人主要学历"));
    addChain(QStringLiteral("Experience"), listQuery("候选人主要经历"));
    addChain(QStringLiteral("PartTimeJob"), listQuery("候选人主要兼职"));
    addChain(QStringLiteral("Prize"), listQuery("候选人科技奖项"));
    addChain(QStringLiteral("Patent"), listQuery("候选人发明专利"));
    addChain(QStringLiteral("Paper"), listQuery("候选人论文专著"));
    addChain(QStringLiteral("Fruit"), listQuery("候选人主要成果"));
    addChain(QStringLiteral("Candidate"), QStringLiteral("SELECT * FROM 候选人\nWHERE ID=:ID"));
    addChain(QStringLiteral("ExtraInfo"), QStringLiteral("SELECT * FROM 候选人补充信息 \nWHERE 候选人ID=:ID"));
    addChain(QStringLiteral("Company"), QStringLiteral("SELECT * FROM 候选人工作单位\nWHERE 候选人ID=:ID"));
    addChain(QStringLiteral("Contact"), QStringLiteral("SELECT * FROM 候选人联系信息\nWHERE 候选人ID=:ID"));
    addChain(QStringLiteral("SocietyJob"), listQuery("候选人社会职务"));
    addChain(QStringLiteral("AcadList"),
             QStringLiteral("SELECT 候选人提名院士.* ,院士.姓名 AS 提名院士姓名\nFROM 候选人提名院士\n"
                            "LEFT JOIN 院士 ON 候选人提名院士.提名院士ID = 院士.ID\nWHERE 候选人ID=:ID\nORDER BY 创建时间"));

    // What the chains need before they open: left-out columns, keys, lookups, orders.
    query(QStringLiteral("Candidate"))->setExcludedFields({QStringLiteral("是否删除"), QStringLiteral("遴选委员会UUID")});
    query(QStringLiteral("ExtraInfo"))->setKeyFields({QStringLiteral("候选人ID")});
    for (const Chain& chain : m_chains)
        chain.dataSet->setSortFields(kListStems.contains(chain.stem) ? QStringLiteral("序号") : QString());
    dataSet(QStringLiteral("AcadList"))->setSortFields(QStringLiteral("创建时间"));
    dataSet(QStringLiteral("Experience"))
        ->addLookupField(QStringLiteral("技术职称"),
                         {QStringLiteral("职称ID"), &DataModule::shared().profTitlesQuery(), QStringLiteral("ID"), QStringLiteral("名称")},
                         10);
    dataSet(QStringLiteral("AcadList"))
        ->addLookupField(QStringLiteral("提名院士姓名"),
                         {QStringLiteral("提名院士ID"), &DataModule::shared().academiciansQuery(), QStringLiteral("ID"), QStringLiteral("姓名")},
                         40);
    dataSet(QStringLiteral("AcadList"))
        ->addLookupField(QStringLiteral("院士所在学部"),
                         {QStringLiteral("提名院士所在学部ID"), &DataModule::shared().validDivisionsQuery(), QStringLiteral("ID"),
                          QStringLiteral("名称")},
                         100);
}

void CandidateEditPage::addChain(const QString& stem, const QString& sql)
{
    auto* query = new Query(DataModule::shared().connection(), this);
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
    m_chains.push_back({stem, query, provider, dataSet});
}

ClientDataSet* CandidateEditPage::dataSet(const QString& stem) const
{
    for (const Chain& chain : m_chains)
        if (chain.stem == stem)
            return chain.dataSet;
    return nullptr;
}

Query* CandidateEditPage::query(const QString& stem) const
{
    for (const Chain& chain : m_chains)
        if (chain.stem == stem)
            return chain.query;
    return nullptr;
}

void CandidateEditPage::setUp()
{
    BasePage::setUp();
    if (!DataModule::shared().academiciansQuery().active())
        DataModule::shared().academiciansQuery().open();
    for (const Chain& chain : m_chains) {
        chain.query->setParam(QStringLiteral("ID"), pageArgument());
        chain.dataSet->open();
        m_dataSets.push_back(chain.dataSet);
    }
    ClientDataSet* candidate = dataSet(QStringLiteral("Candidate"));
    for (const char* name : {"ID", "增选年度", "提名渠道ID", "提名单位名称", "提名单位负责人", "提名单位材料审查负责人",
                             "遴选部门ID", "遴选得票数"})
        candidate->field(QString::fromUtf8(name)).readOnly = true;
    const struct {
        const char* stem;
        std::initializer_list<const char*> fields;
    } required[] = {
        {"Prize", {"获奖年份", "奖项名称"}},
        {"Patent", {"年份", "名称", "专利号", "专利类型"}},
        {"Paper", {"发表年份", "著作名称"}},
        {"SocietyJob", {"类别"}},
        {"Candidate", {"拟提名学部ID"}},
    };
    for (const auto& r : required)
        for (const char* name : r.fields)
            dataSet(QString::fromUtf8(r.stem))->field(QString::fromUtf8(name)).required = true;
    installDataSetHandlers();

    m_candidateSource->setDataSet(candidate);
    m_nameEdit->setDataBinding(m_candidateSource, QStringLiteral("姓名"));
    m_proposedDivisionList->setDataBinding(m_candidateSource, QStringLiteral("拟提名学部ID"));
    m_proposedDivisionList->setListSource(&DataModule::shared().allDivisionsSource(), QStringLiteral("ID"),
                                          QStringLiteral("名称"));
    m_receiptNumberLabel->setText(candidate->field(QStringLiteral("收文号")).asString());

    const std::vector<BaseTab* (*)()> tabClasses = {
        makeTab<CandidateInfoTab>, makeTab<ContactTab>,   makeTab<CompanyTab>,     makeTab<PartyTab>,
        makeTab<EducationTab>, makeTab<ExperienceTab>, makeTab<PartTimeJobsTab>, makeTab<SocialPostsTab>,
        makeTab<AchievementsTab>,     makeTab<AwardsTab>,     makeTab<PatentsTab>,      makeTab<PublicationsTab>,
        makeTab<ResultsTab>,    makeTab<NominationOpinionsTab>,
    };
    for (auto make : tabClasses) {
        auto* sheet = new QWidget;
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(4, 4, 4, 4);
        BaseTab* tab = make();
        tab->setParent(sheet);
        tab->setUp(m_dataSets);
        sheetLayout->addWidget(tab);
        orderTabsByLayout(tab);
        m_tabWidget->addTab(sheet, tab->caption());
        m_tabs.push_back(tab);
    }
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &CandidateEditPage::activateTab);
    // 保存 and 取消 follow every change of the datasets and every value the user types.
    for (Action* action : {m_saveAction, m_cancelAction}) {
        for (DataSet* ds : m_dataSets)
            action->watchData(ds);
        for (QWidget* widget : findChildren<QWidget*>())
            if (auto* editor = dynamic_cast<BoundEditor*>(widget))
                action->watch(&editor->dataLink(), &FieldDataLink::userChanged);
        action->reevaluate();
    }
}

void CandidateEditPage::installDataSetHandlers()
{
    for (const Chain& chain : m_chains) {
        if (chain.stem == QStringLiteral("Candidate"))
            continue;
        chain.dataSet->beforeInsert = [this](DataSet& ds) { reserveSequenceNumber(ds); };
        QObject::connect(chain.dataSet, &data::DataSet::insertStarted, this, [this, &ds = *chain.dataSet] { fillInNewRow(ds); });
    }
    ClientDataSet* candidate = dataSet(QStringLiteral("Candidate"));
    candidate->beforeSubmit = [this](DataSet& ds) { setMostSpecificDiscipline(ds); };
    candidate->field(QStringLiteral("籍贯省市ID")).onChange = [candidate](Field&) {
        candidate->field(QStringLiteral("籍贯地区")).clear();
    };
    candidate->field(QStringLiteral("出生地省市ID")).onChange = [candidate](Field&) {
        candidate->field(QStringLiteral("出生地地区")).clear();
    };

    ClientDataSet* academicians = dataSet(QStringLiteral("AcadList"));
    academicians->beforeSubmit = [this](DataSet& ds) { checkAcademicianRow(ds); };
    QObject::connect(academicians, &data::DataSet::submitted, this, [this] { rewriteAcademicianList(QStringLiteral(",")); });
    QObject::connect(academicians, &data::DataSet::rowRemoved, this, [this] { rewriteAcademicianList(QStringLiteral(", ")); });
    academicians->field(QStringLiteral("提名院士所在学部ID")).onChange = [](Field& field) {
        if (field.isNull())
            return;
        DataModule::shared().academiciansQuery().setFilter(QStringLiteral("学部ID=%1").arg(field.asInteger()));
        DataModule::shared().academiciansQuery().setFiltered(true);
    };
}

// A list row's 序号 follows the last row's, read before the new row exists.
void CandidateEditPage::reserveSequenceNumber(DataSet& ds)
{
    if (!kListStems.contains(stemOf(ds)))
        return;
    int next = 1;
    if (!ds.isEmpty()) {
        ds.last();
        next = int(ds.field(QStringLiteral("序号")).asInteger()) + 1;
    }
    m_nextSequence.insert(&ds, next);
}

void CandidateEditPage::fillInNewRow(DataSet& ds)
{
    const ClientDataSet* candidate = dataSet(QStringLiteral("Candidate"));
    ds.field(QStringLiteral("候选人ID")).setValue(pageArgument());
    ds.field(QStringLiteral("增选年度")).setValue(candidate->field(QStringLiteral("增选年度")).value());
    ds.field(QStringLiteral("候选人UUID")).setValue(candidate->field(QStringLiteral("候选人UUID")).value());
    const QDateTime now = QDateTime::currentDateTime();
    ds.field(QStringLiteral("创建时间")).setValue(now);
    ds.field(QStringLiteral("修改时间")).setValue(now);
    if (kListStems.contains(stemOf(ds)))
        ds.field(QStringLiteral("序号")).setValue(m_nextSequence.value(&ds, 1));
}

void CandidateEditPage::setMostSpecificDiscipline(DataSet& ds)
{
    QVariant subject;
    for (const char* level : {"三级学科ID", "二级学科ID", "一级学科ID"}) {
        const Field& f = ds.field(QString::fromUtf8(level));
        if (!f.isNull()) {
            subject = f.value();
            break;
        }
    }
    ds.field(QStringLiteral("学科ID")).setValue(subject);
}

void CandidateEditPage::checkAcademicianRow(DataSet& ds)
{
    if (ds.field(QStringLiteral("提名院士ID")).isNull()) {
        showMessage(QStringLiteral("请选择提名院士！"), MessageIcon::Error);
        throw Abort();
    }
    // A new row's key comes from the database when the dossier is saved.
    ds.field(QStringLiteral("修改时间")).setValue(QDateTime::currentDateTime());
}

void CandidateEditPage::rewriteAcademicianList(const QString& separator)
{
    ClientDataSet* academicians = dataSet(QStringLiteral("AcadList"));
    const Bookmark current = academicians->bookmark();
    QStringList names;
    for (academicians->first(); !academicians->atEnd(); academicians->next())
        names << academicians->field(QStringLiteral("提名院士姓名")).asString();
    if (academicians->bookmarkValid(current))
        academicians->gotoBookmark(current);
    ClientDataSet* candidate = dataSet(QStringLiteral("Candidate"));
    candidate->edit();
    candidate->field(QStringLiteral("提名院士列表")).setValue(names.join(separator));
    candidate->submit();
}

bool CandidateEditPage::hasUnsavedChanges()
{
    for (DataSet* ds : m_dataSets) {
        auto* table = static_cast<ClientDataSet*>(ds);
        if (table->hasPendingChanges() || (table->isEditing() && table->modified()))
            return true;
    }
    for (BaseTab* tab : m_tabs)
        if (tab->hasUnsubmittedEdits())
            return true;
    return m_nameEdit->editModified() || m_proposedDivisionList->editModified();
}

QWidget* CandidateEditPage::editorOnTab(const QString& tabCaption, const char* name) const
{
    for (BaseTab* tab : m_tabs)
        if (tab->caption() == tabCaption)
            return tab->findChild<QWidget*>(QString::fromUtf8(name));
    return nullptr;
}

bool CandidateEditPage::refuseWrongValues()
{
    const ClientDataSet* candidate = dataSet(QStringLiteral("Candidate"));
    const auto text = [this](const char* stem, const char* column) {
        const ClientDataSet* ds = dataSet(QString::fromUtf8(stem));
        const Field* f = ds && ds->active() && !ds->isEmpty() ? ds->findField(QString::fromUtf8(column)) : nullptr;
        return f ? f->asString() : QString();
    };
    const auto empty = [&text](const char* column) { return text("Candidate", column).trimmed().isEmpty(); };
    const QString basics = QStringLiteral("基本资料");
    const QString contact = QStringLiteral("联系方式");
    // The first problem found is told, and its editor brought forward.
    const struct {
        QString problem;
        QWidget* editor;
    } checks[] = {
        {empty("姓名") ? QStringLiteral("姓名不能为空，请填写后再保存。") : QString(), m_nameEdit},
        {empty("证件号码") ? QStringLiteral("证件号码不能为空，请填写后再保存。") : QString(), editorOnTab(basics, "idNumberEdit")},
        {empty("拟提名学部ID") ? QStringLiteral("拟提名学部不能为空，请选择后再保存。") : QString(), m_proposedDivisionList},
        {birthDateProblem(QStringLiteral("出生日期"), candidate->field(QStringLiteral("出生日期")).asDateTime().date()),
         editorOnTab(basics, "birthDateEdit")},
        {emailProblem(QStringLiteral("电子邮箱"), text("Contact", "电子邮箱")), editorOnTab(contact, "emailEdit")},
        {postcodeProblem(QStringLiteral("邮政编码"), text("Contact", "邮政编码")), editorOnTab(contact, "postcodeEdit")},
        {postcodeProblem(QStringLiteral("家庭邮政编码"), text("Contact", "家庭邮政编码")), editorOnTab(contact, "homePostcodeEdit")},
        {postcodeProblem(QStringLiteral("工作单位的邮政编码"), text("Company", "邮编")),
         editorOnTab(QStringLiteral("工作单位"), "postcodeEdit")},
    };
    for (const auto& check : checks) {
        if (check.problem.isEmpty())
            continue;
        showMessage(check.problem, MessageIcon::Error);
        focusEditor(check.editor);
        return true;
    }
    return false;
}

void CandidateEditPage::saveCandidate()
{
    for (DataSet* ds : m_dataSets)
        ds->updateRecord();
    if (refuseWrongValues())
        return;
    ClientDataSet* candidate = dataSet(QStringLiteral("Candidate"));
    Field& numberField = candidate->field(QStringLiteral("证件号码"));
    const QString number = normalizedIdNumber(numberField.asString());
    if (!numberField.isNull() && numberField.asString() != number) {
        // Stored as compared: without blanks, a final x as X.
        if (!candidate->isEditing())
            candidate->edit();
        numberField.setValue(number);
    }
    const int duplicates = DataModule::shared().connection()
                               ->scalar(QStringLiteral("SELECT COUNT(*) FROM 候选人 WHERE ") + kLiveCandidate + QStringLiteral(" AND ID<>:ID "
                                                       "AND %1=:number").arg(kIdNumberKey),
                                        {{QStringLiteral("ID"), pageArgument()}, {QStringLiteral("number"), number}})
                               .toInt();
    if (duplicates >= 1) {
        showMessage(QStringLiteral("身份证件号 %1 已存在，无法保存信息！").arg(number), MessageIcon::Error);
        return;
    }
    submitOpenEdits();

    std::vector<ClientDataSet*> written;
    Transaction transaction(*DataModule::shared().connection());
    try {
        writePendingChanges(written);
        transaction.commit();
    } catch (...) {
        transaction.rollback();
        for (ClientDataSet* table : written)
            table->forgetWrittenChanges();
        throw;
    }
    // Reload what was written, so that keys given by the database come back.
    for (ClientDataSet* table : written) {
        table->mergeWrittenChanges();
        table->refresh();
    }
}

void CandidateEditPage::submitOpenEdits()
{
    // The second pass posts what the first caused (an academician's post rewrites the
    // candidate's list of names).
    for (int pass = 0; pass < 2; ++pass)
        for (DataSet* ds : m_dataSets)
            if (ds->isEditing())
                ds->submit();
}

void CandidateEditPage::writePendingChanges(std::vector<ClientDataSet*>& written)
{
    for (DataSet* ds : m_dataSets) {
        auto* table = static_cast<ClientDataSet*>(ds);
        if (!table->hasPendingChanges())
            continue;
        written.push_back(table);
        if (table->writeUpdates(0) > 0)
            throw EngineError(table->applyErrors().value(0));
    }
}

checks::Findings CandidateEditPage::checkCandidate()
{
    for (DataSet* ds : m_dataSets)
        ds->updateRecord();
    submitOpenEdits();
    // The checker reads the database: the changes go there for the time of the check only.
    std::vector<ClientDataSet*> written;
    Transaction transaction(*DataModule::shared().connection());
    const auto undo = [&] {
        transaction.rollback();
        for (ClientDataSet* table : written)
            table->forgetWrittenChanges();
    };
    checks::Findings findings;
    try {
        writePendingChanges(written);
        checks::DossierChecker checker(*DataModule::shared().connection());
        checker.setDocumentMeasures(candidate::StoredDocumentMeasures(candidate::StoredDocumentMeasures::defaultPath()));
        findings = checker.check({qint64(pageArgument())});
    } catch (...) {
        undo();
        throw;
    }
    undo();
    return findings;
}

void CandidateEditPage::showFindings()
{
    if (!m_findingsPanel->isVisible()) // over the lower part of the editor, its tab captions in view
        m_findingsPanel->move(mapToGlobal(QPoint(width() - m_findingsPanel->width(), height() - m_findingsPanel->height())));
    m_findingsPanel->showFindings(checkCandidate(), [this](const checks::Finding& finding) {
        const BaseTab* tab = tabShowing(finding, nullptr);
        return tab ? tab->caption() : finding.table;
    });
}

BaseTab* CandidateEditPage::tabShowing(const checks::Finding& finding, QWidget** editor) const
{
    const DataSet* ds = dataSet(stemOfTable(finding.table));
    if (!ds)
        return nullptr;
    if (!finding.column.isEmpty())
        for (BaseTab* tab : m_tabs)
            if (QWidget* bound = boundEditorIn(tab, ds, finding.column)) {
                if (editor)
                    *editor = bound;
                return tab;
            }
    // The achievements document has no data-aware editor: its tab edits it in the word processor.
    if (finding.column == QStringLiteral("主要成就文档"))
        for (BaseTab* tab : m_tabs)
            if (qobject_cast<AchievementsTab*>(tab)) {
                if (editor)
                    *editor = tab->findChild<QWidget*>(QStringLiteral("editButton"));
                return tab;
            }
    for (BaseTab* tab : m_tabs)
        if (tab->listDataSet() == ds)
            return tab;
    for (BaseTab* tab : m_tabs)
        if (showsDataSet(tab, ds))
            return tab;
    return nullptr;
}

void CandidateEditPage::goToFinding(const checks::Finding& finding)
{
    activateWindow(); // from the list's own window
    QWidget* editor = nullptr;
    BaseTab* tab = tabShowing(finding, &editor);
    if (!editor && !finding.column.isEmpty()) // 姓名 and 拟提名学部 sit above the tabs
        for (QWidget* header : {static_cast<QWidget*>(m_nameEdit), static_cast<QWidget*>(m_proposedDivisionList)})
            if (isBoundTo(header, dataSet(stemOfTable(finding.table)), finding.column))
                editor = header;
    if (tab)
        m_tabWidget->setCurrentIndex(m_tabWidget->indexOf(tab->parentWidget()));
    if (tab && tab->listDataSet() && !finding.row.isNull() && !tab->listDataSet()->isEditing())
        tab->listDataSet()->findRow(QStringLiteral("序号"), finding.row);
    if (editor)
        focusEditor(editor);
    else if (tab)
        tab->setFocus(Qt::OtherFocusReason);
}

void CandidateEditPage::hideEvent(QHideEvent* event)
{
    m_findingsPanel->hide();
    BasePage::hideEvent(event);
}

void CandidateEditPage::cancelChanges()
{
    for (DataSet* ds : m_dataSets) {
        auto* table = static_cast<ClientDataSet*>(ds);
        table->revert();
        if (table->hasPendingChanges())
            table->revertAll();
    }
}

bool CandidateEditPage::canClose()
{
    m_saveAction->reevaluate();
    // 保存 goes on only once everything is written: a refused or failed save keeps the page.
    if (m_saveAction->isEnabled()
        && !settleUnsavedWork(
            QStringLiteral("候选人信息尚未保存，要继续吗？"),
            [this] {
                saveCandidate();
                return !hasUnsavedChanges();
            },
            [this] { cancelChanges(); }))
        return false;
    // Asked once the page is sure to go: the achievements document still open in the word
    // processor goes with it.
    for (BaseTab* tab : m_tabs)
        if (auto* achievements = qobject_cast<AchievementsTab*>(tab); achievements && !achievements->canLeave())
            return false;
    return true;
}

void CandidateEditPage::activateTab(int index)
{
    if (index >= 0 && index < int(m_tabs.size()))
        m_tabs[size_t(index)]->activate();
}

} // namespace qvr
