/*
 * Shows the live candidates in a searchable, sortable grid, with one button per nomination
 * document below it that prints that document for the current row. The buttons start disabled
 * under a title that asks for a candidate. The grid's currentRowEntered calls showDocumentButtons,
 * which sets m_rowChosen, and from then on every currentRowChanged of the data source renews the
 * title and the buttons as well. printDocument reads the current row's ID, writes the document
 * through the printing module and shows its path, or a box on a PrintError.
 */
#include "print_one_page.h"

#include "candidate/candidate_queries.h"
#include "data/data_module.h"
#include "data/engine/data_source.h"
#include "data/engine/query.h"
#include "pages/common/candidate_pick_page.h"
#include "widgets/db_grid.h"
#include "widgets/grid_search_box.h"
#include "widgets/message_box.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;
using printing::NominationDocument;

namespace {
// Where the document buttons say what they print for whom, until a candidate is chosen.
const char* const kChooseFirst = "请先选择候选人";
} // namespace

PrintOnePage::PrintOnePage(QWidget* parent) : BasePage(parent)
{
    m_candidatesQuery = newLiveCandidateQuery(this);
    m_candidatesQuery->setObjectName(QStringLiteral("candidatesQuery"));
    // A 提名渠道 lookup column: each row's 提名渠道ID is matched to ID in the channels query, which gives
    // 名称.
    m_candidatesQuery->addLookupField(QStringLiteral("提名渠道"),
                                      {QStringLiteral("提名渠道ID"), &DataModule::shared().channelsQuery(),
                                       QStringLiteral("ID"), QStringLiteral("名称")},
                                      50);
    m_candidatesSource = new data::DataSource(m_candidatesQuery, this);

    auto* layout = new QVBoxLayout(this);
    auto* listGroup = new QGroupBox(QStringLiteral("候选人列表"), this);
    listGroup->setObjectName(QStringLiteral("candidatesBox"));
    auto* listLayout = new QVBoxLayout(listGroup);
    m_candidateGrid = new DBGrid(listGroup);
    m_candidateGrid->setMultiSelect(true);
    m_candidateGrid->setSortable(true);
    m_candidateGrid->setDataSource(m_candidatesSource);
    // The first row the user enters turns the buttons on.
    QObject::connect(m_candidateGrid, &widgets::DBGrid::currentRowEntered, this,
                     [this](int, int) { showDocumentButtons(); });
    auto* search = new GridSearchBox(m_candidateGrid, candidateSearchFields(), listGroup);
    search->setObjectName(QStringLiteral("searchBox"));
    search->setPlaceholderText(QStringLiteral("按姓名、证件号码或单位查找"));
    search->countInCaption(listGroup);
    listLayout->addWidget(search);
    listLayout->addWidget(m_candidateGrid);
    // A search or a new order may make another candidate current: the buttons name him.
    connect(m_candidatesSource, &data::DataSource::currentRowChanged, this, [this] {
        // Until the user has entered a row, changes of the current row leave the buttons and title
        // as setUp left them.
        if (m_rowChosen)
            showDocumentButtons();
    });
    layout->addWidget(listGroup, 1);

    m_documentButtons = new QGroupBox(this);
    m_documentButtons->setObjectName(QStringLiteral("documentButtons"));
    auto* buttons = new QHBoxLayout(m_documentButtons);
    // Each button's caption comes from printing::documentInfo, and a click prints that kind; kind
    // is captured by value per button.
    auto addButton = [&](NominationDocument kind, const char* name) {
        auto* button
            = new QPushButton(QString::fromUtf8(printing::documentInfo(kind).buttonCaption), m_documentButtons);
        button->setObjectName(QString::fromLatin1(name));
        connect(button, &QPushButton::clicked, this, [this, kind] { printDocument(kind); });
        buttons->addWidget(button);
        return button;
    };
    addButton(NominationDocument::Cover, "coverButton");
    addButton(NominationDocument::PersonalInfo, "personalInfoButton");
    addButton(NominationDocument::NominationOpinions, "nominationOpinionsButton");
    // Only this button is kept, so showDocumentButtons can hide it for each candidate.
    m_selectionOpinionsButton = addButton(NominationDocument::SelectionOpinions, "selectionOpinionsButton");
    buttons->addStretch();
    layout->addWidget(m_documentButtons);
    m_outputLabel = new QLabel(this);
    m_outputLabel->setObjectName(QStringLiteral("outputLabel"));
    m_outputLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_outputLabel->setWordWrap(true);
    layout->addWidget(m_outputLabel);

    auto* note = new QLabel(QStringLiteral("在生成的Word文件中，如果某些栏目中字号太大显示不完全，您可适当调整字号、字"
                                           "符间距、行距等，以便能够完全显示并打印。"
                                           "请不要修改内容，保持打印的内容和提名软件中录入的数据一致。"),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
}

void PrintOnePage::setUp()
{
    BasePage::setUp();
    // The columns before the rows, as on the other candidate lists.
    m_candidateGrid->setColumns(columnsInCharacters({{"姓名", 20},
                                                     {"证件类型", 10},
                                                     {"证件号码", 18},
                                                     {"性别", 4},
                                                     {"拟提名学部", kRemainingWidth},
                                                     {"提名渠道", 12},
                                                     {"遴选得票数", 10}},
                                                    true));
    m_candidatesQuery->open();
    // Disabled again on each setUp, with the title asking for a candidate; m_rowChosen is never
    // reset, so after the first choice, row changes keep renewing the buttons.
    enableDocumentButtons(false);
    m_documentButtons->setTitle(QString::fromUtf8(kChooseFirst));
}

// The buttons, not their group: its title says what is missing, and stays readable.
void PrintOnePage::enableDocumentButtons(bool enabled)
{
    // findChildren finds every push button in the group, the hidden selection-opinions one
    // included.
    for (QPushButton* button : m_documentButtons->findChildren<QPushButton*>())
        button->setEnabled(enabled);
}

void PrintOnePage::showDocumentButtons()
{
    m_rowChosen = true;
    // An inactive or empty query, such as a search that matched nobody, leaves no current
    // candidate: the buttons go off and the title asks for one again.
    const bool shown = m_candidatesQuery->active() && !m_candidatesQuery->isEmpty();
    enableDocumentButtons(shown);
    if (!shown) {
        m_documentButtons->setTitle(QString::fromUtf8(kChooseFirst));
        return;
    }
    m_documentButtons->setTitle(
        QStringLiteral("打印候选人 %1 的资料").arg(m_candidatesQuery->field(QStringLiteral("姓名")).asString()));
    // Decided on the raw 提名渠道ID: 1 hides the button, and any other value shows it.
    m_selectionOpinionsButton->setVisible(m_candidatesQuery->field(QStringLiteral("提名渠道ID")).asInteger() != 1);
}

void PrintOnePage::printDocument(NominationDocument kind)
{
    // Cleared first, so after a failure lastOutput is empty and the label shows no old path.
    m_lastOutput.clear();
    m_outputLabel->clear();
    // Also covers a direct call while no candidate is current, when the buttons would be off.
    if (m_candidatesQuery->isEmpty()) {
        showMessage(QString::fromUtf8(kChooseFirst), MessageIcon::Information);
        return;
    }
    const qint64 id = m_candidatesQuery->field(QStringLiteral("ID")).asInteger();
    // The cursor is restored on both paths out: after a result, and in the PrintError handler
    // before the box is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        m_lastOutput = printing::printNominationDocument(*DataModule::shared().connection(), kind, id);
        QApplication::restoreOverrideCursor();
        m_outputLabel->setText(QStringLiteral("已生成文件：%1").arg(QDir::toNativeSeparators(m_lastOutput)));
    } catch (const printing::PrintError& e) {
        QApplication::restoreOverrideCursor();
        showMessage(e.caption(), e.message(), MessageIcon::Error);
    }
}

} // namespace qvr
