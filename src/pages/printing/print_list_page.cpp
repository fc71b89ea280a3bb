/*
 * A candidate pick page with two print actions, both on the selected rows: the plain candidate
 * list and, except on nominating installations, the selection list. Both go through printChosen,
 * which gathers the selected IDs, runs the given printing function under a wait cursor and shows
 * the path of the file it returns.
 */
#include "print_list_page.h"

#include "data/data_module.h"
#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "printing/candidate_list.h"
#include "shell/role_rule.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

PrintListPage::PrintListPage(QWidget* parent)
    : LiveCandidatePickPage(QStringLiteral("候选人列表（按住Ctrl键可进行多选操作）"), parent)
{
    m_printAction = new Action(QStringLiteral("打印"), -1, this);
    m_printAction->whenTriggered([this] { runGuarded([this] { printList(); }); });
    m_buttons->addWidget(new ActionButton(m_printAction, this));
    actOnSelection(m_printAction);
    m_printSelectionAction = new Action(QStringLiteral("打印遴选名单"), -1, this);
    m_printSelectionAction->whenTriggered([this] { runGuarded([this] { printSelectionList(); }); });
    m_printSelectionButton = new ActionButton(m_printSelectionAction, this);
    m_printSelectionButton->setObjectName(QStringLiteral("printSelectionButton"));
    m_printSelectionButton->setToolTip(QStringLiteral("按遴选分组列出所选候选人的遴选得票数和得票率"));
    m_buttons->addWidget(m_printSelectionButton);
    actOnSelection(m_printSelectionAction);
    // Where the last list went, beside the buttons.
    m_outputLabel = new QLabel(this);
    m_outputLabel->setObjectName(QStringLiteral("outputLabel"));
    m_outputLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Inserted at index 0 with stretch 1, so the label sits left of the buttons and takes the
    // spare width.
    m_buttons->insertWidget(0, m_outputLabel, 1);
}

void PrintListPage::setUp()
{
    LiveCandidatePickPage::setUp();
    // Only the button's visibility changes here; the action is left as it was.
    m_printSelectionButton->setVisible(!isNominatingInstallation());
}

void PrintListPage::printList()
{
    printChosen(
        [](const QList<qint64>& ids) { return printing::printCandidateList(*DataModule::shared().connection(), ids); });
}

void PrintListPage::printSelectionList()
{
    printChosen(
        [](const QList<qint64>& ids) { return printing::printSelectionList(*DataModule::shared().connection(), ids); });
}

void PrintListPage::printChosen(const std::function<QString(const QList<qint64>&)>& print)
{
    QList<qint64> ids;
    // IDs come from the ID column of each selected row, in the order selectedValues gives them.
    for (const QVariant& id : selectedValues(QStringLiteral("ID")))
        ids << id.toLongLong();
    m_outputLabel->clear();
    // The RestoreCursor destructor brings the cursor back on every way out, a throw from print
    // included.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    // m_lastOutput and the label change only once print returns; after a throw the label stays
    // cleared.
    m_lastOutput = print(ids);
    m_outputLabel->setText(QStringLiteral("已生成文件：%1").arg(QDir::toNativeSeparators(m_lastOutput)));
}

} // namespace qvr
