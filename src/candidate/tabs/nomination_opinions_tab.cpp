/*
 * Builds the nomination-opinions tab in two group boxes. One holds the unit's check memo and
 * opinion memo. The other holds an editable grid of nominating academicians, add and delete
 * actions, and the academicians' opinion memo. The three memos bind to DSExtraInfo columns and the
 * grid shows DSAcadList. setUp reads the candidate's 提名渠道ID and, when it is set, shows only the
 * group for that channel. GetValueModified adds an unposted academician row to BaseTab's own
 * check.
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

// Puts a caption label above a memo with the given length limit. setBuddy ties the label to the
// memo. With fill set, the memo gets stretch factor 1 and takes spare height; otherwise its factor
// is 0.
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
    // The three sources start without a dataset; the grid and memos are bound to them before any
    // data is attached.
    DSExtraInfo = new DataSource(nullptr, this);
    DSExtraInfo->setObjectName(QStringLiteral("DSExtraInfo"));
    DSAcadList = new DataSource(nullptr, this);
    DSAcadList->setObjectName(QStringLiteral("DSAcadList"));
    DSCandidate = new DataSource(nullptr, this);
    DSCandidate->setObjectName(QStringLiteral("DSCandidate"));

    auto* layout = new QVBoxLayout(this);

    dxLayoutControl1Group1 = new QGroupBox(QStringLiteral("单位提名意见"), this);
    dxLayoutControl1Group1->setObjectName(QStringLiteral("dxLayoutControl1Group1"));
    auto* unitLayout = new QVBoxLayout(dxLayoutControl1Group1);
    MemoUnitCheck = captionedMemo(dxLayoutControl1Group1, unitLayout, QStringLiteral("提名单位资料审查意见（限150字）"),
                                  150, false);
    // Replaces the helper's always-on scroll bar. The short check memo is fixed at 80 pixels and
    // scrolls only when its text overflows.
    MemoUnitCheck->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    MemoUnitCheck->setFixedHeight(80);
    MemoUnitOpinion = captionedMemo(dxLayoutControl1Group1, unitLayout, QStringLiteral("提名单位意见（限600字）"), 600, true);
    // Both groups are given stretch 1, so they share the height equally while both are visible.
    layout->addWidget(dxLayoutControl1Group1, 1);

    dxLayoutControl1Group2 = new QGroupBox(QStringLiteral("院士提名意见"), this);
    dxLayoutControl1Group2->setObjectName(QStringLiteral("dxLayoutControl1Group2"));
    auto* acadLayout = new QVBoxLayout(dxLayoutControl1Group2);
    acadLayout->addWidget(new QLabel(QStringLiteral("提名院士列表"), dxLayoutControl1Group2));
    DBGrid1 = new DBGrid(dxLayoutControl1Group2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSource(DSAcadList);
    DBGrid1->setColumns({{QStringLiteral("院士所在学部"), QStringLiteral("院士所在学部"), 250},
                         {QStringLiteral("提名院士姓名"), QStringLiteral("提名院士姓名"), 120}});
    // The grid is editable, so the division and the academician can be entered directly in its
    // rows.
    DBGrid1->setGridEditable(true);
    acadLayout->addWidget(DBGrid1, 1);

    ActionAdd = new Action(QStringLiteral("添加"), 2, this);
    ActionDelete = new Action(QStringLiteral("删除"), 3, this);
    ActionAdd->onExecute = [this] { ActionAddExecute(); };
    ActionDelete->onExecute = [this] { ActionDeleteExecute(); };
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new ActionButton(ActionAdd, dxLayoutControl1Group2));
    buttons->addWidget(new ActionButton(ActionDelete, dxLayoutControl1Group2));
    acadLayout->addLayout(buttons);

    MemoAcadOpinion = captionedMemo(dxLayoutControl1Group2, acadLayout, QStringLiteral("提名院士意见（限600字）"), 600, true);
    layout->addWidget(dxLayoutControl1Group2, 1);

    // The check memo is captioned 资料审查 but writes the column 提名单位材料审查意见.
    MemoUnitCheck->setDataBinding(DSExtraInfo, QStringLiteral("提名单位材料审查意见"));
    MemoUnitOpinion->setDataBinding(DSExtraInfo, QStringLiteral("提名单位意见"));
    MemoAcadOpinion->setDataBinding(DSExtraInfo, QStringLiteral("提名院士意见"));
}

void NominationOpinionsTab::setUp(const std::vector<DataSet*>& dataSets)
{
    BaseTab::setUp(dataSets);
    FTabCaption = QStringLiteral("提名意见");

    // The candidate's own channel decides, whatever the installation is set to now.
    const Field& channel = DSCandidate->dataSet()->fieldByName(QStringLiteral("提名渠道ID"));
    // With no channel set, both groups stay visible as built and a warning asks for the channel
    // first.
    if (channel.isNull()) {
        showMessage(QStringLiteral("请先设置提名渠道"), MessageIcon::Warning);
    } else {
        // Example: a channel of 1 shows only 院士提名意见, and any other value, such as 2, shows only
        // 单位提名意见.
        const bool academicians = channel.asInteger() == 1;
        dxLayoutControl1Group1->setVisible(!academicians);
        dxLayoutControl1Group2->setVisible(academicians);
    }
}

void NominationOpinionsTab::ActionAddExecute()
{
    // The editor's insert handlers fill in the candidate's keys and the times.
    DSAcadList->dataSet()->append();
}

void NominationOpinionsTab::ActionDeleteExecute()
{
    DSAcadList->dataSet()->deleteRecord();
}

bool NominationOpinionsTab::GetValueModified() const
{
    if (BaseTab::GetValueModified())
        return true;
    const DataSet* academicians = DSAcadList->dataSet();
    // Example: a row just appended by 添加 is editing but has no 提名院士ID yet, so on its own it does
    // not mark the tab modified. Once an academician is chosen, it does.
    return academicians && academicians->isEditing()
           && !academicians->fieldByName(QStringLiteral("提名院士ID")).isNull();
}

} // namespace qvr
