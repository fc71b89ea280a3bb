/*
 * Builds the editor of one candidate's dossier: a header with the name and proposed division,
 * fourteen tabs, and the 检查, 保存 and 取消 actions. The Dossier owns the datasets. setUp loads it from
 * the page argument and only then binds the header, builds the tabs and wires the actions. Saving,
 * cancelling and checking all go to the Dossier, and the page turns refusals and findings back
 * into a tab and an editor to focus. Each tab's sheet waits in m_sheetsToPlace until its tab is
 * first shown, when placeSheet puts it into its scroller. A line chosen in CandidateFindingsPanel
 * comes back to goToFinding, which uses tabShowing to pick the tab and the editor.
 */
#include "candidate_edit_page.h"

#include "candidate_findings_panel.h"
#include "entry_check.h"
#include "pages/candidate/tabs/achievements_tab.h"
#include "pages/candidate/tabs/awards_tab.h"
#include "pages/candidate/tabs/candidate_info_tab.h"
#include "pages/candidate/tabs/company_tab.h"
#include "pages/candidate/tabs/contact_tab.h"
#include "pages/candidate/tabs/education_tab.h"
#include "pages/candidate/tabs/experience_tab.h"
#include "pages/candidate/tabs/nomination_opinions_tab.h"
#include "pages/candidate/tabs/part_time_jobs_tab.h"
#include "pages/candidate/tabs/party_tab.h"
#include "pages/candidate/tabs/patents_tab.h"
#include "pages/candidate/tabs/publications_tab.h"
#include "pages/candidate/tabs/results_tab.h"
#include "pages/candidate/tabs/social_posts_tab.h"

#include "candidate/dossier.h"
#include "candidate/dossier_tables.h"
#include "data/data_module.h"
#include "data/engine/client_dataset.h"
#include "data/engine/data_source.h"
#include "widgets/action.h"
#include "widgets/bound_editor.h"
#include "widgets/db_editors.h"
#include "widgets/message_box.h"
#include "widgets/tab_order.h"
#include "widgets/wrapping_tab_bar.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;
using data::DataModule;

namespace {

// True only for a BoundEditor whose link points at this very dataset and column. An editor of
// another dataset with the same column name gives false.
bool isBoundTo(QWidget* widget, const DataSet* ds, const QString& column)
{
    auto* bound = dynamic_cast<BoundEditor*>(widget);
    return bound && bound->dataLink().dataSet() == ds && bound->dataLink().fieldName() == column;
}

// The data-aware editor inside a widget that shows a column of a dataset.
QWidget* boundEditorIn(const QWidget* host, const DataSet* ds, const QString& column)
{
    // findChildren searches all descendants recursively. The first match in its order wins, and
    // nullptr means no editor of the host shows the column.
    for (QWidget* w : host->findChildren<QWidget*>())
        if (isBoundTo(w, ds, column))
            return w;
    return nullptr;
}

// True when any DataSource below the host is attached to ds. tabShowing uses this as its last
// resort, for tabs that show a dataset without an editor bound to the finding's column.
bool showsDataSet(const QWidget* host, const DataSet* ds)
{
    for (const DataSource* source : host->findChildren<DataSource*>())
        if (source->dataSet() == ds)
            return true;
    return false;
}

// One factory function per tab class, so setUp can keep the tabs in a plain list of function
// pointers and build them in that order.
template <class Tab> BaseTab* makeTab()
{
    return new Tab;
}

} // namespace

CandidateEditPage::CandidateEditPage(QWidget* parent) : BasePage(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* header = new QHBoxLayout;
    // Starts without a dataset: the Candidate dataset exists only after setUp has loaded the
    // dossier, and it is attached there.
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
    // Both stay disabled while nothing is unsaved. The watches set up at the end of setUp make
    // them reevaluate.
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
    m_checkButton = new ActionButton(m_checkAction, this);
    m_checkButton->setObjectName(QStringLiteral("checkButton"));
    m_checkButton->setToolTip(m_checkAction->toolTip());
    // Position 0 holds the stretch, so 检查 sits before 保存 and 取消.
    buttons->insertWidget(1, m_checkButton);
    auto* checkKey = new QShortcut(QKeySequence(Qt::Key_F7), this);
    // F7 acts only while the focus is inside this page.
    checkKey->setContext(Qt::WidgetWithChildrenShortcut);
    checkKey->setAutoRepeat(false);
    // Goes through the action, so the key and the button take the same path.
    connect(checkKey, &QShortcut::activated, m_checkAction, [this] { m_checkAction->execute(); });

    m_dossier = new Dossier(DataModule::shared(), this);
    // This hook of the dossier only shows the message. A refusal that save() returns goes through
    // the page's tellRefusal instead, which also focuses the editor at fault.
    m_dossier->tellRefusal = [](const QString& message) { showMessage(message, MessageIcon::Error); };
}

ClientDataSet* CandidateEditPage::dataSet(const QString& stem) const
{
    return m_dossier->dataSet(stem);
}

const std::vector<DataSet*>& CandidateEditPage::dataSets() const
{
    return m_dossier->dataSets();
}

void CandidateEditPage::setUp()
{
    BasePage::setUp();
    // Everything below reads the datasets this load fills, so the load must come before any
    // dataSet() look-up.
    m_dossier->load(pageArgument());
    // Choosing an academician's division narrows the list of academicians to choose from.
    dataSet(QStringLiteral("AcadList"))->field(QStringLiteral("提名院士所在学部ID")).onChange = [](Field& field) {
        // A cleared division leaves the academicians' filter as it was.
        if (field.isNull())
            return;
        // For example, division 3 gives the filter "学部ID=3". The query belongs to the shared
        // module, so the filter is still set after this page closes.
        DataModule::shared().academiciansQuery().setFilter(QStringLiteral("学部ID=%1").arg(field.asInteger()));
        DataModule::shared().academiciansQuery().setFiltered(true);
    };

    ClientDataSet* candidate = dataSet(QStringLiteral("Candidate"));
    m_candidateSource->setDataSet(candidate);
    m_nameEdit->setDataBinding(m_candidateSource, QStringLiteral("姓名"));
    m_proposedDivisionList->setDataBinding(m_candidateSource, QStringLiteral("拟提名学部ID"));
    // The list shows each division's 名称 and writes its ID into 拟提名学部ID.
    m_proposedDivisionList->setListSource(&DataModule::shared().allDivisionsSource(), QStringLiteral("ID"),
                                          QStringLiteral("名称"));
    // Read once, when the page is set up.
    m_receiptNumberLabel->setText(candidate->field(QStringLiteral("收文号")).asString());

    // The order of this list is the order of the tabs. m_tabs[i] then matches tab index i, which
    // activateTab relies on.
    const std::vector<BaseTab* (*)()> tabClasses = {
        makeTab<CandidateInfoTab>, makeTab<ContactTab>,
        makeTab<CompanyTab>,       makeTab<PartyTab>,
        makeTab<EducationTab>,     makeTab<ExperienceTab>,
        makeTab<PartTimeJobsTab>,  makeTab<SocialPostsTab>,
        makeTab<AchievementsTab>,  makeTab<AwardsTab>,
        makeTab<PatentsTab>,       makeTab<PublicationsTab>,
        makeTab<ResultsTab>,       makeTab<NominationOpinionsTab>,
    };
    for (auto make : tabClasses) {
        auto* sheet = new QWidget;
        auto* sheetLayout = new QVBoxLayout(sheet);
        sheetLayout->setContentsMargins(4, 4, 4, 4);
        BaseTab* tab = make();
        tab->setParent(sheet);
        // Each tab gets all of the dossier's datasets and picks its own.
        tab->setUp(dataSets());
        sheetLayout->addWidget(tab);
        orderTabsByLayout(tab);
        // A sheet taller than a small screen scrolls, so that the window never outgrows the
        // screen and 检查, 保存 and 取消 stay in view.
        auto* scroller = new QScrollArea;
        scroller->setWidgetResizable(true);
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setFocusPolicy(Qt::NoFocus); // Tab goes from editor to editor, never to the sheet
        scroller->viewport()->setAutoFillBackground(false);
        // The sheet goes into its scroller when its tab is first shown: laying out fourteen
        // sheets nobody has looked at yet was a third of opening a dossier.
        sheet->setParent(scroller);
        // The scroller owns the sheet from the start, so an unplaced sheet is still deleted with
        // it and sheetIndexOf still finds it.
        sheet->hide();
        sheet->setAutoFillBackground(false);
        // The tab holds the scroller, not the sheet; placeSheet casts widget(index) back to
        // QScrollArea.
        m_tabWidget->addTab(scroller, tab->caption());
        m_tabs.push_back(tab);
        m_sheetsToPlace.push_back(sheet);
    }
    // The first addTab already made tab 0 current, before the connect below, so its sheet is
    // placed here by hand. Its activate() is not called for this.
    placeSheet(0);
    connect(m_tabWidget, &QTabWidget::currentChanged, this, &CandidateEditPage::activateTab);
    // 保存 and 取消 follow every change of the datasets and every value the user types.
    for (Action* action : {m_saveAction, m_cancelAction}) {
        for (DataSet* ds : dataSets())
            action->watchData(ds);
        // Run after the tabs are built, so the editors on every sheet and in the header are all
        // watched.
        for (QWidget* widget : findChildren<QWidget*>())
            if (auto* editor = dynamic_cast<BoundEditor*>(widget))
                action->watch(&editor->dataLink(), &FieldDataLink::userChanged);
        // Sets the starting enabled state without waiting for a first change.
        action->reevaluate();
    }
}

bool CandidateEditPage::hasUnsavedChanges()
{
    // Unsaved work can sit in three places: in the dossier's datasets, in edits a tab has not
    // submitted, and in values typed into the header editors that are not yet posted.
    if (m_dossier->hasChanges())
        return true;
    for (BaseTab* tab : m_tabs)
        if (tab->hasUnsubmittedEdits())
            return true;
    return m_nameEdit->editModified() || m_proposedDivisionList->editModified();
}

// Looks only at the first tab with that caption and returns nullptr when the tab or the named
// child is missing.
QWidget* CandidateEditPage::editorOnTab(const QString& tabCaption, const char* name) const
{
    for (BaseTab* tab : m_tabs)
        if (tab->caption() == tabCaption)
            return tab->findChild<QWidget*>(QString::fromUtf8(name));
    return nullptr;
}

// Only four values have an editor here; any other refusal shows just its message. For example,
// stem "Candidate" with column "出生日期" gives birthDateEdit on the 基本资料 tab. The tab editors are
// looked up anew on each call.
QWidget* CandidateEditPage::refusedValueEditor(const SaveRefusal& refusal) const
{
    const QString basics = QStringLiteral("基本资料");
    const struct {
        const char* stem;
        const char* column;
        QWidget* editor;
    } editors[] = {
        {"Candidate", "姓名", m_nameEdit},
        {"Candidate", "证件号码", editorOnTab(basics, "idNumberEdit")},
        {"Candidate", "拟提名学部ID", m_proposedDivisionList},
        {"Candidate", "出生日期", editorOnTab(basics, "birthDateEdit")},
    };
    for (const auto& e : editors)
        if (refusal.stem == QString::fromUtf8(e.stem) && refusal.column == QString::fromUtf8(e.column))
            return e.editor;
    return nullptr;
}

void CandidateEditPage::tellRefusal(const SaveRefusal& refusal)
{
    showMessage(refusal.message, MessageIcon::Error);
    if (QWidget* editor = refusedValueEditor(refusal))
        focusEditor(editor);
}

void CandidateEditPage::saveCandidate()
{
    // On a refusal nothing else happens: the page keeps its changes and the message points at the
    // value.
    if (const std::optional<SaveRefusal> refusal = m_dossier->save()) {
        tellRefusal(*refusal);
        return;
    }
    // Saved as typed: a foreign postcode or an odd address must not hold up a dossier.
    const QStringList doubts = m_dossier->doubtfulValues();
    if (!doubts.isEmpty())
        showMessage(QStringLiteral("已保存。以下内容请再核对（检查（F7）也会列出）：\n") + doubts.join(u'\n'),
                    MessageIcon::Warning);
}

checks::Findings CandidateEditPage::checkCandidate()
{
    return m_dossier->check();
}

// Over the lower part of the editor, on the screen, its tab captions and its buttons in view.
QRect CandidateEditPage::findingsArea() const
{
    // In screen coordinates: from the lower edge of the tab captions to 4 px above 检查, across the
    // page's width. For example, captions ending at y=200 and the button at y=700 give rows 200 to
    // 696.
    const int top = m_tabRows->mapToGlobal(QPoint(0, m_tabRows->height())).y();
    const int bottom = m_checkButton->mapToGlobal(QPoint(0, 0)).y() - 4;
    QRect area(QPoint(mapToGlobal(QPoint(0, 0)).x(), top), QPoint(mapToGlobal(QPoint(width() - 1, 0)).x(), bottom));
    // Clipped to the screen's free area, and left as it is when the page has no screen.
    if (const QScreen* shownOn = screen())
        area = area.intersected(shownOn->availableGeometry());
    return area;
}

void CandidateEditPage::showFindings()
{
    // A panel already shown keeps the place the user gave it when the check runs again.
    if (!m_findingsPanel->isVisible())
        m_findingsPanel->placeWithin(findingsArea());
    // The 页 column shows the caption of the tab that shows the finding, or the table name when no
    // tab does.
    m_findingsPanel->showFindings(checkCandidate(), [this](const checks::Finding& finding) {
        const BaseTab* tab = tabShowing(finding, nullptr);
        return tab ? tab->caption() : finding.table;
    });
}

BaseTab* CandidateEditPage::tabShowing(const checks::Finding& finding, QWidget** editor) const
{
    // A table with no dataset in the dossier has no tab.
    const DataSet* ds = dataSet(stemOfDossierTable(finding.table));
    if (!ds)
        return nullptr;
    // The tab with an editor bound to the column comes first, and only this case can fill *editor
    // with a data-aware editor.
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
    // Otherwise the tab whose list shows the dataset, then any tab with a data source on it.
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
    // The header editors are on no tab, so tabShowing never returns them. The tab may still come
    // from its list or data-source fallbacks.
    if (!editor && !finding.column.isEmpty()) // 姓名 and 拟提名学部 sit above the tabs
        for (QWidget* header : {static_cast<QWidget*>(m_nameEdit), static_cast<QWidget*>(m_proposedDivisionList)})
            if (isBoundTo(header, dataSet(stemOfDossierTable(finding.table)), finding.column))
                editor = header;
    // Changing the current tab emits currentChanged, so activateTab places its sheet before the
    // editor is focused below.
    if (tab)
        m_tabWidget->setCurrentIndex(sheetIndexOf(tab));
    // A list in the middle of an edit keeps its row. Otherwise the row is found by its 序号.
    if (tab && tab->listDataSet() && !finding.row.isNull() && !tab->listDataSet()->isEditing())
        tab->listDataSet()->findRow(QStringLiteral("序号"), finding.row);
    if (editor)
        focusEditor(editor);
    else if (tab)
        tab->setFocus(Qt::OtherFocusReason);
}

// A null tab gives -1. isAncestorOf goes through the scroller, so a sheet that is not placed yet
// is still found.
int CandidateEditPage::sheetIndexOf(const BaseTab* tab) const
{
    for (int i = 0; tab && i < m_tabWidget->count(); ++i)
        if (m_tabWidget->widget(i)->isAncestorOf(tab))
            return i;
    return -1;
}

void CandidateEditPage::hideEvent(QHideEvent* event)
{
    // The panel is a window of its own and would otherwise stay on screen.
    m_findingsPanel->hide();
    BasePage::hideEvent(event);
}

void CandidateEditPage::cancelChanges()
{
    m_dossier->cancelChanges();
}

bool CandidateEditPage::canClose()
{
    // Brings 保存's state up to date with the latest typing before it decides whether to ask.
    m_saveAction->reevaluate();
    // 保存 goes on only once everything is written: a refused or failed save keeps the page.
    if (m_saveAction->isEnabled()
        && !settleUnsavedWork(
            QStringLiteral("候选人信息尚未保存，要继续吗？"),
            [this] {
                saveCandidate();
                // Counts as done only when nothing is left unsaved, so a refused or failed save
                // keeps the page open.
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

void CandidateEditPage::placeSheet(int index)
{
    // Does nothing out of range, for -1 from an empty tab widget, or for a sheet already placed,
    // so calling it on every tab change is cheap.
    if (index < 0 || index >= int(m_sheetsToPlace.size()) || !m_sheetsToPlace[size_t(index)])
        return;
    auto* scroller = static_cast<QScrollArea*>(m_tabWidget->widget(index));
    scroller->setWidget(m_sheetsToPlace[size_t(index)]);
    scroller->viewport()->setAutoFillBackground(false);
    m_sheetsToPlace[size_t(index)]->setAutoFillBackground(false);
    // Cleared so that each sheet is placed only once.
    m_sheetsToPlace[size_t(index)] = nullptr;
}

void CandidateEditPage::activateTab(int index)
{
    placeSheet(index);
    // currentChanged sends -1 when there are no tabs, hence the range check.
    if (index >= 0 && index < int(m_tabs.size()))
        m_tabs[size_t(index)]->activate();
}

} // namespace qvr
