/*
 * Builds the 提名意见 tab from two group boxes: the unit's opinions as two memos, and the nominating
 * academicians as an editable grid with add and delete buttons plus an opinion memo. All three
 * memos bind to fields of the ExtraInfo source, the grid shows the AcadList source, and the
 * Candidate source is only read in setUp to pick which group stays visible. The sources are
 * created with no dataset, so setUp runs BaseTab::setUp before it reads the candidate's 提名渠道ID.
 * hasUnsubmittedEdits adds an unposted academician row to the base class's check.
 */
#include "nomination_opinions_tab.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "widgets/action.h"
#include "widgets/db_editors.h"
#include "widgets/db_grid.h"
#include "widgets/message_box.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

namespace {

// Adds a caption label and a memo under it to the group's vertical layout, with the label's buddy
// set to the memo. `fill` gives the memo stretch 1, so it takes the group's spare height; with 0
// it stays at its own size. The scroll bar starts always on, and callers may change that
// afterwards.
DBMemo* captionedMemo(QWidget* group, QVBoxLayout* layout, const QString& caption, int maxLength, bool fill)
{
    auto* memo = new DBMemo(group);
    memo->setMaxLength(maxLength);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* label = new QLabel(caption, group);
    label->setBuddy(memo);
    layout->addWidget(label);
    layout->addWidget(memo, fill ? 1 : 0);
    return memo;
}

} // namespace

NominationOpinionsTab::NominationOpinionsTab(QWidget* parent) : BaseTab(parent)
{
    // Each source starts with no dataset and is named by sourceNameFor from its stem, such as
    // "ExtraInfo".
    m_extraInfoSource = new DataSource(nullptr, this);
    m_extraInfoSource->setObjectName(sourceNameFor(QStringLiteral("ExtraInfo")));
    m_academiciansSource = new DataSource(nullptr, this);
    m_academiciansSource->setObjectName(sourceNameFor(QStringLiteral("AcadList")));
    m_candidateSource = new DataSource(nullptr, this);
    m_candidateSource->setObjectName(sourceNameFor(QStringLiteral("Candidate")));

    auto* layout = new QVBoxLayout(this);

    m_unitOpinionsGroup = new QGroupBox(QStringLiteral("单位提名意见"), this);
    m_unitOpinionsGroup->setObjectName(QStringLiteral("unitOpinionsGroup"));
    auto* unitLayout = new QVBoxLayout(m_unitOpinionsGroup);
    // The review memo is capped at 150 characters and has no stretch. Its scroll bar is switched
    // back to as-needed and its height fixed at 80, so the 600-character opinion memo below takes
    // the rest of the group.
    DBMemo* unitReviewMemo
        = captionedMemo(m_unitOpinionsGroup, unitLayout, QStringLiteral("提名单位资料审查意见（限150字）"), 150, false);
    unitReviewMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    unitReviewMemo->setFixedHeight(80);
    DBMemo* unitOpinionMemo
        = captionedMemo(m_unitOpinionsGroup, unitLayout, QStringLiteral("提名单位意见（限600字）"), 600, true);
    // Both groups get stretch 1. setUp hides one of them, so the one left visible fills the tab.
    layout->addWidget(m_unitOpinionsGroup, 1);

    m_academicianOpinionsGroup = new QGroupBox(QStringLiteral("院士提名意见"), this);
    m_academicianOpinionsGroup->setObjectName(QStringLiteral("academicianOpinionsGroup"));
    auto* academicianLayout = new QVBoxLayout(m_academicianOpinionsGroup);
    academicianLayout->addWidget(new QLabel(QStringLiteral("提名院士列表"), m_academicianOpinionsGroup));
    auto* academicianGrid = new DBGrid(m_academicianOpinionsGroup);
    academicianGrid->setObjectName(QStringLiteral("academicianGrid"));
    academicianGrid->setDataSource(m_academiciansSource);
    academicianGrid->setColumns({{QStringLiteral("院士所在学部"), QStringLiteral("院士所在学部"), 250},
                                 {QStringLiteral("提名院士姓名"), QStringLiteral("提名院士姓名"), 120}});
    // The academician rows are typed into the grid itself; no form of editors sits under it.
    academicianGrid->setGridEditable(true);
    academicianLayout->addWidget(academicianGrid, 1);

    // The two buttons under the grid trigger these actions, which run addAcademician and
    // deleteAcademician. The header's accessors hand out the same action objects.
    m_addAcademicianAction = new Action(QStringLiteral("添加"), 2, this);
    m_deleteAcademicianAction = new Action(QStringLiteral("删除"), 3, this);
    m_addAcademicianAction->whenTriggered([this] { addAcademician(); });
    m_deleteAcademicianAction->whenTriggered([this] { deleteAcademician(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new ActionButton(m_addAcademicianAction, m_academicianOpinionsGroup));
    buttons->addWidget(new ActionButton(m_deleteAcademicianAction, m_academicianOpinionsGroup));
    academicianLayout->addLayout(buttons);

    DBMemo* academicianOpinionMemo = captionedMemo(m_academicianOpinionsGroup, academicianLayout,
                                                   QStringLiteral("提名院士意见（限600字）"), 600, true);
    layout->addWidget(m_academicianOpinionsGroup, 1);

    // All three memos write to the one ExtraInfo source, whichever group is visible.
    unitReviewMemo->setDataBinding(m_extraInfoSource, QStringLiteral("提名单位材料审查意见"));
    unitOpinionMemo->setDataBinding(m_extraInfoSource, QStringLiteral("提名单位意见"));
    academicianOpinionMemo->setDataBinding(m_extraInfoSource, QStringLiteral("提名院士意见"));
}

void NominationOpinionsTab::setUp(const std::vector<DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    setCaption(QStringLiteral("提名意见"));

    // The candidate's own channel decides, whatever the installation is set to now.
    const Field& channel = m_candidateSource->dataSet()->field(QStringLiteral("提名渠道ID"));
    // A null channel only warns. Both groups keep their current visibility, which is both shown on
    // a first call.
    if (channel.isNull()) {
        showMessage(QStringLiteral("请先设置提名渠道"), MessageIcon::Warning);
    } else {
        // A channel ID of 1 shows only the academician group; any other ID, for example 2, shows
        // only the unit group.
        const bool academicians = channel.asInteger() == 1;
        m_unitOpinionsGroup->setVisible(!academicians);
        m_academicianOpinionsGroup->setVisible(academicians);
    }
}

// Appends a blank row to the AcadList dataset, which the editable grid then shows for typing.
void NominationOpinionsTab::addAcademician()
{
    // The editor's insert handlers fill in the candidate's keys and the times.
    m_academiciansSource->dataSet()->append();
}

void NominationOpinionsTab::deleteAcademician()
{
    // Removes the AcadList row that is current in the grid.
    m_academiciansSource->dataSet()->removeCurrentRow();
}

// The base check comes first. An academician row in edit state counts only once 提名院士ID is set, so
// a row appended by addAcademician and left blank does not count as an unsubmitted edit.
bool NominationOpinionsTab::hasUnsubmittedEdits() const
{
    if (BaseTab::hasUnsubmittedEdits())
        return true;
    const DataSet* academicians = m_academiciansSource->dataSet();
    return academicians && academicians->isEditing() && !academicians->field(QStringLiteral("提名院士ID")).isNull();
}

} // namespace qvr
