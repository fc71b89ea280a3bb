/*
 * Implements the binding shared by all data-aware editors: a FieldDataLink parented to the widget
 * carries field changes in and write requests out. Three flags steer it: m_updating marks the
 * widget being filled by code, so user-change handling ignores it; m_modified marks an unsaved
 * user change and blocks refreshes from the data; m_waitingForShow defers reading a large value
 * until the widget is visible. A user change goes through userChanging, then commit writes the
 * value and refresh shows the field's value again.
 */
#include "bound_editor.h"

#include "message_box.h"

#include "data/engine/field.h"

#include <QWidget>

namespace qvr::widgets {

BoundEditor::BoundEditor(QWidget* self) : m_self(self), m_link(new FieldDataLink(self))
{
    // Changes from the data are ignored while the user has an unwritten edit, so typing is never
    // overwritten.
    QObject::connect(m_link, &FieldDataLink::dataChanged, m_link, [this] {
        if (!m_modified)
            refresh();
    });
    // The link can ask for a pending edit to be pushed into the field.
    QObject::connect(m_link, &FieldDataLink::writeRequested, m_link, [this] { commit(); });
}

void BoundEditor::setDataBinding(data::DataSource* source, const QString& fieldName)
{
    m_link->setFieldName(fieldName);
    m_link->setDataSource(source);
    refresh();
}

bool BoundEditor::userChanging()
{
    if (m_updating)
        return false;
    if (!m_link->dataSource()) {
        m_modified = true; // an unbound editor keeps its own value
        emit m_link->userChanged();
        return true;
    }
    // Marked first: putting the dataset into edit notifies the editor, which must not
    // overwrite what the user is typing.
    m_modified = true;
    emit m_link->userChanged();
    bool allowed = false;
    // An exception and a refusal both leave allowed false; then the widget shows the field's value
    // again, undoing the change.
    runGuarded([&] { allowed = m_link->edit(); });
    if (!allowed) {
        refresh();
        return false;
    }
    return true;
}

bool BoundEditor::commit()
{
    if (!m_modified || !m_link->dataSource())
        return true;
    if (!typedValueAcceptable())
        return false;
    // Cleared before the write; on failure the refresh below replaces the user's text with the
    // field's value.
    m_modified = false;
    const bool ok = runGuarded([&] { m_link->write(editorValue()); });
    refresh();
    return ok;
}

void BoundEditor::refresh()
{
    // A hidden editor of large values keeps its old display until refreshIfWaiting runs on show.
    if (readsWhenShown() && !m_self->isVisible()) {
        m_waitingForShow = true;
        return;
    }
    m_waitingForShow = false;
    m_modified = false;
    // Set around showValue so signals the widget emits while being filled are not taken for user
    // edits.
    m_updating = true;
    const data::Field* f = field();
    showValue(f ? f->value() : QVariant());
    m_updating = false;
}

} // namespace qvr::widgets

namespace qvr::widgets {

int BoundEditor::columnSize() const
{
    const data::Field* f = field();
    // Non-text fields report 0, which means no limit.
    return f && data::isTextKind(f->kind()) ? f->size() : 0;
}

void BoundEditor::refreshIfWaiting()
{
    if (m_waitingForShow)
        refresh();
}

} // namespace qvr::widgets
