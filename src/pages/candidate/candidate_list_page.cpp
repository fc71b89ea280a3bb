/*
 * Lists the live candidates with 新增, 编辑 and 删除, plus two columns, 错误 and 提示, counted by running
 * the dossier checks. The counts live in a memory dataset that the query reads through lookup
 * fields by ID. setUp counts for up to 150 ms before the page shows. If the count is unfinished, a
 * zero-interval timer goes on in 40 ms slices, and "只看有错误的" stays disabled until every candidate
 * is counted. Editing and adding open other pages through the navigator, and deleting marks the
 * row rather than removing it.
 */
#include "candidate_list_page.h"

#include "candidate/candidate_queries.h"
#include "data/live_candidates.h"

#include "checks/dossier_checker.h"
#include "data/data_module.h"
#include "data/engine/data_source.h"
#include "data/engine/memory_dataset.h"
#include "data/engine/query.h"
#include "shell/navigator.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/grid_search_box.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

namespace {

// What the page may spend on counting before it shows, and on each part after that.
constexpr int kCountingBeforeShownMs = 150;
constexpr int kCountingPartMs = 40;

const QString kOnlyErrorsCaption = QStringLiteral("只看有错误的");

} // namespace

CandidateListPage::CandidateListPage(QWidget* parent) : BasePage(parent)
{
    m_candidatesQuery = new Query(DataModule::shared().connection(), this);
    m_candidatesQuery->setObjectName(QStringLiteral("candidatesQuery"));
    // Every column of 候选人 plus the work-unit column, narrowed by the live-candidate condition.
    m_candidatesQuery->setSql(QStringLiteral("SELECT *, %1\nFROM 候选人\nWHERE ").arg(workUnitColumn())
                              + kLiveCandidate);
    addDivisionLookup(*m_candidatesQuery);
    // The findings of the dossier checks, counted when the page opens: two numbers that sort
    // as numbers.
    m_problems = new MemoryDataSet(this);
    for (const QString& count : {QStringLiteral("错误"), QStringLiteral("提示")})
        m_candidatesQuery->addLookupField(count, {QStringLiteral("ID"), m_problems, QStringLiteral("ID"), count});
    m_candidatesSource = new data::DataSource(m_candidatesQuery, this);

    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("候选人列表"), this);
    group->setObjectName(QStringLiteral("candidatesBox"));
    auto* groupLayout = new QVBoxLayout(group);
    m_candidateGrid = new DBGrid(group);
    m_candidateGrid->setDataSource(m_candidatesSource);
    m_candidateGrid->setSortable(true);
    auto* search = new GridSearchBox(m_candidateGrid, candidateSearchFields(), group);
    search->setObjectName(QStringLiteral("searchBox"));
    search->setPlaceholderText(QStringLiteral("按姓名、证件号码或单位查找"));
    search->countInCaption(group);
    m_onlyErrors = new QCheckBox(kOnlyErrorsCaption, group);
    m_onlyErrors->setObjectName(QStringLiteral("onlyErrorsBox"));
    connect(m_onlyErrors, &QCheckBox::toggled, this, &CandidateListPage::showOnlyErrors);
    m_countTimer = new QTimer(this);
    // A zero interval fires whenever the event loop is idle. Each timeout does one slice, so the
    // page keeps responding between slices.
    m_countTimer->setInterval(0);
    connect(m_countTimer, &QTimer::timeout, this, &CandidateListPage::countMoreProblems);
    auto* searchLine = new QHBoxLayout;
    searchLine->addWidget(search, 1);
    searchLine->addWidget(m_onlyErrors);
    groupLayout->addLayout(searchLine);
    groupLayout->addWidget(m_candidateGrid);
    layout->addWidget(group, 1);

    m_addAction = new Action(QStringLiteral("新增"), 2, this);
    m_editAction = new Action(QStringLiteral("编辑"), 10, this);
    m_deleteAction = new Action(QStringLiteral("删除"), 3, this);
    m_editAction->setObjectName(QStringLiteral("editAction"));
    m_deleteAction->setObjectName(QStringLiteral("deleteAction"));
    m_addAction->whenTriggered([this] { addCandidate(); });
    m_editAction->whenTriggered([this] { editCandidate(); });
    m_deleteAction->whenTriggered([this] { deleteCandidate(); });
    // 编辑 and 删除 act on the list's row: offered while the list (or one of them) has the focus.
    for (Action* action : {m_editAction, m_deleteAction}) {
        // Reevaluated on any change of the query and on any change of focus in the application.
        action->enabledWhen([this] { return rowCommandsOffered(); });
        action->watchData(m_candidatesQuery);
        action->watch(qApp, &QApplication::focusChanged);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new ActionButton(m_addAction, this));
    m_editButton = new ActionButton(m_editAction, this);
    m_deleteButton = new ActionButton(m_deleteAction, this);
    buttons->addWidget(m_editButton);
    buttons->addWidget(m_deleteButton);
    layout->addLayout(buttons);
    QObject::connect(m_candidateGrid, &widgets::DBGrid::currentRowDoubleClicked, this,
                     [this](int, int) { editCandidate(); });
    bindKey(PageKey::Open, m_editAction, m_candidateGrid);
    bindKey(PageKey::Delete, m_deleteAction, m_candidateGrid);
}

void CandidateListPage::setUp()
{
    BasePage::setUp();
    // Counting starts before the query opens, so a count that finishes within the first budget is
    // there when the rows first show.
    countProblems();
    // The columns before the rows: a grid without columns of its own would fit all of the
    // query's to thousands of rows first.
    m_candidateGrid->setColumns(columnsInCharacters({{"姓名", 10},
                                                     {"性别", 0},
                                                     {"出生日期", 10},
                                                     {"证件类型", 0},
                                                     {"证件号码", 18},
                                                     {"错误", 0},
                                                     {"提示", 0},
                                                     {"拟提名学部", kRemainingWidth}}));
    m_candidatesQuery->open();
}

void CandidateListPage::addCandidate()
{
    if (navigator())
        navigator()->openPage(QStringLiteral("新增候选人"), 0, false);
}

void CandidateListPage::editCandidate()
{
    // With no row there is no candidate to open.
    if (m_candidatesQuery->isEmpty())
        return;
    // Becomes the edit page's argument, from which it loads the dossier.
    const int id = int(m_candidatesQuery->field(QStringLiteral("ID")).asInteger());
    if (navigator())
        navigator()->openPage(QStringLiteral("编辑候选人"), id, false);
}

void CandidateListPage::deleteCandidate()
{
    // Named, with the number that tells two people of one name apart.
    const QString name = m_candidatesQuery->field(QStringLiteral("姓名")).asString();
    const QString number = m_candidatesQuery->field(QStringLiteral("证件号码")).asString().trimmed();
    // A blank or all-space number gives the short question without brackets.
    const QString question = number.isEmpty()
        ? QStringLiteral("是否确认删除候选人%1？").arg(name)
        : QStringLiteral("是否确认删除候选人%1[证件号码：%2]？").arg(name, number);
    if (askYesNo(question, MessageIcon::Warning)) {
        // The row is marked with 是否删除 = 是, not deleted. Closing and reopening runs the query
        // again.
        m_candidatesQuery->edit();
        m_candidatesQuery->field(QStringLiteral("是否删除")).setValue(QStringLiteral("是"));
        m_candidatesQuery->submit();
        m_candidatesQuery->close();
        m_candidatesQuery->open();
    }
    // The focus goes back to the grid whether the user answered yes or no, which keeps 编辑 and 删除
    // offered.
    m_candidateGrid->setFocus();
}

CandidateListPage::~CandidateListPage() = default;

void CandidateListPage::countProblems()
{
    Connection& connection = *DataModule::shared().connection();
    checks::DossierChecker checker(connection);
    // Document measures come from the stored default file.
    checker.setDocumentMeasures(checks::StoredDocumentMeasures(checks::StoredDocumentMeasures::defaultPath()));
    m_problemCount = std::make_unique<checks::DossierCheckPass>(checker, data::liveCandidateIds(connection));
    m_problemCount->checkFor(kCountingBeforeShownMs);
    // Finished within the first budget: the counts show at once, and neither the timer nor the
    // checking caption is needed.
    if (m_problemCount->done()) {
        showProblemCounts();
        return;
    }
    // Until every candidate is counted the counts are not there to order or narrow by.
    m_onlyErrors->setEnabled(false);
    m_onlyErrors->setText(QStringLiteral("%1（正在检查）").arg(kOnlyErrorsCaption));
    m_countTimer->start();
}

void CandidateListPage::countMoreProblems()
{
    if (!m_problemCount)
        return;
    // When a slice fails, the pass is dropped and the timer stops. The check box then stays
    // disabled with its checking caption.
    if (!runGuarded([this] { m_problemCount->checkFor(kCountingPartMs); })) {
        m_problemCount.reset();
        m_countTimer->stop();
        return;
    }
    m_onlyErrors->setText(QStringLiteral("%1（正在检查 %2/%3）")
                              .arg(kOnlyErrorsCaption)
                              .arg(m_problemCount->checkedCount())
                              .arg(m_problemCount->candidateCount()));
    if (!m_problemCount->done())
        return;
    m_countTimer->stop();
    showProblemCounts();
    m_onlyErrors->setText(kOnlyErrorsCaption);
    m_onlyErrors->setEnabled(true);
    // The rows show their counts, ordered by them when the user asked for that meanwhile.
    if (m_candidatesQuery->active()) {
        // Applying the current order again sorts by the new counts when the user chose 错误 or 提示
        // while counting ran.
        m_candidatesQuery->setDisplayOrder(m_candidatesQuery->displayOrderField(),
                                           m_candidatesQuery->displayOrderDescending());
        m_candidateGrid->viewport()->update();
    }
}

void CandidateListPage::showProblemCounts()
{
    QHash<qint64, std::pair<int, int>> counts;
    // Per candidate, first counts errors and second counts hints. For example, candidate 12 with
    // two errors and one hint gives {12, 2, 1}.
    for (const checks::Finding& f : m_problemCount->findings())
        ++(f.severity == checks::Severity::Error ? counts[f.candidateId].first : counts[f.candidateId].second);
    std::vector<std::vector<QVariant>> rows;
    // The live IDs are read again here. A candidate without findings gets {id, 0, 0}, because
    // value() gives a zero pair.
    for (qint64 id : liveCandidateIds(*DataModule::shared().connection()))
        rows.push_back({id, counts.value(id).first, counts.value(id).second});
    // The findings have been counted, so the pass is released.
    m_problemCount.reset();
    m_problems->close();
    m_problems->setContent({{QStringLiteral("ID"), FieldKind::Integer},
                            {QStringLiteral("错误"), FieldKind::Integer},
                            {QStringLiteral("提示"), FieldKind::Integer}},
                           std::move(rows));
    m_problems->open();
}

void CandidateListPage::showOnlyErrors(bool only)
{
    // The filter works on the 错误 lookup column, which is why the box stays disabled until the
    // counts are in.
    m_candidatesQuery->setFilter(only ? QStringLiteral("错误>0") : QString());
    m_candidatesQuery->setFiltered(only);
    m_candidateGrid->setFocus();
}

bool CandidateListPage::rowCommandsOffered() const
{
    const QWidget* focus = QApplication::focusWidget();
    const bool focused = focus == m_candidateGrid || focus == m_editButton || focus == m_deleteButton;
    // Requires an open, non-empty list and the focus on the grid or on one of the two buttons.
    return m_candidatesQuery->active() && !m_candidatesQuery->isEmpty() && focused;
}

} // namespace qvr
