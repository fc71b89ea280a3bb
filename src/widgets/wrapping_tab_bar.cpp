/*
 * Provides a tab strip that lays its captions left to right and starts a new row when the next tab
 * would overflow the width. It also provides a QTabWidget that hides its own tab row and mirrors
 * its tabs into such a strip. The strip keeps the captions, their placed rectangles, the row
 * count, and the current and hovered indexes. Each change of tabs, size, font or style places the
 * tabs again and fixes the height to the rows needed. Painting and hit testing both read the
 * rectangles of the last placement, and a pair of signal connections keeps the two current indexes
 * in step.
 */
#include "wrapping_tab_bar.h"

#include <QEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <algorithm>

namespace qvr::widgets {

namespace {

// The tab widget's own row, kept out of sight and out of its size.
class HiddenTabRow : public QTabBar {
public:
    using QTabBar::QTabBar;
    QSize sizeHint() const override { return {0, 0}; }
    QSize minimumSizeHint() const override { return {0, 0}; }
};

QStyleOptionTab tabOption(const QWidget& bar, const QString& text)
{
    QStyleOptionTab option;
    option.initFrom(&bar);
    // Every tab is drawn in the north shape, with a horizontal caption, because the rows are
    // stacked downward.
    option.shape = QTabBar::RoundedNorth;
    option.text = text;
    option.documentMode = false;
    return option;
}

} // namespace

WrappingTabBar::WrappingTabBar(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
}

int WrappingTabBar::insertTab(int index, const QString& text)
{
    // Out-of-range indexes are clamped, so -1 inserts at the start and a large index inserts at
    // the end; the returned index is where the tab actually went.
    index = std::clamp(index, 0, count());
    m_texts.insert(index, text);
    // The chosen tab stays chosen; the first tab added becomes it.
    if (m_current < 0)
        m_current = 0;
    else if (index <= m_current && count() > 1)
        ++m_current;
    // The tabs must be placed again before any paint, because paintEvent reads m_rects by tab
    // index and needs one rectangle per caption.
    placeTabs();
    updateGeometry();
    update();
    return index;
}

void WrappingTabBar::removeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    m_texts.removeAt(index);
    // For example, with the current tab at 3, removing tab 1 makes it 2. Removing the current last
    // tab moves to the one before it, and removing the only tab leaves -1. The index shifts
    // without emitting currentChanged.
    if (index < m_current || m_current >= count())
        --m_current;
    placeTabs();
    updateGeometry();
    update();
}

void WrappingTabBar::setCurrentIndex(int index)
{
    // Repeats and out-of-range indexes emit nothing, which also stops the two-way connection with
    // WrappedTabWidget from echoing back and forth.
    if (index < 0 || index >= count() || index == m_current)
        return;
    m_current = index;
    update();
    emit currentChanged(index);
}

QRect WrappingTabBar::tabRect(int index) const
{
    return index >= 0 && index < int(m_rects.size()) ? m_rects[size_t(index)] : QRect();
}

int WrappingTabBar::tabAt(const QPoint& point) const
{
    // The placed rectangles never overlap, so the first hit in tab order is the only one.
    for (size_t i = 0; i < m_rects.size(); ++i)
        if (m_rects[i].contains(point))
            return int(i);
    return -1;
}

QSize WrappingTabBar::tabSize(int index) const
{
    // Callers pass an index below count(); m_texts is read with operator[].
    QStyleOptionTab option = tabOption(*this, m_texts[index]);
    const int horizontal = style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this);
    const int vertical = style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this);
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, m_texts[index]);
    // Half the style's padding above and below the caption: two rows take little more height
    // than one row of the style's tabs.
    return style()->sizeFromContents(QStyle::CT_TabBarTab, &option,
                                     QSize(text.width() + horizontal, text.height() + vertical / 2), this);
}

std::vector<QRect> WrappingTabBar::placeTabs(int width, int* rows) const
{
    std::vector<QRect> rects;
    int x = 0;
    int y = 0;
    int rowHeight = 0;
    *rows = count() > 0 ? 1 : 0;
    // Tabs fill greedily. For example, at width 300, tabs of width 120, 120 and 120 take x 0 and
    // 120 on the first row. The third goes to x 0 on a second row, which starts below the tallest
    // tab of the first row.
    for (int i = 0; i < count(); ++i) {
        const QSize size = tabSize(i);
        // A tab wider than the whole bar still gets a row of its own.
        if (x > 0 && x + size.width() > width) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
            ++*rows;
        }
        rects.emplace_back(QPoint(x, y), size);
        x += size.width();
        rowHeight = std::max(rowHeight, size.height());
    }
    return rects;
}

void WrappingTabBar::placeTabs()
{
    // Until a layout gives the bar its width, its tabs count as one row: the small default
    // width of a new widget would ask the window for a row a tab.
    const int width = testAttribute(Qt::WA_Resized) ? this->width() : QWIDGETSIZE_MAX;
    m_rects = placeTabs(width, &m_rows);
    // The tabs are placed a second time for the same width, so the height equals the lowest bottom
    // in m_rects.
    const int height = heightForRows(width);
    // This is skipped when the bar already has exactly this fixed height, so a resize that changes
    // only the width does not reset the height constraints.
    if (height != minimumHeight() || height != maximumHeight())
        setFixedHeight(height);
}

int WrappingTabBar::heightForRows(int width) const
{
    int rows = 0;
    // The row count is filled but not used here; only the lowest bottom matters, and zero tabs
    // give height 0.
    const std::vector<QRect> rects = placeTabs(width, &rows);
    int bottom = 0;
    for (const QRect& rect : rects)
        bottom = std::max(bottom, rect.bottom() + 1);
    return bottom;
}

QSize WrappingTabBar::sizeHint() const
{
    int width = 0;
    for (int i = 0; i < count(); ++i)
        width += tabSize(i).width();
    // The preferred width is the sum of all tab widths, so the last tab ends exactly at the width
    // and never wraps, giving the height of one row.
    return {width, heightForRows(width)};
}

QSize WrappingTabBar::minimumSizeHint() const
{
    int widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, tabSize(i).width());
    // The minimum width is the widest single tab, at which each tab may take a row of its own. The
    // height is computed for the bar's current width.
    return {widest, heightForRows(this->width())};
}

bool WrappingTabBar::event(QEvent* event)
{
    // Hover events arrive because the constructor sets WA_Hover. HoverLeave clears the hover, so
    // no tab stays highlighted after the mouse leaves.
    if (event->type() == QEvent::HoverMove || event->type() == QEvent::HoverLeave) {
        const int hovered
            = event->type() == QEvent::HoverMove ? tabAt(static_cast<QHoverEvent*>(event)->position().toPoint()) : -1;
        if (hovered != m_hovered) {
            m_hovered = hovered;
            update();
        }
    }
    return QWidget::event(event);
}

void WrappingTabBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    // Row by row from the top, the chosen tab last in its row: its raised edges lie over its
    // neighbours', and the rows below still cover what the style draws under it.
    std::vector<int> order;
    order.reserve(size_t(count()));
    for (int i = 0; i < count(); ++i)
        order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        const int rowA = m_rects[size_t(a)].top(), rowB = m_rects[size_t(b)].top();
        return rowA != rowB ? rowA < rowB : (a != m_current && b == m_current);
    });
    for (int i : order) {
        QStyleOptionTab option = tabOption(*this, m_texts[i]);
        option.rect = m_rects[size_t(i)];
        const bool rowStart = option.rect.left() == 0;
        // A tab ends its row when it is the last tab or when the next tab starts at x 0, which
        // begins a new row.
        const bool rowEnd = i + 1 >= count() || m_rects[size_t(i) + 1].left() == 0;
        option.position = rowStart && rowEnd ? QStyleOptionTab::OnlyOneTab
            : rowStart                       ? QStyleOptionTab::Beginning
            : rowEnd                         ? QStyleOptionTab::End
                                             : QStyleOptionTab::Middle;
        // The state bits copied from the whole bar by initFrom are cleared first, so the bar's
        // focus or hover does not mark every tab.
        option.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
        if (i == m_current)
            option.state |= QStyle::State_Selected;
        if (i == m_hovered)
            option.state |= QStyle::State_MouseOver;
        painter.drawControl(QStyle::CE_TabBarTab, option);
    }
}

void WrappingTabBar::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const int index = tabAt(event->position().toPoint());
    if (index >= 0)
        setCurrentIndex(index);
    // The press is accepted even when it hits no tab, so it does not propagate to the parent.
    event->accept();
}

void WrappingTabBar::resizeEvent(QResizeEvent* event)
{
    // A new width can change the number of rows, so the rectangles and the fixed height are
    // recomputed before the base handler runs.
    placeTabs();
    QWidget::resizeEvent(event);
}

void WrappingTabBar::changeEvent(QEvent* event)
{
    // Both font and style change the tab sizes; updateGeometry then tells the layout that the size
    // hints changed.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        placeTabs();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}

WrappedTabWidget::WrappedTabWidget(WrappingTabBar* captions, QWidget* parent) : QTabWidget(parent), m_captions(captions)
{
    // The bar is replaced before any tab is added, and its zero size hints together with hide()
    // keep the hidden row from taking room.
    setTabBar(new HiddenTabRow(this));
    tabBar()->hide();
    connect(captions, &WrappingTabBar::currentChanged, this, &QTabWidget::setCurrentIndex);
    // The round trip between the two widgets ends at WrappingTabBar::setCurrentIndex, which
    // ignores an index that is already current.
    connect(this, &QTabWidget::currentChanged, captions, &WrappingTabBar::setCurrentIndex);
}

void WrappedTabWidget::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    // This runs after the page is in the widget, so tabText(index) already gives its caption; the
    // same index keeps both widgets in one order.
    m_captions->insertTab(index, tabText(index));
}

void WrappedTabWidget::tabRemoved(int index)
{
    QTabWidget::tabRemoved(index);
    // Removing the same index from the strip keeps the positions of the two widgets aligned.
    m_captions->removeTab(index);
}

} // namespace qvr::widgets
