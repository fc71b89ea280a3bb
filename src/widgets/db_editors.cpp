#include "db_editors.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"

#include <QResizeEvent>

#include <algorithm>

namespace qvr::widgets {

// ---- text ----------------------------------------------------------------------------

DBTextEdit::DBTextEdit(QWidget* parent) : QLineEdit(parent), BoundEditor(this)
{
    connect(this, &QLineEdit::textEdited, this, [this] { userChanging(); });
    connect(this, &QLineEdit::returnPressed, this, [this] { commit(); });
}

void DBTextEdit::showValue(const QVariant& value)
{
    const data::Field* f = field();
    // A limit the page set below the column's width stays.
    if (f && data::isTextKind(f->kind()) && f->size() > 0)
        setMaxLength(std::min(maxLength(), f->size()));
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
    connect(this, &QComboBox::activated, this, [this] {
        if (userChanging())
            commit();
    });
    if (editable)
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { userChanging(); });
}

void DBComboBox::showValue(const QVariant& value)
{
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    const int index = findText(text);
    setCurrentIndex(index);
    if (isEditable())
        setEditText(text);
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
}

void DBLookupComboBox::setLookupEditable(bool editable)
{
    setEditable(editable);
    if (editable)
        connect(lineEdit(), &QLineEdit::textEdited, this, [this] { userChanging(); });
}

void DBLookupComboBox::setListSource(data::DataSource* list, const QString& keyField, const QString& listField)
{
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
    m_updating = true;
    clear();
    data::DataSet* ds = m_list ? m_list->dataSet() : nullptr;
    if (ds && ds->active()) {
        const data::Field* key = ds->findField(m_keyField);
        const data::Field* shown = ds->findField(m_listField);
        if (key && shown) {
            // Read the rows without moving the list's own current row.
            for (int row = 0; row < ds->recordCount(); ++row)
                addItem(ds->valueAt(row, *shown).toString(), ds->valueAt(row, *key));
        }
    }
    m_updating = false;
    const data::Field* f = field();
    m_updating = true;
    showValue(f ? f->value() : QVariant());
    m_updating = false;
}

void DBLookupComboBox::showValue(const QVariant& value)
{
    int index = -1;
    for (int i = 0; i < count() && !value.isNull(); ++i)
        if (data::sameValue(itemData(i), value))
            index = i;
    setCurrentIndex(index);
    if (isEditable())
        setEditText(index >= 0 ? itemText(index) : value.toString().trimmed());
}

QVariant DBLookupComboBox::editorValue() const
{
    if (isEditable()) {
        const int index = findText(currentText());
        return index >= 0 ? itemData(index) : QVariant(currentText());
    }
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
    setRange(-2147483647, 2147483647);
    connect(this, &QSpinBox::valueChanged, this, [this] { userChanging(); });
    connect(this, &QSpinBox::editingFinished, this, [this] { commit(); });
}

void DBSpinEdit::showValue(const QVariant& value)
{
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

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent), BoundEditor(this)
{
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (m_updating)
            return;
        enforceLimit();
        userChanging();
    });
}

void DBMemo::enforceLimit()
{
    if (m_maxLength <= 0 || toPlainText().size() <= m_maxLength)
        return;
    m_updating = true;
    QTextCursor cursor = textCursor();
    const int position = std::min(cursor.position(), m_maxLength);
    setPlainText(toPlainText().left(m_maxLength));
    cursor = textCursor();
    cursor.setPosition(position);
    setTextCursor(cursor);
    m_updating = false;
}

void DBMemo::showValue(const QVariant& value)
{
    setPlainText(value.isNull() ? QString() : value.toString());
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
    m_picture = QPixmap();
    if (!value.isNull())
        m_picture.loadFromData(value.toByteArray());
    setPixmap(m_picture.isNull() ? QPixmap() : m_picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void DBImage::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    refreshIfWaiting();
}

void DBImage::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    if (!m_picture.isNull())
        setPixmap(m_picture.scaled(event->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

} // namespace qvr::widgets
