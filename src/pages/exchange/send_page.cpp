/*
 * Writes the candidates selected in the live list into a new exchange file, either on its own
 * through 导出 or for the submissions panel, which gets the written path from writeExchangeFile.
 * writeExchangeFile checks the dossiers first, then asks for a dated file name and permission to
 * overwrite, and writes with progress. Every stop or failure gives an empty path. The panel's
 * submit action is re-evaluated whenever the grid selection changes, so it follows the page's
 * selection.
 */
#include "send_page.h"

#include "unit_submissions_panel.h"

#include "checks/dossier_checker.h"
#include "checks/findings_summary.h"

#include "exchange/exchange_writer.h"

#include "core/paths.h"
#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "data/installation_name.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/dialogs.h"
#include "widgets/message_box.h"
#include "widgets/progress.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QVBoxLayout>
#include <stdexcept>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

SendPage::SendPage(QWidget* parent)
    : LiveCandidatePickPage(QStringLiteral("候选人列表（按住Ctrl键可进行多选操作）"), parent)
{
    m_exportAction = new Action(QStringLiteral("导出"), -1, this);
    m_exportAction->whenTriggered([this] { exportCandidates(); });
    m_buttons->addWidget(new ActionButton(m_exportAction, this));
    // Export is enabled by the selection alone, with no extra reason function.
    actOnSelection(m_exportAction);

    // The panel gets the file writer and a reason function that returns empty text when at least
    // one candidate is selected.
    m_submissionsPanel = new UnitSubmissionsPanel(
        [this] { return writeExchangeFile(); },
        [this] { return selectedCount() > 0 ? QString() : QStringLiteral("请先选择候选人"); }, this);
    // The panel cannot see the grid, so the page ties its submit action to the grid's selection
    // changes.
    m_submissionsPanel->submitAction()->watch(candidateGrid()->selectionModel(),
                                              &QItemSelectionModel::selectionChanged);
    static_cast<QVBoxLayout*>(layout())->addWidget(m_submissionsPanel);
}

void SendPage::setUp()
{
    LiveCandidatePickPage::setUp();
    m_submissionsPanel->refreshWhenConfigured();
}

bool SendPage::canClose()
{
    // With no send in progress, leaving needs no question.
    return !m_submissionsPanel->isSending()
        || askYesNo(QStringLiteral("数据文件正在上报，离开本页会取消上报。仍要离开吗？"), MessageIcon::Warning);
}

void SendPage::exportCandidates()
{
    const QString path = writeExchangeFile();
    // selectedCount is read after writing; the selection is unchanged, so it counts the candidates
    // written.
    if (!path.isEmpty())
        showMessage(QStringLiteral("已导出 %1 名候选人到 %2").arg(selectedCount()).arg(QDir::toNativeSeparators(path)),
                    MessageIcon::Information);
}

QString SendPage::writeExchangeFile()
{
    QList<qint64> ids;
    for (const QVariant& id : selectedValues(QStringLiteral("ID")))
        ids << id.toLongLong();
    // What is wrong in a dossier travels with the file: the user decides with the findings in view.
    const checks::Findings findings = checks::checkCandidates(*DataModule::shared().connection(), ids);
    // Only errors stop to ask; findings without errors let the export go ahead silently.
    if (checks::errorCount(findings) > 0
        && !askYesNo(checks::findingsSummary(findings)
                         + QStringLiteral("\n\n所选候选人的资料中有错误，导出的数据文件也会带着这些错误。仍要导出吗？"),
                     MessageIcon::Warning))
        return {};
    // The personal folder, not the working directory where the program's own database lies;
    // the name says whose file it is and of when.
    const QString name
        = datedFileName(installationName(*DataModule::shared().connection()), QStringLiteral("候选人数据"))
        + QStringLiteral(".mdb");
    const QString path
        = chooseSaveFile(QStringLiteral("导出数据到文件"), QStringLiteral("数据文件 (*.mdb)|*.mdb|全部文件 (*.*)|*.*"),
                         QStringLiteral(".mdb"), personalStartFolder(), name);
    if (path.isEmpty())
        return {};
    // Declining the overwrite ends the export without writing anything.
    if (QFileInfo::exists(path)
        && !askYesNo(QStringLiteral("文件 %1 已存在，是否替换？").arg(QDir::toNativeSeparators(path)),
                     MessageIcon::Warning))
        return {};
    // One progress step per candidate; a cancel arrives as ExchangeCancelled and returns empty
    // without a message, unlike other failures.
    ProgressWindow progress(this, QStringLiteral("正在导出数据……"), int(ids.size()));
    try {
        exchange::ExchangeWriter(*DataModule::shared().connection(), databasePassword())
            .write(path, ids, progress.callback());
    } catch (const exchange::ExchangeCancelled&) {
        return {};
    } catch (const exchange::ExchangeError& e) {
        showMessage(e.message(), MessageIcon::Error);
        return {};
    }
    return path;
}

} // namespace qvr
