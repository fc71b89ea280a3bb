/*
 * Shows a dossier's findings in a non-modal window of its own: one table row per finding, in the
 * order given. showFindings keeps its own copy of the findings, so a row index from findingChosen
 * is also an index into findings(). placeWithin sets the size and position in screen coordinates
 * before the window shows, and showFindings then fills the table and brings the window forward.
 */
#include "candidate_findings_panel.h"

#include "shell/base_page.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace qvr {

using checks::Finding;
using checks::Severity;

CandidateFindingsPanel::CandidateFindingsPanel(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("检查结果"));
    setModal(false);
    setFont(mainWindowFont()); // a window of its own: it does not inherit the main window's
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("findingsSummary"));
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    close->setObjectName(QStringLiteral("closeFindingsButton"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    top->addWidget(m_summary, 1);
    top->addWidget(close);
    layout->addLayout(top);

    // Five columns, one for each of the five cells that showFindings builds per finding.
    m_table = new QTableWidget(0, 5, this);
    m_table->setObjectName(QStringLiteral("findingsTable"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("类别"), QStringLiteral("页"), QStringLiteral("序号"),
                                        QStringLiteral("项目"), QStringLiteral("问题")});
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The table's height for a number of rows: rows at the default row height, plus the header and
    // both frame edges. For example, rows of 30, a header of 25 and a frame of 1 give 3 × 30 + 25
    // + 2 = 117 for three lines.
    const auto linesHeight = [this](int lines) {
        return lines * m_table->verticalHeader()->defaultSectionSize()
            + m_table->horizontalHeader()->sizeHint().height() + 2 * m_table->frameWidth();
    };
    m_table->setMinimumHeight(linesHeight(3));
    layout->addWidget(m_table, 1);
    // Eight lines in view at first; the user may make the window smaller.
    resize(860, minimumSizeHint().height() + linesHeight(8) - linesHeight(3));
    connect(m_table, &QTableWidget::itemActivated, this,
            [this](QTableWidgetItem* item) { emit findingChosen(item->row()); });
}

void CandidateFindingsPanel::placeWithin(const QRect& area)
{
    // Before the window is first shown the window system has not framed it yet: a title bar
    // of the style's height stands in for its frame.
    QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                   frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    // A null frame means no frame is known yet, so one with the title bar's height stands in for
    // it.
    if (frame.isNull())
        frame = QMargins(2, style()->pixelMetric(QStyle::PM_TitleBarHeight) + 4, 2, 2);
    const QRect room = area.marginsRemoved(frame);
    // Shrinks to fit the room, but never below the minimum size hint. When the room is smaller
    // than that, the window spills over it.
    const QSize size = this->size().boundedTo(room.size()).expandedTo(minimumSizeHint()).boundedTo(maximumSize());
    resize(size);
    // move() places the frame's corner. For example, with a room ending at x=1599, a width of 860
    // and a 2 px left frame, the frame starts at 738, the client area at 740, and it ends at 1599.
    move(room.right() + 1 - size.width() - frame.left(), room.bottom() + 1 - size.height() - frame.top());
}

void CandidateFindingsPanel::showFindings(checks::Findings findings,
                                          const std::function<QString(const Finding&)>& placeOf)
{
    m_findings = std::move(findings);
    m_table->clearContents();
    // Sized to the findings, so the table holds no row left over from an earlier check.
    m_table->setRowCount(int(m_findings.size()));
    for (int i = 0; i < int(m_findings.size()); ++i) {
        const Finding& f = m_findings[size_t(i)];
        const QStringList cells{checks::severityText(f.severity), placeOf(f),
                                f.row.isNull() ? QString() : f.row.toString(), f.column, f.message};
        for (int column = 0; column < cells.size(); ++column) {
            auto* item = new QTableWidgetItem(cells[column]);
            if (column == cells.size() - 1)
                item->setToolTip(f.message); // long messages are cut by the column
            if (f.severity == Severity::Error)
                item->setForeground(QColor(0xb0, 0x00, 0x00));
            m_table->setItem(i, column, item);
        }
    }
    // The first four columns fit their contents; the message column stretches over the rest.
    for (int column = 0; column < 4; ++column)
        m_table->resizeColumnToContents(column);
    const int errors = checks::errorCount(m_findings);
    const int hints = checks::hintCount(m_findings);
    m_summary->setText(m_findings.empty()
                           ? QStringLiteral("检查完毕，没有发现问题。")
                           : QStringLiteral("检查发现 %1 个错误、%2 个提示（包括尚未保存的修改）。双击一行转到该项。")
                                 .arg(errors)
                                 .arg(hints));
    show();
    // Raised and activated so that running the check again brings back a window hidden behind the
    // editor.
    raise();
    activateWindow();
    if (!m_findings.empty())
        m_table->setCurrentCell(0, 0);
}

} // namespace qvr
