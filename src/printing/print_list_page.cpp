/*
 * A page for picking live candidates and printing them as a list. The print action is enabled only
 * while at least one row is selected. Running it collects the selected IDs and passes them to
 * printCandidateList together with the shared data module's connection. The returned path is kept
 * for lastOutput().
 */
#include "print_list_page.h"

#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "data/data_module.h"
#include "printing/candidate_list.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QHBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

PrintListPage::PrintListPage(QWidget* parent)
    : LiveCandidatePickPage(QStringLiteral("候选人列表（按住Ctrl键可进行多选操作）"), parent)
{
    m_printAction = new Action(QStringLiteral("打印"), -1, this);
    m_printAction->onExecute = [this] { runGuarded([this] { printList(); }); };
    m_printAction->onUpdate = [this](Action& a) { a.setEnabled(selectedCount() > 0); };
    m_buttons->addWidget(new ActionButton(m_printAction, this));
}

void PrintListPage::printList()
{
    QList<qint64> ids;
    for (const QVariant& id : selectedValues(QStringLiteral("ID")))
        ids << id.toLongLong();
    if (ids.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor both on return and when printCandidateList throws, so a failed
    // print never leaves the wait cursor on.
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    m_lastOutput = printing::printCandidateList(*DataModule::shared().connection(), ids);
}

} // namespace qvr
