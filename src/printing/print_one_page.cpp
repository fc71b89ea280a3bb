/*
 * A page for printing one candidate's nomination documents, with a multi-select grid of live
 * candidates and a box holding one button per document kind, each captioned from documentInfo.
 * setUp() hides the box. Clicking a cell titles the box with the current row's name, shows it, and
 * shows the selection-opinion button only for channels other than 1. printDocument prints for the
 * query's current record and keeps the resulting path; the path stays empty when the list is empty
 * or a PrintError is shown.
 */
#include "print_one_page.h"

#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "data/data_module.h"
#include "exchange/candidate_pick_page.h"
#include "widgets/db_grid.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;
using printing::NominationDocument;

PrintOnePage::PrintOnePage(QWidget* parent) : BasePage(parent)
{
    QueryCandList = newLiveCandidateQuery(this);
    DSCandList = new data::DataSource(QueryCandList, this);

    auto* layout = new QVBoxLayout(this);
    auto* listGroup = new QGroupBox(QStringLiteral("候选人列表"), this);
    auto* listLayout = new QVBoxLayout(listGroup);
    DBGrid1 = new DBGrid(listGroup);
    DBGrid1->setMultiSelect(true);
    DBGrid1->setDataSource(DSCandList);
    DBGrid1->onCellClick = [this](int, int) { DBGrid1CellClick(); };
    listLayout->addWidget(DBGrid1);
    layout->addWidget(listGroup, 1);

    GroupButtons = new QGroupBox(this);
    auto* buttons = new QHBoxLayout(GroupButtons);
    // Each button connects to its own member slot through the pointer passed in. The lambda
    // returns the button so it can be stored in the named fields.
    auto addButton = [&](NominationDocument kind, void (PrintOnePage::*handler)()) {
        auto* button = new QPushButton(QString::fromUtf8(printing::documentInfo(kind).buttonCaption), GroupButtons);
        connect(button, &QPushButton::clicked, this, handler);
        buttons->addWidget(button);
        return button;
    };
    btnPrintCover = addButton(NominationDocument::Cover, &PrintOnePage::btnPrintCoverClick);
    btnPrintInfo = addButton(NominationDocument::PersonalInfo, &PrintOnePage::btnPrintInfoClick);
    btnPrintNominate = addButton(NominationDocument::NominationOpinions, &PrintOnePage::btnPrintNominateClick);
    btnPrintSelect = addButton(NominationDocument::SelectionOpinions, &PrintOnePage::btnPrintSelectClick);
    buttons->addStretch();
    layout->addWidget(GroupButtons);

    auto* note = new QLabel(QStringLiteral(
        "在生成的Word文件中，如果某些栏目中字号太大显示不完全，您可适当调整字号、字符间距、行距等，以便能够完全显示并打印。"
        "请不要修改内容，保持打印的内容和提名软件中录入的数据一致。"), this);
    note->setWordWrap(true);
    layout->addWidget(note);
}

void PrintOnePage::setUp()
{
    BasePage::setUp();
    QueryCandList->open();
    DBGrid1->setColumns(columnsInCharacters(*this,
                                            {{"姓名", 20}, {"证件类型", 10}, {"证件号码", 18}, {"性别", 4},
                                             {"拟提名学部", 24}, {"提名渠道ID", 10}, {"遴选得票数", 10}},
                                            true));
    // The button box stays hidden until a row is clicked, so no document can be requested before a
    // candidate is current.
    GroupButtons->hide();
}

void PrintOnePage::DBGrid1CellClick()
{
    if (QueryCandList->isEmpty())
        return;
    GroupButtons->setTitle(
        QStringLiteral("打印候选人 %1 的资料").arg(QueryCandList->fieldByName(QStringLiteral("姓名")).asString()));
    GroupButtons->show();
    // Visibility is recomputed on every click, because the current row, and with it the channel,
    // may change between clicks.
    btnPrintSelect->setVisible(QueryCandList->fieldByName(QStringLiteral("提名渠道ID")).asInteger() != 1);
}

void PrintOnePage::printDocument(NominationDocument kind)
{
    // Clearing first means a skipped or failed print leaves lastOutput empty instead of pointing
    // at an earlier file.
    m_lastOutput.clear();
    if (QueryCandList->isEmpty())
        return;
    // Only the query's current record is used, even though the grid allows several rows to be
    // selected.
    const qint64 id = QueryCandList->fieldByName(QStringLiteral("ID")).asInteger();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_lastOutput = printing::printNominationDocument(*DataModule::shared().connection(), kind, id);
        // The cursor is restored on both paths before any message box opens, so the error dialog
        // does not appear under a wait cursor.
        QApplication::restoreOverrideCursor();
    } catch (const printing::PrintError& e) {
        QApplication::restoreOverrideCursor();
        showMessage(e.caption(), e.message(), MessageIcon::Error);
    }
}

} // namespace qvr
