/*
 * Implements drop-down editors: a line edit with an arrow button that opens a Qt::Popup frame
 * placed by popupGeometry. showPopup first commits the typed text, then asks the subclass for
 * popupContent, lays it into the frame and shows it. Closing the frame emits closed, which
 * subclasses use to return or delete their content. A choice made in the drop-down goes through
 * setChosenValue, which writes through the data link when the editor is bound and then shows the
 * value. Three editors build on this: one hosting a borrowed widget, a date editor with a
 * calendar, and a check list whose value joins the ticked items with a delimiter.
 */
#include "popup_editors.h"

#include "db_editors.h"
#include "message_box.h"

#include "data/engine/field.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace qvr::widgets {

// ---- drop-down window ----------------------------------------------------------------

PopupWindow::PopupWindow(PopupEditorBase* editor) : QFrame(editor, Qt::Popup), m_editor(editor)
{
    setFrameShape(QFrame::StyledPanel);
    // The frame is deleted once closed. m_popup is a QPointer, so it becomes null and the next
    // showPopup builds a fresh frame.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
}

void PopupWindow::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Fires on every hide, including when the popup closes itself after a click outside it.
    emit closed();
}

// Example: area rows 0–1079, anchor rows 1000–1021, size 400×300. below = 58 and above = 1000, so
// the drop-down opens upward, 300 high, at y = 700. With anchor left 1800 on a 1920-wide area, x =
// clamp(1800, 0, 1520) = 1520. Because width never exceeds the area width, clamp's upper bound
// stays at or above its lower bound.
QRect popupGeometry(const QRect& anchor, const QSize& size, const QRect& area)
{
    const int below = area.bottom() - anchor.bottom();
    const int above = anchor.top() - area.top();
    // Opens downward when the drop-down fits below, or when below offers at least as much room as
    // above even though it does not fit.
    const bool down = size.height() <= below || below >= above;
    const int height = std::min(size.height(), down ? below : above);
    const int width = std::min(size.width(), area.width());
    const int x = std::clamp(anchor.left(), area.left(), area.right() + 1 - width);
    const int y = down ? anchor.bottom() + 1 : anchor.top() - height;
    return {x, y, width, height};
}

// ---- base ----------------------------------------------------------------------------

PopupEditorBase::PopupEditorBase(QWidget* parent)
    : QWidget(parent), BoundEditor(this), m_text(new QLineEdit(this)), m_button(new QToolButton(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_text);
    layout->addWidget(m_button);
    m_button->setArrowType(Qt::DownArrow);
    // The arrow never takes focus, so clicking it leaves the focus in the text.
    m_button->setFocusPolicy(Qt::NoFocus);
    setFocusProxy(m_text);
    connect(m_button, &QToolButton::clicked, this, [this] { popupVisible() ? closePopup() : showPopup(); });
    connect(m_text, &QLineEdit::textEdited, this, [this] { userChanging(); });
    connect(m_text, &QLineEdit::returnPressed, this, [this] { commit(); });
}

bool PopupEditorBase::popupVisible() const
{
    return m_popup && m_popup->isVisible();
}

void PopupEditorBase::showPopup()
{
    // When the typed text fails to commit, the drop-down stays closed.
    if (!commit())
        return;
    aboutToPopup();
    // A live frame is reused; after close has deleted it, a new frame is made and connected.
    if (!m_popup) {
        m_popup = new PopupWindow(this);
        connect(m_popup, &PopupWindow::closed, this, [this] { popupClosed(); });
    }
    if (QWidget* content = popupContent()) {
        // Adding the content to the frame's layout reparents it into the frame.
        m_popup->layout()->addWidget(content);
        content->show();
    }
    m_popup->adjustSize();
    const QRect anchor(mapToGlobal(QPoint(0, 0)), size());
    const QScreen* shownOn = screen();
    // Without a screen, the drop-down goes just below the editor at its natural size.
    m_popup->setGeometry(shownOn ? popupGeometry(anchor, m_popup->size(), shownOn->availableGeometry())
                                 : QRect(anchor.bottomLeft() + QPoint(0, 1), m_popup->size()));
    m_popup->show();
}

void PopupEditorBase::closePopup()
{
    if (m_popup)
        m_popup->close();
}

void PopupEditorBase::setChosenValue(const QVariant& value)
{
    // An unbound editor only displays the value. m_updating brackets each showValue call here.
    if (!dataLink().dataSource()) {
        m_updating = true;
        showValue(value);
        m_updating = false;
        return;
    }
    // When userChanging refuses, nothing is written or shown.
    if (!userChanging())
        return;
    // The result is not checked, so the value is shown whether or not the write succeeded.
    runGuarded([&] { dataLink().write(value); });
    m_updating = true;
    showValue(value);
    m_updating = false;
}

// ---- popup edit ----------------------------------------------------------------------

DBPopupEdit::DBPopupEdit(QWidget* parent) : PopupEditorBase(parent)
{
    // Leaving the text while the drop-down is open does not commit; leaving it any other way does.
    connect(m_text, &QLineEdit::editingFinished, this, [this] {
        if (!popupVisible())
            commit();
    });
}

void DBPopupEdit::showValue(const QVariant& value)
{
    limitToColumn(*m_text, *this);
    m_text->setText(value.isNull() ? QString() : value.toString().trimmed());
}

QWidget* DBPopupEdit::popupContent()
{
    if (!m_content)
        return nullptr;
    // Remembers the content's current parent, for the month picker its hidden MonthPopup, so
    // popupClosed can hand the content back.
    m_contentOwner = m_content->parentWidget();
    // A width of 0 leaves the frame at its natural width.
    if (m_popupWidth > 0)
        m_popup->setFixedWidth(m_popupWidth);
    return m_content;
}

void DBPopupEdit::popupClosed()
{
    // The content goes back to its owner, ready for the next editor.
    if (m_content && m_contentOwner && m_content->parentWidget() != m_contentOwner) {
        m_content->hide();
        m_content->setParent(m_contentOwner);
    }
}

// ---- date ----------------------------------------------------------------------------

QString dateText(const QDate& date)
{
    // Example: 3 February 2001 gives "2001/02/03"; an invalid date gives an empty text.
    return date.isValid() ? date.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

QDate dateFromTyped(const QString& typed)
{
    // The separators may be mixed, so "2001/2-3" parses. "20010230" matches the digit form but
    // gives an invalid QDate, as "2001/13/1" does.
    static const QRegularExpression separated(QStringLiteral("^(\\d{4})[/.-](\\d{1,2})[/.-](\\d{1,2})$"));
    static const QRegularExpression digits(QStringLiteral("^(\\d{4})(\\d{2})(\\d{2})$"));
    const QString text = typed.trimmed();
    QRegularExpressionMatch match = separated.match(text);
    if (!match.hasMatch())
        match = digits.match(text);
    if (!match.hasMatch())
        return QDate();
    return QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
}

DBDateEdit::DBDateEdit(QWidget* parent) : PopupEditorBase(parent)
{
    m_text->setPlaceholderText(QStringLiteral("yyyy/mm/dd"));
    connect(m_text, &QLineEdit::editingFinished, this, [this] {
        if (!popupVisible())
            commit();
    });
}

QDate DBDateEdit::date() const
{
    return dateFromTyped(m_text->text());
}

void DBDateEdit::showValue(const QVariant& value)
{
    const data::Field* f = field();
    // With a field, its date-time is read and the time dropped; otherwise the variant's date is
    // used.
    m_text->setText(dateText(f ? f->asDateTime().date() : value.toDate()));
}

QVariant DBDateEdit::editorValue() const
{
    const QDate d = date();
    // A date is stored as midnight of that day. Empty or unparseable text gives a null variant.
    return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant();
}

bool DBDateEdit::typedValueAcceptable()
{
    // Empty text is accepted and clears the value.
    if (m_text->text().trimmed().isEmpty() || date().isValid())
        return true;
    // Showing the message moves the focus away and back: one complaint is enough.
    if (m_complaining)
        return false;
    m_complaining = true;
    showMessage(QString::fromUtf8(kDateInvalidMessage), MessageIcon::Error);
    // The typed text stays, selected, for the user to correct or replace.
    m_text->setFocus(Qt::OtherFocusReason);
    m_text->selectAll();
    // Lowered once the message has closed, so a later bad entry complains again.
    m_complaining = false;
    return false;
}

// A new panel is built for each drop-down and removed when that drop-down closes.
QWidget* DBDateEdit::popupContent()
{
    auto* panel = new QWidget;
    panel->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* calendar = new QCalendarWidget(panel);
    // The calendar opens on the typed date, else on m_calendarStart, else on the calendar's own
    // default page.
    if (date().isValid())
        calendar->setSelectedDate(date());
    else if (m_calendarStart.isValid())
        calendar->setSelectedDate(m_calendarStart);
    layout->addWidget(calendar);
    const auto choose = [this](const QVariant& value) {
        setChosenValue(value);
        closePopup();
    };
    // Both a click and an activation choose the date; choose also closes the drop-down.
    connect(calendar, &QCalendarWidget::clicked, this, [choose](QDate d) { choose(QDateTime(d, QTime(0, 0))); });
    connect(calendar, &QCalendarWidget::activated, this, [choose](QDate d) { choose(QDateTime(d, QTime(0, 0))); });
    if (m_dateButtons) {
        auto* buttons = new QHBoxLayout;
        auto* today = new QPushButton(QString::fromUtf8(kDateTodayCaption), panel);
        auto* clear = new QPushButton(QString::fromUtf8(kDateClearCaption), panel);
        buttons->addWidget(today);
        buttons->addWidget(clear);
        layout->addLayout(buttons);
        connect(today, &QPushButton::clicked, this, [choose] { choose(QDateTime(QDate::currentDate(), QTime(0, 0))); });
        // Clearing writes a null variant.
        connect(clear, &QPushButton::clicked, this, [choose] { choose(QVariant()); });
    }
    connect(m_popup, &PopupWindow::closed, panel, &QWidget::deleteLater);
    return panel;
}

// ---- check list ----------------------------------------------------------------------

DBCheckComboBox::DBCheckComboBox(QWidget* parent) : PopupEditorBase(parent)
{
    // Read-only: the value changes only through the ticks in the list.
    m_text->setReadOnly(true);
}

void DBCheckComboBox::showValue(const QVariant& value)
{
    m_text->setText(value.isNull() ? QString() : value.toString().trimmed());
    QList<bool> states(m_items.size(), false);
    // The converter receives states already sized to the item count, all false.
    if (editValueToStates) {
        editValueToStates(value, states);
    } else {
        // By default an item is ticked when it appears exactly among the delimiter-split parts.
        // For example, items A, B, C with text "C,A" give true, false, true.
        const QStringList checked = m_text->text().split(m_delimiter, Qt::SkipEmptyParts);
        for (int i = 0; i < m_items.size(); ++i)
            states[i] = checked.contains(m_items[i]);
    }
    m_states = states;
}

QList<bool> DBCheckComboBox::checkStates() const
{
    QList<bool> states = m_states;
    // Padded or cut to the item count, so popupContent can index states for every item.
    states.resize(m_items.size(), false);
    return states;
}

void DBCheckComboBox::setCheckedItems(const QStringList& checked)
{
    QList<bool> states;
    // Names not in m_items are ignored.
    for (const QString& item : m_items)
        states << checked.contains(item);
    applyStates(states);
}

void DBCheckComboBox::applyStates(const QList<bool>& states)
{
    m_states = states;
    QVariant value;
    if (statesToEditValue) {
        value = statesToEditValue(states);
    } else {
        // Joined in item order: ticks true, false, true over A, B, C give "A,C", and no ticks give
        // a null variant.
        QStringList ordered;
        for (int i = 0; i < m_items.size() && i < states.size(); ++i)
            if (states[i])
                ordered << m_items[i];
        if (!ordered.isEmpty())
            value = ordered.join(m_delimiter);
    }
    setChosenValue(value);
}

QWidget* DBCheckComboBox::popupContent()
{
    auto* list = new QListWidget;
    const QList<bool> states = checkStates();
    for (int i = 0; i < m_items.size(); ++i) {
        auto* row = new QListWidgetItem(m_items[i], list);
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        row->setCheckState(states[i] ? Qt::Checked : Qt::Unchecked);
    }
    // Each tick change writes the value at once rather than when the drop-down closes.
    connect(list, &QListWidget::itemChanged, this, [this, list] {
        QList<bool> now;
        for (int i = 0; i < list->count(); ++i)
            now << (list->item(i)->checkState() == Qt::Checked);
        applyStates(now);
    });
    // The list is rebuilt on each opening and deleted when its drop-down closes.
    connect(m_popup, &PopupWindow::closed, list, &QWidget::deleteLater);
    return list;
}

} // namespace qvr::widgets
