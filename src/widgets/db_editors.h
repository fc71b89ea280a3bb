#pragma once

#include "bound_editor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>

namespace qvr::widgets {

// Text editor of one field.
class DBTextEdit : public QLineEdit, public BoundEditor {
    Q_OBJECT
public:
    explicit DBTextEdit(QWidget* parent = nullptr);
    QString displayText() const override { return text(); }

protected:
    void showValue(const QVariant& value) override;
    QVariant editorValue() const override { return text(); }
    void focusOutEvent(QFocusEvent* event) override;
};

// Drop-down list: fixed items, or (editable) items plus typed text. Stores the item text.
class DBComboBox : public QComboBox, public BoundEditor {
    Q_OBJECT
public:
    explicit DBComboBox(bool editable = false, QWidget* parent = nullptr);
    QString displayText() const override { return currentText(); }

protected:
    void showValue(const QVariant& value) override;
    QVariant editorValue() const override { return currentText(); }
    void focusOutEvent(QFocusEvent* event) override;
};

// Lookup list: the rows of a list dataset, showing one column, storing the key column
// ("ID", or "名称" where the name itself is stored). Editable: typed text is stored too.
class DBLookupComboBox : public QComboBox, public BoundEditor {
    Q_OBJECT
public:
    explicit DBLookupComboBox(QWidget* parent = nullptr);
    void setListSource(data::DataSource* list, const QString& keyField, const QString& listField);
    void setLookupEditable(bool editable);
    QString displayText() const override { return currentText(); }
    // Rebuilds the items from the list dataset (done when its rows change).
    void reloadItems();

protected:
    void showValue(const QVariant& value) override;
    QVariant editorValue() const override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<data::DataSource> m_list;
    QString m_keyField;
    QString m_listField;
};

// Integer spin editor.
class DBSpinEdit : public QSpinBox, public BoundEditor {
    Q_OBJECT
public:
    explicit DBSpinEdit(QWidget* parent = nullptr);
    QString displayText() const override { return cleanText(); }

protected:
    void showValue(const QVariant& value) override;
    QVariant editorValue() const override;
    void focusOutEvent(QFocusEvent* event) override;
};

// Memo with a character limit.
class DBMemo : public QPlainTextEdit, public BoundEditor {
    Q_OBJECT
public:
    explicit DBMemo(QWidget* parent = nullptr);
    void setMaxLength(int maxLength) { m_maxLength = maxLength; }
    int maxLength() const { return m_maxLength; }
    QString displayText() const override { return toPlainText(); }

protected:
    void showValue(const QVariant& value) override;
    QVariant editorValue() const override { return toPlainText(); }
    void focusOutEvent(QFocusEvent* event) override;

private:
    void enforceLimit();
    int m_maxLength = 0; // 0: no limit
};

// A picture from a blob field (a bitmap file image), stretched into the widget.
class DBImage : public QLabel, public BoundEditor {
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
