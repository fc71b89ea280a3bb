#pragma once

#include "bound_editor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>

namespace qvr::widgets {

// Keeps a line editor to the size of the column its editor is bound to; a smaller limit
// the page set stays.
void limitToColumn(QLineEdit& edit, const BoundEditor& editor);

// Text editor of one field.
class DBTextEdit
    : public QLineEdit
    , public BoundEditor {
    Q_OBJECT
public:
    explicit DBTextEdit(QWidget* parent = nullptr);
    QString displayText() const override { return text(); }

protected:
    void showValue(const QVariant& value) override;
    QVariant editorValue() const override { return text(); }
    void focusOutEvent(QFocusEvent* event) override;
};

// What a drop-down's widest item measures in its font; measured again when either changes.
struct ItemWidths {
    int widest = -1; // -1: not measured
    QFont font;
};

// Drop-down list: fixed items, or (editable) items plus typed text. Stores the item text.
class DBComboBox
    : public QComboBox
    , public BoundEditor {
    Q_OBJECT
public:
    explicit DBComboBox(bool editable = false, QWidget* parent = nullptr);
    QString displayText() const override { return currentText(); }
    // Filled with a list of years by the set-up of the page that shows it.
    bool listsYears = false;
    // Wide enough for the longest item in the editor's font, whenever the items came.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void showValue(const QVariant& value) override;
    QVariant editorValue() const override { return currentText(); }
    void focusOutEvent(QFocusEvent* event) override;

private:
    mutable ItemWidths m_itemWidths;
};

// Lookup list: the rows of a list dataset, showing one column, storing the key column
// ("ID", or "名称" where the name itself is stored). Editable: typed text is stored too.
class DBLookupComboBox
    : public QComboBox
    , public BoundEditor {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    // Set by the program only, never by the user: what it holds is no edit of the user's.
    bool setByProgramOnly = false;
    void setListSource(data::DataSource* list, const QString& keyField, const QString& listField);
    void setLookupEditable(bool editable);
    QString displayText() const override { return currentText(); }
    // Rebuilds the items from the list dataset (done when its rows change).
    void reloadItems();
    // A list of an optional field starts with an empty choice that clears the field.
    bool hasEmptyChoice() const;
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void showValue(const QVariant& value) override;
    QVariant editorValue() const override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool offersEmptyChoice() const;
    void matchEmptyChoice();
    QPointer<data::DataSource> m_list;
    QString m_keyField;
    QString m_listField;
    mutable ItemWidths m_itemWidths;
};

// Integer spin editor.
class DBSpinEdit
    : public QSpinBox
    , public BoundEditor {
    Q_OBJECT
public:
    explicit DBSpinEdit(QWidget* parent = nullptr);
    QString displayText() const override { return cleanText(); }

protected:
    void showValue(const QVariant& value) override;
    QVariant editorValue() const override;
    void focusOutEvent(QFocusEvent* event) override;
};

// Memo with a character limit: typing, pasting and dropping take only what fits (each an
// ordinary undo step), and a hint beside the text counts the characters.
class DBMemo
    : public QPlainTextEdit
    , public BoundEditor {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void setMaxLength(int maxLength);
    int maxLength() const { return m_maxLength; }
    // The limit in force: the page's, or the column's size when that is smaller; 0: none.
    int limit() const;
    // "最多 600 字，已输入 N 字"; empty without a limit.
    QString limitHint() const;
    QString displayText() const override { return toPlainText(); }

protected:
    void showValue(const QVariant& value) override;
    QVariant editorValue() const override { return toPlainText(); }
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The part of `text` that fits in place of the selection.
    QString fitting(const QString& text) const;
    void cutToLimit();
    void showHint();
    int m_maxLength = 0; // 0: no limit
    QLabel* m_hint;
    // What the hint was last placed for.
    QString m_placedHint;
    QSize m_hintPlacedAt;
    QFont m_hintFont;
};

// A picture from a blob field (a bitmap file image), stretched into the widget.
class DBImage
    : public QLabel
    , public BoundEditor {
    Q_OBJECT
public:
    explicit DBImage(QWidget* parent = nullptr);
    QString displayText() const override { return QString(); }

protected:
    void showValue(const QVariant& value) override;
    QVariant editorValue() const override { return QVariant(); }
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool readsWhenShown() const override { return true; }

private:
    QPixmap m_picture;
};

} // namespace qvr::widgets
