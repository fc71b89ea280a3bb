/*
 * Implements a scrolling navigation column. Each group is a checkable header button above a white
 * body widget of item buttons, and both go before a trailing stretch so the content stays packed
 * at the top. Groups and items are numbered by insertion order in m_groups and m_items; callers
 * pass these indices back, while itemClicked carries the caller's ID. Toggling a header shows or
 * hides the body and re-judges the mode. fitItems switches every item between large icons with
 * captions underneath and small icons beside, whenever the full-size content would be taller than
 * the viewport.
 */
#include "nav_bar.h"

#include "shared_look.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace qvr::widgets {

NavBar::NavBar(QWidget* parent) : QScrollArea(parent)
{
    auto* content = new QWidget;
    m_layout = new QVBoxLayout(content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(1);
    // This stretch stays last, because groups are inserted at count() - 1, just above it.
    m_layout->addStretch();
    setWidget(content);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::StyledPanel);
}

int NavBar::addGroup(const QString& caption, int id)
{
    auto* header = new QToolButton;
    header->setText(caption);
    header->setCheckable(true);
    header->setChecked(true);
    header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header->setArrowType(Qt::DownArrow);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    header->setFont(pixelFont(QStringLiteral("宋体"), 14));
    header->setStyleSheet(QStringLiteral("QToolButton { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                                         "stop:0 #f4f6f9, stop:1 #d5dbe4); border: 1px solid #b7c0cc; "
                                         "padding: 4px; text-align: left; font-weight: bold; }"));
    auto* body = new QWidget;
    body->setAutoFillBackground(true);
    body->setStyleSheet(QStringLiteral("background: white;"));
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(2, 2, 2, 2);
    // A new group takes the spacing of the current mode, since fitItems restyles only when the
    // mode changes.
    layout->setSpacing(m_compact ? 0 : 2);
    // Taken before push_back, so it equals the position the group is about to get.
    const int index = int(m_groups.size());
    m_layout->insertWidget(m_layout->count() - 1, header);
    m_layout->insertWidget(m_layout->count() - 1, body);
    // The lambda captures the index, not a reference into m_groups, because push_back may move the
    // vector's elements.
    connect(header, &QToolButton::toggled, this, [this, index](bool on) { setGroupExpanded(index, on); });
    m_groups.push_back({header, body, layout, id});
    return index;
}

int NavBar::addItem(int group, const QString& caption, const QIcon& icon, int id)
{
    auto* button = new QToolButton;
    button->setText(caption);
    button->setIcon(icon);
    // A new item takes the mode in force. The mode itself is re-judged only on a resize or a group
    // toggle.
    styleItem(button, m_compact);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setFont(pixelFont(QStringLiteral("宋体"), 14));
    // group must be an index returned by addGroup; operator[] does not check it, unlike the at()
    // lookups below, which throw std::out_of_range.
    m_groups[size_t(group)].layout->addWidget(button);
    const int index = int(m_items.size());
    connect(button, &QToolButton::clicked, this, [this, index] { clickItem(index); });
    m_items.push_back({button, group, id});
    return index;
}

QString NavBar::groupCaption(int group) const
{
    return m_groups.at(size_t(group)).header->text();
}

QString NavBar::itemCaption(int item) const
{
    return m_items.at(size_t(item)).button->text();
}

int NavBar::itemId(int item) const
{
    return m_items.at(size_t(item)).id;
}

int NavBar::itemGroup(int item) const
{
    return m_items.at(size_t(item)).group;
}

bool NavBar::itemEnabled(int item) const
{
    return m_items.at(size_t(item)).button->isEnabled();
}

void NavBar::setItemEnabled(int item, bool enabled)
{
    m_items.at(size_t(item)).button->setEnabled(enabled);
}

void NavBar::setGroupExpanded(int group, bool expanded)
{
    Group& g = m_groups.at(size_t(group));
    g.body->setVisible(expanded);
    g.header->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    // A call from outside sets the header, which re-enters this method once through toggled. On
    // that pass the two states agree, so the recursion stops.
    if (g.header->isChecked() != expanded)
        g.header->setChecked(expanded);
    fitItems();
}

// Large icons with the caption under them, or, where that would not fit, small icons with
// the caption beside them.
void NavBar::styleItem(QToolButton* button, bool compact)
{
    button->setIconSize(compact ? QSize(24, 24) : QSize(48, 48));
    button->setToolButtonStyle(compact ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonTextUnderIcon);
}

// Estimates the content height in the given mode from one probe button styled like the first item,
// taking every item to be that tall. A collapsed group adds only its header and spacing. Example
// with header 24, spacing 1, margins 2 + 2 and item 70 at full size: an expanded group of 3 items
// gives 24+1 + 4+1 + 3×72 = 246, and a collapsed group adds 25, for 271 in total.
int NavBar::contentHeight(bool compact) const
{
    if (m_items.empty())
        return 0;
    QToolButton probe;
    probe.setFont(m_items.front().button->font());
    probe.setText(m_items.front().button->text());
    probe.setIcon(m_items.front().button->icon());
    styleItem(&probe, compact);
    const int item = probe.sizeHint().height();
    int height = 0;
    for (const Group& g : m_groups) {
        height += g.header->sizeHint().height() + m_layout->spacing();
        if (!g.header->isChecked())
            continue;
        const QMargins margins = g.layout->contentsMargins();
        height += margins.top() + margins.bottom() + m_layout->spacing();
        // Each group scans all items and counts those whose group entry is this one.
        for (const Item& i : m_items)
            if (&m_groups[size_t(i.group)] == &g)
                height += item + (compact ? 0 : 2);
    }
    return height;
}

bool NavBar::isCompact() const
{
    return m_compact;
}

void NavBar::fitItems()
{
    // A screen of 768 lines shows every item, the last group's included, without scrolling.
    const bool compact = contentHeight(false) > viewport()->height();
    // Nothing is restyled unless the mode actually changes.
    if (compact == m_compact)
        return;
    m_compact = compact;
    for (const Item& item : m_items)
        styleItem(item.button, compact);
    for (const Group& g : m_groups)
        g.layout->setSpacing(compact ? 0 : 2);
}

void NavBar::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    // Re-judges the mode after every resize.
    fitItems();
}

void NavBar::clickItem(int item)
{
    // Disabled buttons do not emit clicked; this check covers direct calls to the public
    // clickItem.
    if (itemEnabled(item))
        emit itemClicked(itemId(item));
}

} // namespace qvr::widgets
