/*
 * Lets the user pick an exchange file, lists its candidates in an in-memory dataset and merges the
 * chosen ones into the local database through an ExchangeReader created in setUp. A file comes
 * either from disk via chooseFile or from the server panel, which calls importWholeFile with a
 * fetched temporary file. openFile loads the reader and fills the list. importCandidates backs the
 * database up, runs the reader's import with the user's answers, checks the imported dossiers and
 * closes the file. The reader's open state, the list's state and m_fileClosedReason decide through
 * importNotReady whether 导入 can act.
 */
#include "receive_page.h"

#include "server_inbox_panel.h"

#include "checks/dossier_checker.h"
#include "checks/findings_summary.h"
#include "core/paths.h"
#include "office/office_process.h"

#include "exchange/exchange_reader.h"

#include "data/backup.h"
#include "data/data_module.h"
#include "data/database_files.h"
#include "data/engine/data_source.h"
#include "data/engine/memory_dataset.h"
#include "widgets/action.h"
#include "widgets/backup_progress.h"
#include "widgets/db_grid.h"
#include "widgets/dialogs.h"
#include "widgets/message_box.h"
#include "widgets/progress.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>
#include <optional>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

ReceivePage::ReceivePage(QWidget* parent) : CandidatePickPage(QStringLiteral("导入候选人数据"), parent)
{
    auto* fileRow = new QHBoxLayout;
    m_fileEdit = new QLineEdit(this);
    m_fileEdit->setObjectName(QStringLiteral("fileEdit"));
    // Read-only because only openFile sets the text, and each change of it re-evaluates the import
    // action.
    m_fileEdit->setReadOnly(true);
    auto* choose = new QPushButton(QStringLiteral("选择文件"), this);
    choose->setProperty("keepsOwnSize", true);
    connect(choose, &QPushButton::clicked, this, [this] { runGuarded([this] { chooseFile(); }); });
    fileRow->addWidget(new QLabel(QStringLiteral("导入数据文件"), this));
    fileRow->addWidget(m_fileEdit, 1);
    fileRow->addWidget(choose);
    // Index 0 puts the file row above whatever the group layout already holds.
    m_groupLayout->insertLayout(0, fileRow);

    m_fileCandidates = new MemoryDataSet(this);
    m_fileCandidates->setObjectName(QStringLiteral("fileCandidates"));
    // The grid shows the division name for each row by matching its 拟提名学部ID against the ID column
    // of the valid divisions query and taking 名称.
    m_fileCandidates->addLookupField(QStringLiteral("拟提名学部"),
                                     {QStringLiteral("拟提名学部ID"), &DataModule::shared().validDivisionsQuery(),
                                      QStringLiteral("ID"), QStringLiteral("名称")},
                                     50);
    setCandidates(m_fileCandidates);
    m_importAction = new Action(QStringLiteral("导入"), -1, this);
    m_importAction->whenTriggered([this] { importCandidates(); });
    m_buttons->addWidget(new ActionButton(m_importAction, this));
    // The import stays off while importNotReady returns non-empty text; watching the file field
    // re-evaluates it whenever a different file is shown.
    actOnSelection(m_importAction, [this] { return importNotReady(); });
    m_importAction->watch(m_fileEdit, &QLineEdit::textChanged);
    m_saveFindingsAction = new Action(QStringLiteral("保存检查结果"), -1, this);
    m_saveFindingsAction->whenTriggered([this] { saveFindings(); });
    // Enabled only after an import that produced findings; importCandidates re-evaluates it each
    // time it replaces m_findings.
    m_saveFindingsAction->enabledWhen([this] { return !m_findings.empty(); });
    m_buttons->addWidget(new ActionButton(m_saveFindingsAction, this));

    // The panel imports each fetched file through importWholeFile, so server files get the same
    // backup, questions and checks as files chosen on disk.
    m_inboxPanel = new ServerInboxPanel(
        [this](const QString& path, const QString& shownName) { return importWholeFile(path, shownName); }, this);
    // Assumes the page's layout is a QVBoxLayout; the panel goes below everything already in it.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_inboxPanel);
}

ReceivePage::~ReceivePage() = default;

void ReceivePage::setUp()
{
    BasePage::setUp();
    // The reader is made here rather than in the constructor because it needs the open connection
    // and the database password; until then importNotReady treats the null reader as not ready.
    m_reader = std::make_unique<exchange::ExchangeReader>(*DataModule::shared().connection(), databasePassword());
    // Widths count characters; the division column takes whatever width is left.
    candidateGrid()->setColumns(columnsInCharacters({{"姓名", 8},
                                                     {"性别", 4},
                                                     {"证件类型", 8},
                                                     {"证件号码", 18},
                                                     {"出生日期", 10},
                                                     {"拟提名学部", kRemainingWidth}},
                                                    true));
}

bool ReceivePage::canClose()
{
    // With the panel idle, leaving needs no question; otherwise the user's answer decides.
    return !m_inboxPanel->busy()
        || askYesNo(QStringLiteral("正在与服务器通信（接收数据文件），离开本页会中止它。仍要离开吗？"),
                    MessageIcon::Warning);
}

void ReceivePage::chooseFile()
{
    const QString path = chooseOpenFile(QStringLiteral("请选择要导入的文件"),
                                        QStringLiteral("数据文件 (*.mdb)|*.mdb|全部文件 (*.*)|*.*"),
                                        QStringLiteral("*.mdb"), personalStartFolder());
    // An empty path means the dialog was cancelled, and the file already shown stays as it was; a
    // file from disk is shown by its full path.
    if (!path.isEmpty())
        openFile(path, QFileInfo(path).fileName(), path);
}

bool ReceivePage::openFile(const QString& path, const QString& shownName, const QString& shownWhere)
{
    // Name and field are set before the reader is tried, so a refused file is still shown; the old
    // list is closed first so it never stays beside a file that was refused.
    m_shownName = shownName;
    m_fileEdit->setText(shownWhere);
    m_fileCandidates->close();
    try {
        m_reader->open(path);
    } catch (const exchange::ExchangeError& e) {
        m_fileClosedReason = QStringLiteral("所选文件不能导入：%1").arg(e.message());
        // setText above ran before the new reason existed, so the action is re-evaluated once more
        // to carry the refusal.
        m_importAction->reevaluate();
        showMessage(e.message(), MessageIcon::Error);
        return false;
    }
    // Once the file opens, readiness comes from the reader and list being open, and no stale
    // reason remains.
    m_fileClosedReason.clear();
    showFileCandidates();
    return true;
}

bool ReceivePage::importWholeFile(const QString& path, const QString& shownName)
{
    // The field shows 服务器：name instead of a path, since the fetched file is temporary.
    if (!openFile(path, shownName, QStringLiteral("服务器：%1").arg(shownName)))
        return false;
    // Every candidate in the fetched file is imported; there is no per-candidate choice here.
    selectAllCandidates();
    const bool imported = importCandidates();
    // The fetched file goes away after this; nothing may be left open on it.
    m_reader->close();
    m_fileCandidates->close();
    // On failure the file is closed anyway, so the reason tells the user to fetch or choose again;
    // on success importCandidates has already set its own reason.
    if (!imported)
        m_fileClosedReason = QStringLiteral("%1 没有导入；再次导入请重新接收或选择文件").arg(shownName);
    m_importAction->reevaluate();
    return imported;
}

QString ReceivePage::importNotReady() const
{
    // Order matters: with no file shown, the prompt to choose one wins over any stored reason.
    if (m_fileEdit->text().isEmpty())
        return QStringLiteral("请先选择要导入的数据文件");
    // Before setUp the reader is null; after a refusal or an import the reader or list is closed,
    // and the stored reason says which happened.
    if (!m_reader || !m_reader->isOpen() || !m_fileCandidates->active())
        return m_fileClosedReason;
    return {};
}

void ReceivePage::showFileCandidates()
{
    std::vector<std::vector<QVariant>> rows;
    // Each row's values follow the field order given to setContent below: nine values for nine
    // fields.
    for (const exchange::FileCandidate& c : m_reader->candidates())
        rows.push_back({c.name, c.gender, c.idType, c.idNumber,
                        c.birthDate.isValid() ? QVariant(c.birthDate) : QVariant(),
                        c.departmentId > 0 ? QVariant(c.departmentId) : QVariant(), c.id,
                        c.uuid.isEmpty() ? QVariant() : QVariant(c.uuid), c.committeeUuid});
    m_fileCandidates->setContent({{QStringLiteral("姓名"), FieldKind::Text, 30},
                                  {QStringLiteral("性别"), FieldKind::FixedText, 1},
                                  {QStringLiteral("证件类型"), FieldKind::Text, 10},
                                  {QStringLiteral("证件号码"), FieldKind::Text, 30},
                                  {QStringLiteral("出生日期"), FieldKind::DateTime, 0},
                                  {QStringLiteral("拟提名学部ID"), FieldKind::Integer, 0},
                                  {QStringLiteral("ID"), FieldKind::Integer, 0},
                                  {QStringLiteral("候选人UUID"), FieldKind::Text, 40},
                                  {QStringLiteral("遴选委员会UUID"), FieldKind::Text, 40}},
                                 std::move(rows));
    // Opening the dataset is what lets importNotReady see the file as ready.
    m_fileCandidates->open();
}

bool ReceivePage::importCandidates()
{
    QStringList uuids;
    // The reader imports by candidate UUID, taken from the selected rows of the list.
    for (const QVariant& uuid : selectedValues(QStringLiteral("候选人UUID")))
        uuids << uuid.toString();
    exchange::ImportQuestions questions;
    questions.takeOverCommittee = [] { return askYesNo(exchange::kCommitteeQuestion, MessageIcon::Question); };
    // Asked candidate by candidate until the user answers for all the rest at once.
    auto forAll = std::make_shared<std::optional<bool>>();
    // forAll lives in a shared_ptr because the lambda is copied into the std::function and the
    // answer must outlast each call. Trace: Yes for the first candidate, YesToAll for the second,
    // and the third and later ones return true with no dialog.
    questions.replaceCandidate = [forAll](const exchange::FileCandidate& c) {
        if (forAll->has_value())
            return **forAll;
        switch (showMessage(exchange::replaceQuestion(c.name, c.idNumber), MessageIcon::Question,
                            MessageButtons::YesNoToAll)) {
        case MessageResult::YesToAll:
            *forAll = true;
            return true;
        case MessageResult::NoToAll:
            *forAll = false;
            return false;
        case MessageResult::Yes:
            return true;
        // No, and any other result such as closing the box, counts as not replacing.
        default:
            return false;
        }
    };
    // The database as it was is kept first (the window repaints meanwhile); without that
    // copy nothing is imported.
    try {
        writeDatedBackupShowingProgress(this, DataModule::shared().connection()->path(), databasePassword());
    } catch (const BackupError& e) {
        showMessage(QStringLiteral("导入前备份数据库失败，没有导入任何数据：\n%1").arg(e.message()),
                    MessageIcon::Error);
        return false;
    }
    // One progress step per selected UUID; a cancel ends the import as ExchangeCancelled, which
    // returns false without a message, unlike other failures.
    ProgressWindow progress(this, QStringLiteral("正在导入数据……"), int(uuids.size()));
    exchange::ImportResult result;
    try {
        result = m_reader->import(uuids, questions, progress.callback());
    } catch (const exchange::ExchangeCancelled&) {
        return false;
    } catch (const exchange::ExchangeError& e) {
        showMessage(e.message(), MessageIcon::Error);
        return false;
    }
    // What the imported dossiers lack or get wrong, told now rather than found on paper later.
    m_findings = checks::checkCandidates(*DataModule::shared().connection(), result.importedIds);
    // Only the candidates this import brought in are checked, and the save action follows the new
    // findings.
    m_saveFindingsAction->reevaluate();
    QString summary = QStringLiteral("数据导入完成\n") + exchange::importSummary(m_shownName, result);
    if (!m_findings.empty())
        summary += QStringLiteral("\n\n") + checks::findingsSummary(m_findings)
            + QStringLiteral("\n点击“保存检查结果”可把全部检查结果保存为 Excel 文件。");
    // The warning icon appears only when the findings contain errors; findings without errors
    // still get the information icon.
    showMessage(summary, checks::errorCount(m_findings) > 0 ? MessageIcon::Warning : MessageIcon::Information);
    // Another import needs a new file choice.
    m_fileClosedReason = QStringLiteral("%1 已导入；再次导入请重新选择文件").arg(m_shownName);
    // Closing both makes importNotReady return the reason above, so the same file cannot be
    // imported twice without being chosen again.
    m_reader->close();
    m_fileCandidates->close();
    return true;
}

void ReceivePage::saveFindings()
{
    const QString path = chooseSaveFile(QStringLiteral("保存检查结果"), QStringLiteral("Excel 文件 (*.xls)|*.xls"),
                                        QStringLiteral(".xls"), personalStartFolder());
    // An empty path means the user cancelled, and nothing is written.
    if (path.isEmpty())
        return;
    try {
        // An office failure is reported and the findings are kept, so saving can be tried again.
        checks::saveFindingsWorkbook(m_findings, path);
    } catch (const office::OfficeError& e) {
        showMessage(QStringLiteral("检查结果没有保存：%1").arg(e.message()), MessageIcon::Error);
        return;
    }
    showMessage(QStringLiteral("已保存 %1 条检查结果到 %2").arg(m_findings.size()).arg(QDir::toNativeSeparators(path)),
                MessageIcon::Information);
}

} // namespace qvr
