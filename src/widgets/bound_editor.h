#pragma once

#include "field_data_link.h"

#include <QVariant>

class QWidget;

namespace qvr::widgets {

// What every data-aware editor shares: the link to its field, the edit-modified flag
// (the user changed the value since it was last written to the field) and the moves
// between the field and the widget.
class BoundEditor {
public:
    virtual ~BoundEditor() = default;

    void setDataBinding(data::DataSource* source, const QString& fieldName);
    FieldDataLink& dataLink() { return *m_link; }
    data::Field* field() const { return m_link->field(); }
    bool editModified() const { return m_modified; }
    // The text the editor shows (used by the required-field check).
    virtual QString displayText() const = 0;
    // Shows the field's value again (after the editor's choices changed).
    void showFieldValue() { refresh(); }
    // The most characters the bound column holds (TEXT(n), CHAR(n)); 0 when unlimited.
    int columnSize() const;

protected:
    explicit BoundEditor(QWidget* self);

    // Field -> widget.
    virtual void showValue(const QVariant& value) = 0;
    // Widget -> field.
    virtual QVariant editorValue() const = 0;

    // The user started changing the value: put the dataset into edit, or undo the change
    // when the data may not be edited. Returns whether the change may go on.
    bool userChanging();
    // Writes a modified value into the field; errors are shown and the field keeps its value.
    bool commit();
    // Whether what the user typed may be written; an editor that refuses it says why and
    // keeps the text for the user to correct.
    virtual bool typedValueAcceptable() { return true; }
    // Shows the field's current value and clears the modified flag.
    void refresh();
    // Editors of large values read them only once they are on screen.
    virtual bool readsWhenShown() const { return false; }
    // Runs a refresh that waited for the editor to be shown.
    void refreshIfWaiting();

    bool m_updating = false; // set while the widget is being filled from the field

private:
    QWidget* m_self;
    FieldDataLink* m_link;
    bool m_modified = false;
    bool m_waitingForShow = false;
};

} // namespace qvr::widgets
