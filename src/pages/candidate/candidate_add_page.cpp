/*
 * The page for entering one new candidate. The constructor builds a query over the live rows of
 * 候选人, the form of bound editors and the save and cancel actions. setUp must run before use: it
 * opens the query, appends an empty row and only then binds the editors to it. Saving checks the
 * birth date and the ID number, fills the fields taken from settings, and writes the candidate
 * together with its three companion rows in one transaction. It then opens the editor page on the
 * new ID, while cancelling drops the row and returns to the candidate list.
 */
#include "candidate_add_page.h"

#include "candidate/candidate_queries.h"
#include "entry_check.h"

#include "core/identity_text.h"
#include "core/value_checks.h"
#include "data/data_module.h"
#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "data/engine/transaction.h"
#include "data/live_candidates.h"
#include "shell/navigator.h"
#include "shell/role_rule.h"
#include "widgets/action.h"
#include "widgets/db_editors.h"
#include "widgets/message_box.h"
#include "widgets/popup_editors.h"
#include "widgets/tab_order.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

CandidateAddPage::CandidateAddPage(QWidget* parent) : BasePage(parent)
{
    m_candidateQuery = new Query(DataModule::shared().connection(), this);
    m_candidateQuery->setObjectName(QStringLiteral("candidateQuery"));
    // Only rows meeting the kLiveCandidate condition are selected; the page only ever appends a
    // new row to this query.
    m_candidateQuery->setSql(QStringLiteral("SELECT *\nFROM 候选人\nWHERE ") + kLiveCandidate);
    addDivisionLookup(*m_candidateQuery);
    m_candidateSource = new data::DataSource(m_candidateQuery, this);

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("新增候选人"), this);
    auto* grid = new QGridLayout(group);
    m_nameEdit = new DBTextEdit(group);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_genderList = new DBComboBox(false, group);
    m_genderList->setObjectName(QStringLiteral("genderList"));
    m_genderList->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_birthDateEdit = new DBDateEdit(group);
    m_birthDateEdit->setObjectName(QStringLiteral("birthDateEdit"));
    m_idTypeList = new DBComboBox(false, group);
    m_idTypeList->setObjectName(QStringLiteral("idTypeList"));
    m_idTypeList->addItems(
        {QStringLiteral("居民身份证"), QStringLiteral("军官证"), QStringLiteral("护照"), QStringLiteral("其它")});
    m_idNumberEdit = new DBTextEdit(group);
    m_idNumberEdit->setObjectName(QStringLiteral("idNumberEdit"));
    m_divisionList = new DBLookupComboBox(group);
    m_divisionList->setObjectName(QStringLiteral("divisionList"));
    m_divisionList->setMaxVisibleItems(9);
    m_divisionList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    grid->addWidget(new QLabel(QStringLiteral("姓名"), group), 0, 0);
    grid->addWidget(m_nameEdit, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("性别"), group), 0, 2);
    grid->addWidget(m_genderList, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("出生日期（公历）"), group), 0, 4);
    grid->addWidget(m_birthDateEdit, 0, 5);
    grid->addWidget(new QLabel(QStringLiteral("证件类型"), group), 1, 0);
    grid->addWidget(m_idTypeList, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("证件号码"), group), 1, 2);
    grid->addWidget(m_idNumberEdit, 1, 3, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("拟提名学部"), group), 2, 0);
    grid->addWidget(m_divisionList, 2, 1, 1, 5);
    layout->addWidget(group);

    m_saveAction = new Action(QStringLiteral("保存并继续"), 0, this);
    m_saveAction->setObjectName(QStringLiteral("saveAction"));
    m_cancelAction = new Action(QStringLiteral("取消新增"), 1, this);
    m_saveAction->whenTriggered([this] { saveCandidate(); });
    // Save is enabled only while requiredValuesGiven holds; the watch calls below list every
    // editor whose change can alter that result, the division list both by index and by text.
    m_saveAction->enabledWhen([this] { return requiredValuesGiven(); });
    m_saveAction->watch(m_nameEdit, &QLineEdit::textChanged);
    m_saveAction->watch(m_genderList, &QComboBox::currentTextChanged);
    m_saveAction->watch(m_birthDateEdit->lineEdit(), &QLineEdit::textChanged);
    m_saveAction->watch(m_idTypeList, &QComboBox::currentTextChanged);
    m_saveAction->watch(m_idNumberEdit, &QLineEdit::textChanged);
    m_saveAction->watch(m_divisionList, &QComboBox::currentIndexChanged);
    m_saveAction->watch(m_divisionList, &QComboBox::currentTextChanged);
    m_cancelAction->whenTriggered([this] { cancelAdding(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new ActionButton(m_saveAction, this));
    buttons->addWidget(new ActionButton(m_cancelAction, this));
    layout->addLayout(buttons);
    layout->addStretch();
    orderTabsByLayout(this);
    // Both the Save and the Submit key run the same save action, so every rule in saveCandidate
    // holds for either key.
    bindKey(PageKey::Save, m_saveAction);
    bindKey(PageKey::Submit, m_saveAction);
}

void CandidateAddPage::setUp()
{
    BasePage::setUp();
    // The query is opened before its fields are touched, and a row is appended before the editors
    // are bound, so the editors show the empty new row and never an existing candidate.
    m_candidateQuery->open();
    // The facts saving needs: their lists offer no empty choice.
    for (const char* name : {"性别", "证件类型", "拟提名学部ID"})
        m_candidateQuery->field(QString::fromUtf8(name)).required = true;
    m_candidateQuery->append();
    m_nameEdit->setDataBinding(m_candidateSource, QStringLiteral("姓名"));
    m_genderList->setDataBinding(m_candidateSource, QStringLiteral("性别"));
    m_birthDateEdit->setDataBinding(m_candidateSource, QStringLiteral("出生日期"));
    m_idTypeList->setDataBinding(m_candidateSource, QStringLiteral("证件类型"));
    m_idNumberEdit->setDataBinding(m_candidateSource, QStringLiteral("证件号码"));
    m_divisionList->setDataBinding(m_candidateSource, QStringLiteral("拟提名学部ID"));
    // The list offers the rows of the valid divisions, storing their ID in 拟提名学部ID and showing
    // their 名称.
    m_divisionList->setListSource(&DataModule::shared().validDivisionsSource(), QStringLiteral("ID"),
                                  QStringLiteral("名称"));
    connect(m_birthDateEdit, &PopupEditorBase::aboutToShowPopup, this, &CandidateAddPage::presetBirthDateCalendar);
    // The same checks as on the editor's 基本资料.
    refuseWhenLeft(m_birthDateEdit->lineEdit(), [this] { return birthDateProblem(); });
    warnWhenLeft(
        m_idNumberEdit,
        [this] {
            return idNumberWarning(m_idTypeList->currentText(), m_idNumberEdit->text(), m_birthDateEdit->date(),
                                   m_genderList->currentText());
        },
        QString::fromUtf8(kKeepIdNumberQuestion));
}

QString CandidateAddPage::birthDateProblem() const
{
    return data::birthDateProblem(QStringLiteral("出生日期"), m_birthDateEdit->date());
}

// Reads the widgets rather than the fields, because nothing is posted until save. A division
// counts only when an item is selected and its ID is above 0: with no selection the value is an
// empty QVariant, whose toInt is 0.
bool CandidateAddPage::requiredValuesGiven() const
{
    // The editors' current values count, submitted or not.
    const QVariant division = m_divisionList->currentIndex() >= 0 ? m_divisionList->currentData() : QVariant();
    return !m_nameEdit->text().trimmed().isEmpty() && !m_genderList->currentText().isEmpty()
        && m_birthDateEdit->date().isValid() && !m_idTypeList->currentText().isEmpty()
        && !m_idNumberEdit->text().trimmed().isEmpty() && division.toInt() > 0;
}

void CandidateAddPage::presetBirthDateCalendar()
{
    // Each time the popup is about to open, the calendar is set to start at 1 January 1950.
    m_birthDateEdit->setCalendarStart(QDate(1950, 1, 1));
}

void CandidateAddPage::saveCandidate()
{
    // Moves the editors' values into the fields first; the birth date is checked again here
    // because a key can trigger saving without the user leaving its editor.
    m_candidateQuery->updateRecord();
    if (const QString problem = birthDateProblem(); !problem.isEmpty()) {
        showMessage(problem, MessageIcon::Error);
        focusEditor(m_birthDateEdit);
        return;
    }
    Field& number = m_candidateQuery->field(QStringLiteral("证件号码"));
    // The normalized number is written back, so the stored value and the duplicate query below use
    // the same text.
    const QString trimmed = normalizedIdNumber(number.asString());
    number.setValue(trimmed);
    const int duplicates = DataModule::shared()
                               .connection()
                               ->scalar((QStringLiteral("SELECT COUNT(*) FROM 候选人 WHERE ") + kLiveCandidate
                                         + QStringLiteral(" AND %1=:number"))
                                            .arg(kIdNumberKey),
                                        {{QStringLiteral("number"), trimmed}})
                               .toInt();
    // Any live candidate with that number stops the save before anything is written; the appended
    // row keeps what was typed.
    if (duplicates >= 1) {
        showMessage(QStringLiteral("身份证件号 %1 已存在，请勿重复添加候选人！").arg(trimmed), MessageIcon::Error);
        return;
    }
    const auto set = [this](const char* field, const QVariant& value) {
        m_candidateQuery->field(QString::fromUtf8(field)).setValue(value);
    };
    set("候选人UUID", newIdentityText());
    set("增选年度", DataModule::shared().setting(QStringLiteral("提名年份")));
    // Only a channel above 1 brings a department. That department's values are copied either from
    // the three nominating-unit settings, or, when 是否分组 is "0", from the committee named 不分组. If
    // no such committee exists, the field is left unset.
    const int channel = settingAsInteger(QStringLiteral("遴选部门类别ID"));
    set("提名渠道ID", channel);
    if (channel > 1) {
        const int department = settingAsInteger(QStringLiteral("遴选部门ID"));
        set("遴选部门ID", department);
        if (DataModule::shared().setting(QStringLiteral("是否提名单位")) == QLatin1String("1")) {
            for (const char* key : {"提名单位名称", "提名单位负责人", "提名单位材料审查负责人"})
                set(key, DataModule::shared().setting(QString::fromUtf8(key)));
        } else if (DataModule::shared().setting(QStringLiteral("是否分组")) == QLatin1String("0")) {
            const QVariant group = DataModule::shared().connection()->scalar(
                QStringLiteral(
                    "SELECT 遴选委员会UUID FROM 遴选委员会\n WHERE 遴选部门ID=:department\n   AND 名称='不分组'"),
                {{QStringLiteral("department"), department}});
            if (!group.isNull())
                set("遴选委员会UUID", group);
        }
    }

    // What was typed, to be shown again when the writing fails and the user tries once more.
    std::vector<std::pair<QString, QVariant>> typed;
    // Lookup and auto-increment fields and null values are skipped, so the restored row gets a
    // fresh ID and no stale lookup values.
    for (int i = 0; i < m_candidateQuery->fieldCount(); ++i)
        if (const Field& f = m_candidateQuery->field(i); !f.isLookup() && f.kind() != FieldKind::AutoInc && !f.isNull())
            typed.emplace_back(f.fieldName(), f.value());

    // The candidate and its three companion rows are written together or not at all.
    Transaction transaction(*DataModule::shared().connection());
    m_candidateQuery->submit();
    try {
        // The companion rows reuse the ID given to the candidate when it was posted, together with
        // its year and UUID.
        const QVariantMap companion{
            {QStringLiteral("id"), m_candidateQuery->field(QStringLiteral("ID")).value()},
            {QStringLiteral("year"), m_candidateQuery->field(QStringLiteral("增选年度")).value()},
            {QStringLiteral("uuid"), m_candidateQuery->field(QStringLiteral("候选人UUID")).value()}};
        for (const char* table : {"候选人补充信息", "候选人工作单位", "候选人联系信息"})
            DataModule::shared().connection()->execute(QStringLiteral("INSERT INTO %1 (候选人ID, 增选年度, 候选人UUID) "
                                                                      "VALUES (:id, :year, :uuid)")
                                                           .arg(QString::fromUtf8(table)),
                                                       companion);
        transaction.commit();
    } catch (...) {
        // On any failure the rollback undoes the candidate and any companion rows already
        // inserted. A new row is appended carrying the typed values, and the error is rethrown so
        // the caller still sees it.
        transaction.rollback();
        m_candidateQuery->refresh(); // the row posted above is gone again
        m_candidateQuery->append();
        for (const auto& [name, value] : typed)
            m_candidateQuery->field(name).setValue(value);
        throw;
    }
    // ID is read after the commit, when the posted row holds its assigned number, and the editor
    // page is opened on it.
    const int id = int(m_candidateQuery->field(QStringLiteral("ID")).asInteger());
    if (navigator())
        navigator()->openPage(QStringLiteral("编辑候选人"), id, false);
}

void CandidateAddPage::cancelAdding()
{
    // Drops the unsaved appended row before leaving for the list, which is opened with 0.
    m_candidateQuery->revert();
    if (navigator())
        navigator()->openPage(QStringLiteral("候选人列表"), 0, false);
}

} // namespace qvr
