/*
 * Concrete data-aware editors, each joining a Qt widget with BoundEditor: widget signals that mean
 * a user change call userChanging, and focus loss, Return, editingFinished or an activated item
 * call commit. Line editors cap input at the bound column's size; the memo also applies its own
 * maximum, shows a count hint beside the text and trims typed, composed and pasted text to fit.
 * Drop-downs widen to their widest item, measured once per item set and font. The lookup list
 * fills itself from another data source, maps stored keys to shown text and adds an empty first
 * item for optional fields.
 */
#include "db_editors.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyleOptionComboBox>

#include <algorithm>

namespace qvr::widgets {

namespace {

// One-character lists (男/女) still get a box this many characters wide, easy to see and hit.
constexpr int kLeastItemCharacters = 4;

// The size a drop-down needs to show every item whole in its own font. The widest item is
// measured once for each set of items and font: a layout asks for the size many times.
QSize sizeForItems(const QComboBox& box, const QStyleOptionComboBox& option, const QSize& qtSize, ItemWidths& widths)
{
    const QFontMetrics metrics = box.fontMetrics();
    // widest < 0 marks the cache stale; relayoutOnItemChanges sets it on every model change.
    if (widths.widest < 0 || widths.font != box.font()) {
        widths.font = box.font();
        // The floor is four times the advance of one fixed wide character, so even one-character
        // items get a roomy box.
        widths.widest = kLeastItemCharacters * metrics.horizontalAdvance(QChar(0x4E2D));
        for (int i = 0; i < box.count(); ++i)
            widths.widest = std::max(widths.widest, metrics.horizontalAdvance(box.itemText(i)));
    }
    int text = widths.widest;
    // The line editor of an editable box keeps a small margin of its own on each side.
    text += 4;
    const QSize needed
        = box.style()->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(text, metrics.height()), &box);
    // Never narrower than Qt's own hint; the height is always Qt's.
    return QSize(std::max(qtSize.width(), needed.width()), qtSize.height());
}

// QComboBox works out its size once; items that come later must ask for a new layout.
void relayoutOnItemChanges(QComboBox& box, ItemWidths& widths)
{
    QAbstractItemModel* model = box.model();
    const auto relayout = [&box, &widths] {
        // A stale cache plus updateGeometry makes the next size hint measure the items again.
        widths.widest = -1;
        box.updateGeometry();
    };
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &box, relayout);
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &box, relayout);
    QObject::connect(model, &QAbstractItemModel::modelReset, &box, relayout);
    QObject::connect(model, &QAbstractItemModel::dataChanged, &box, relayout);
}

// Marks the empty first item of an optional lookup list.
constexpr int kEmptyChoiceRole = Qt::UserRole + 1;

} // namespace

void limitToColumn(QLineEdit& edit, const BoundEditor& editor)
{
    // Takes the smaller of the existing limit and the column size: a default of 32767 with
    // TEXT(20) gives 20; size 0 leaves the limit unchanged.
    if (const int size = editor.columnSize(); size > 0)
        edit.setMaxLength(std::min(edit.maxLength(), size));
}

// ---- text ----------------------------------------------------------------------------

DBTextEdit::DBTextEdit(QWidget* parent) : QLineEdit(parent), BoundEditor(this)
{
    // textEdited fires only for user edits, not for setText, so showValue never starts an edit.
    connect(this, &QLineEdit::textEdited, this, [this] { userChanging(); });
    connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
}

void DBTextEdit::showValue(const QVariant& value)
{
    const data::Field* f = field();
    limitToColumn(*this, *this);
    // The field's string form is preferred; the raw value is shown only when no field is bound.
    setText(f ? f->asString() : value.toString());
}

void DBTextEdit::focusOutEvent(QFocusEvent* event)
{
    commit();
    QLineEdit::focusOutEvent(event);
}

// ---- drop-down list ------------------------------------------------------------------

DBComboBox::DBComboBox(bool editable, QWidget* parent) : QComboBox(parent), BoundEditor(this)
{
    setEditable(editable);
    // activated fires only for user picks; when userChanging refuses, the box already shows the
    // field's value again and nothing is written.
    connect(this, &QComboBox::activated, this, [this] {
        if (userChanging())
            commit();
    });
    if (editable)
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { userChanging(); });
    relayoutOnItemChanges(*this, m_itemWidths);
}

void DBComboBox::showValue(const QVariant& value)
{
    // Trimmed so values with padding spaces still match their item; text with no item gives index
    // -1, no selection.
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    const int index = findText(text);
    setCurrentIndex(index);
    if (isEditable()) {
        // The edit text is set after the index, so an editable box shows the stored text even when
        // no item matches.
        limitToColumn(*lineEdit(), *this);
        setEditText(text);
    }
}

QSize DBComboBox::minimumSizeHint() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return sizeForItems(*this, option, QComboBox::minimumSizeHint(), m_itemWidths);
}

QSize DBComboBox::sizeHint() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return sizeForItems(*this, option, QComboBox::sizeHint(), m_itemWidths);
}

void DBComboBox::focusOutEvent(QFocusEvent* event)
{
    commit();
    QComboBox::focusOutEvent(event);
}

// ---- lookup list ---------------------------------------------------------------------

DBLookupComboBox::DBLookupComboBox(QWidget* parent) : QComboBox(parent), BoundEditor(this)
{
    connect(this, &QComboBox::activated, this, [this] {
        if (userChanging())
            commit();
    });
    relayoutOnItemChanges(*this, m_itemWidths);
}

QSize DBLookupComboBox::minimumSizeHint() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return sizeForItems(*this, option, QComboBox::minimumSizeHint(), m_itemWidths);
}

QSize DBLookupComboBox::sizeHint() const
{
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return sizeForItems(*this, option, QComboBox::sizeHint(), m_itemWidths);
}

bool DBLookupComboBox::offersEmptyChoice() const
{
    // Typed lists are cleared by deleting the text; required fields may not be cleared.
    const data::Field* f = field();
    // A required field, or no bound field, gets no empty item.
    return !isEditable() && f && !f->required;
}

bool DBLookupComboBox::hasEmptyChoice() const
{
    return count() > 0 && itemData(0, kEmptyChoiceRole).toBool();
}

void DBLookupComboBox::matchEmptyChoice()
{
    // An empty list stays empty: there is nothing to choose from, nor to clear to.
    const bool wanted = offersEmptyChoice() && count() > (hasEmptyChoice() ? 1 : 0);
    if (wanted && !hasEmptyChoice()) {
        // The marker in its own role tells this item apart from a real item whose text is empty.
        insertItem(0, QString(), QVariant());
        setItemData(0, true, kEmptyChoiceRole);
    } else if (!wanted && hasEmptyChoice()) {
        removeItem(0);
    }
}

void DBLookupComboBox::setLookupEditable(bool editable)
{
    setEditable(editable);
    if (editable)
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { userChanging(); });
}

void DBLookupComboBox::setListSource(data::DataSource* list, const QString& keyField, const QString& listField)
{
    // Drops every connection from the previous list to this box.
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_keyField = keyField;
    m_listField = listField;
    if (list) {
        connect(list, &data::DataSource::rowsChanged, this, &DBLookupComboBox::reloadItems);
        connect(list, &data::DataSource::dataSetChanged, this, &DBLookupComboBox::reloadItems);
    }
    reloadItems();
}

void DBLookupComboBox::reloadItems()
{
    // Set while the items change, so the box's own signals are not taken for user edits.
    m_updating = true;
    clear();
    data::DataSet* ds = m_list ? m_list->dataSet() : nullptr;
    if (ds && ds->active()) {
        const data::Field* key = ds->findField(m_keyField);
        const data::Field* shown = ds->findField(m_listField);
        // Rows are read by index straight from the dataset, one item per row with the key as item
        // data.
        if (key && shown) {
            // Read the rows without moving the list's own current row.
            for (int row = 0; row < ds->recordCount(); ++row)
                addItem(ds->valueAt(row, *shown).toString(), ds->valueAt(row, *key));
        }
    }
    m_updating = false;
    // clear() dropped the selection, so the bound field's value is shown again against the new
    // items.
    const data::Field* f = field();
    m_updating = true;
    showValue(f ? f->value() : QVariant());
    m_updating = false;
}

void DBLookupComboBox::showValue(const QVariant& value)
{
    matchEmptyChoice();
    // Nothing chosen shows as no item, as in any list; the empty choice is there to pick.
    int index = -1;
    // Starts after the empty choice, so it is never matched; a null value leaves index -1, and the
    // last matching item wins.
    for (int i = hasEmptyChoice() ? 1 : 0; i < count() && !value.isNull(); ++i)
        if (data::sameValue(itemData(i), value))
            index = i;
    setCurrentIndex(index);
    if (isEditable()) {
        limitToColumn(*lineEdit(), *this);
        // A value with no item shows its own text, e.g. a key no longer in the list.
        setEditText(index >= 0 ? itemText(index) : value.toString().trimmed());
    }
}

QVariant DBLookupComboBox::editorValue() const
{
    if (isEditable()) {
        // Typed text equal to an item's text stores that item's key; any other text is stored as
        // typed.
        const int index = findText(currentText());
        return index >= 0 ? itemData(index) : QVariant(currentText());
    }
    // No selection, and also the empty choice whose data is null, writes null.
    return currentIndex() >= 0 ? itemData(currentIndex()) : QVariant();
}

void DBLookupComboBox::focusOutEvent(QFocusEvent* event)
{
    commit();
    QComboBox::focusOutEvent(event);
}

// ---- spin ----------------------------------------------------------------------------

DBSpinEdit::DBSpinEdit(QWidget* parent) : QSpinBox(parent), BoundEditor(this)
{
    // Widened from QSpinBox's default 0..99 so stored integers show without clamping.
    setRange(-2147483647, 2147483647);
    // valueChanged also fires for setValue in showValue; m_updating makes userChanging ignore
    // those.
    connect(this, &QSpinBox::valueChanged, this, [this] { userChanging(); });
    connect(this, &QSpinBox::editingFinished, this, [this] { commit(); });
}

void DBSpinEdit::showValue(const QVariant& value)
{
    // A null field shows as 0, and a commit after a user change writes a number, never null.
    setValue(value.isNull() ? 0 : value.toInt());
}

QVariant DBSpinEdit::editorValue() const
{
    return value();
}

void DBSpinEdit::focusOutEvent(QFocusEvent* event)
{
    commit();
    QSpinBox::focusOutEvent(event);
}

// ---- memo ----------------------------------------------------------------------------

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), BoundEditor(this), m_hint(new QLabel(this))
{
    m_hint->setObjectName(QStringLiteral("limitHint"));
    m_hint->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    m_hint->setForegroundRole(QPalette::PlaceholderText);
    m_hint->hide();
    // Text set with m_updating is neither cut nor treated as a user edit, but the hint follows
    // every change.
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_updating) {
            cutToLimit();
            userChanging();
        }
        showHint();
    });
}

void DBMemo::setMaxLength(int maxLength)
{
    m_maxLength = maxLength;
    showHint();
}

int DBMemo::limit() const
{
    const int column = columnSize();
    if (m_maxLength > 0 && column > 0)
        return std::min(m_maxLength, column);
    // The smaller of two positive limits, else whichever is positive, else 0 for none: 200 and
    // column 100 give 100; 0 and column 50 give 50.
    return std::max(m_maxLength, column);
}

QString DBMemo::limitHint() const
{
    return limit() > 0 ? QStringLiteral("最多 %1 字，已输入 %2 字").arg(limit()).arg(toPlainText().size()) : QString();
}

void DBMemo::showHint()
{
    const QString hint = limitHint();
    // Measuring the hint lays out Chinese text: only a new hint, size or font is placed again.
    if (hint == m_placedHint && size() == m_hintPlacedAt && m_hint->font() == m_hintFont)
        return;
    m_placedHint = hint;
    m_hintPlacedAt = size();
    m_hintFont = m_hint->font();
    setToolTip(hint);
    if (hint.isEmpty()) {
        m_hint->hide();
        setViewportMargins(0, 0, 0, 0);
        return;
    }
    // Two short lines beside the text, wide enough for the largest count.
    m_hint->setText(QString(hint).replace(QStringLiteral("，"), QStringLiteral("，\n")));
    const QFontMetrics metrics = m_hint->fontMetrics();
    // Measured with '8' digits, one more than the limit has, so the width holds for any count up
    // to the limit and does not jump as the count grows.
    const QString widest
        = QStringLiteral("已输入 %1 字").arg(QString(QString::number(limit()).size() + 1, QLatin1Char('8')));
    const int width
        = std::max(metrics.horizontalAdvance(widest),
                   metrics.horizontalAdvance(hint.section(QStringLiteral("，"), 0, 0) + QStringLiteral("，")))
        + 8;
    // The right viewport margin leaves room for the hint, placed 5 px past the text area and 6 px
    // narrower than the margin.
    setViewportMargins(0, 0, width, 0);
    const QRect text = viewport()->geometry();
    m_hint->setGeometry(text.right() + 5, text.top(), width - 6, text.height());
    m_hint->show();
}

void DBMemo::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    showHint();
}

void DBMemo::cutToLimit()
{
    // What a person types, pastes or drops never gets here; text set by code as a whole does.
    const int most = limit();
    // characterCount includes the final paragraph separator, so one less is the text length.
    if (most <= 0 || document()->characterCount() - 1 <= most)
        return;
    QTextCursor tail(document());
    tail.setPosition(most);
    tail.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    tail.removeSelectedText();
}

QString DBMemo::fitting(const QString& text) const
{
    const int most = limit();
    if (most <= 0)
        return text;
    // Selected text will be replaced, so only the rest counts: limit 10, eight characters with
    // three selected leave room for five.
    const int kept = toPlainText().size() - textCursor().selectedText().size();
    const int room = std::max(0, most - kept);
    if (text.size() <= room)
        return text;
    QString part = text.left(room);
    // Cutting between a surrogate pair would leave a lone high surrogate.
    if (!part.isEmpty() && part.back().isHighSurrogate())
        part.chop(1); // never half a character
    return part;
}

void DBMemo::keyPressEvent(QKeyEvent* event)
{
    const bool newLine = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString text = newLine ? QStringLiteral("\n") : event->text();
    // Only printable text, a tab or a new line counts as inserting; keys with Control, Alt or Meta
    // go to the default handler as shortcuts.
    const bool inserts = !isReadOnly() && !text.isEmpty()
        && (newLine || text.front().isPrint() || text == QLatin1String("\t"))
        && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    // Text that fits whole takes the default path; only text that must be shortened or refused is
    // handled here.
    if (inserts && limit() > 0) {
        const QString part = fitting(text);
        if (part.isEmpty()) {
            QApplication::beep();
            event->accept();
            return;
        }
        if (part.size() < text.size()) {
            // The part that fits is inserted and the beep tells the rest was dropped.
            insertPlainText(part);
            QApplication::beep();
            event->accept();
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void DBMemo::inputMethodEvent(QInputMethodEvent* event)
{
    const QString commit = event->commitString();
    if (limit() > 0 && !commit.isEmpty()) {
        const QString part = fitting(commit);
        if (part.size() < commit.size()) {
            // Keeps the preedit text and its attributes; only the committed text is shortened.
            QInputMethodEvent shortened(event->preeditString(), event->attributes());
            shortened.setCommitString(part, event->replacementStart(), event->replacementLength());
            QPlainTextEdit::inputMethodEvent(&shortened);
            QApplication::beep();
            return;
        }
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void DBMemo::insertFromMimeData(const QMimeData* source)
{
    if (limit() <= 0 || isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    // Line ends are made single '\n' first, so a "\r\n" counts as one character against the limit.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString part = fitting(text);
    // Pastes what fits and beeps for the rest, rather than refusing the whole paste.
    if (part.size() < text.size())
        QApplication::beep();
    if (!part.isEmpty()) {
        QTextCursor cursor = textCursor();
        cursor.insertText(part); // one undo step, like any paste
        setTextCursor(cursor);
        ensureCursorVisible();
    }
}

void DBMemo::showValue(const QVariant& value)
{
    // The same text again is not laid out again, and keeps the cursor and the scroll position.
    const QString text = value.isNull() ? QString() : value.toString();
    // Same text is not set again, which keeps the cursor, scroll position and undo history.
    if (text != toPlainText())
        setPlainText(text);
    showHint();
}

void DBMemo::focusOutEvent(QFocusEvent* event)
{
    commit();
    QPlainTextEdit::focusOutEvent(event);
}

// ---- image ---------------------------------------------------------------------------

DBImage::DBImage(QWidget* parent) : QLabel(parent), BoundEditor(this)
{
    setAlignment(Qt::AlignCenter);
    setFrameShape(QFrame::StyledPanel);
}

void DBImage::showValue(const QVariant& value)
{
    // The unscaled picture is kept so each resize scales from the original, not from an already
    // scaled copy.
    m_picture = QPixmap();
    if (!value.isNull())
        m_picture.loadFromData(value.toByteArray());
    // Stretched to the label's size without keeping the aspect ratio; data that does not decode
    // shows nothing.
    setPixmap(m_picture.isNull() ? QPixmap()
                                 : m_picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void DBImage::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    // Reads a value whose refresh was put off while the image was hidden.
    refreshIfWaiting();
}

void DBImage::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    // Scales to the new size from the event, since the label's stored pixmap was made for the old
    // one.
    if (!m_picture.isNull())
        setPixmap(m_picture.scaled(event->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace qvr::widgets
