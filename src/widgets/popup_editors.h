#pragma once

#include "bound_editor.h"

#include <QDate>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <functional>

class QToolButton;
class QListWidget;

namespace qvr::widgets {

class PopupEditorBase;

// The drop-down window of an editor; it knows the editor it belongs to.
class PopupWindow : public QFrame {
    Q_OBJECT
public:
    explicit PopupWindow(PopupEditorBase* editor);
    PopupEditorBase* editor() const { return m_editor; }

signals:
    void closed();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    PopupEditorBase* m_editor;
};

// Where a drop-down of `size` goes beside the editor at `anchor` (both in screen
// coordinates) within the screen's `area`: below the editor, or above it when there is more
// room there; moved left to stay on the screen, and cut to the room there is (its content scrolls).
QRect popupGeometry(const QRect& anchor, const QSize& size, const QRect& area);

// A text box with a drop-down button; subclasses fill the drop-down.
class PopupEditorBase
    : public QWidget
    , public BoundEditor {
    Q_OBJECT
public:
    explicit PopupEditorBase(QWidget* parent = nullptr);
    QString displayText() const override { return m_text->text(); }
    QLineEdit* lineEdit() const { return m_text; }

    void showPopup();
    void closePopup();
    bool popupVisible() const;
    // Sets the value as if the user had chosen it: edits the dataset when allowed, writes
    // the field and marks the editor modified; an unbound editor just takes the text.
    void setChosenValue(const QVariant& value);
signals:
    // Emitted every time before the drop-down shows.
    void aboutToShowPopup();

protected:
    // Builds or prepares the content shown in the drop-down.
    virtual QWidget* popupContent() = 0;
    virtual void aboutToPopup() { emit aboutToShowPopup(); }
    virtual void popupClosed() { }
    QLineEdit* m_text;
    QToolButton* m_button;
    QPointer<PopupWindow> m_popup;
};

// Popup editor whose drop-down hosts a content widget owned elsewhere (the month picker).
class DBPopupEdit : public PopupEditorBase {
    Q_OBJECT
public:
    explicit DBPopupEdit(QWidget* parent = nullptr);
    void setContent(QWidget* content) { m_content = content; }
    void setPopupWidth(int width) { m_popupWidth = width; }
    // A month editor whose picker offers "至今" (a period that still runs).
    bool offersUntilNow = false;

protected:
    void showValue(const QVariant& value) override;
    QVariant editorValue() const override { return m_text->text(); }
    QWidget* popupContent() override;
    void popupClosed() override;

private:
    QPointer<QWidget> m_content;
    QPointer<QWidget> m_contentOwner;
    int m_popupWidth = 0;
};

// Date editor (date only) with a calendar drop-down and "今天" / "清空" buttons.
class DBDateEdit : public PopupEditorBase {
    Q_OBJECT
public:
    explicit DBDateEdit(QWidget* parent = nullptr);
    // The date typed or shown; invalid when the text is no date.
    QDate date() const;
    // Whether the calendar offers the "今天" and "清空" buttons (it does unless told not to).
    void setDateButtons(bool shown) { m_dateButtons = shown; }
    // Where the calendar opens while the field has no date (today unless told otherwise).
    // Only the calendar's page: the field keeps its value until a date is chosen.
    void setCalendarStart(const QDate& start) { m_calendarStart = start; }

protected:
    void showValue(const QVariant& value) override;
    QVariant editorValue() const override;
    QWidget* popupContent() override;
    bool typedValueAcceptable() override;

private:
    bool m_dateButtons = true;
    bool m_complaining = false;
    QDate m_calendarStart;
};

// Dates as the program shows them: 2001/02/03.
QString dateText(const QDate& date);
// A date as people type it: 2001/2/3, 2001-02-03, 2001.2.3 or 20010203. Invalid when the
// text cannot be a date.
QDate dateFromTyped(const QString& typed);

// Check-list drop-down: items with check boxes; the value is the checked items joined by
// the delimiter, in item order.
class DBCheckComboBox : public PopupEditorBase {
    Q_OBJECT
public:
    explicit DBCheckComboBox(QWidget* parent = nullptr);
    void setItems(const QStringList& items) { m_items = items; }
    void addItem(const QString& item) { m_items << item; }
    const QStringList& items() const { return m_items; }
    void setDelimiter(const QString& delimiter) { m_delimiter = delimiter; }
    // Checks exactly these items, as the user would.
    void setCheckedItems(const QStringList& checked);
    // The tick of each item for the value shown.
    QList<bool> checkStates() const;

    // Conversions between the stored value and the ticks (one per item). Unset, the value
    // is split on the delimiter and the ticked items are joined with it.
    std::function<void(const QVariant& value, QList<bool>& states)> editValueToStates;
    std::function<QVariant(const QList<bool>& states)> statesToEditValue;

protected:
    void showValue(const QVariant& value) override;
    QVariant editorValue() const override { return m_text->text(); }
    QWidget* popupContent() override;

private:
    void applyStates(const QList<bool>& states);
    QStringList m_items;
    QString m_delimiter = QStringLiteral(",");
    QListWidget* m_list = nullptr;
    QList<bool> m_states;
};

// Texts of the date editors, fixed for the whole program.
inline const char* kDateTodayCaption = "今天";
inline const char* kDateClearCaption = "清空";
inline const char* kDateInvalidMessage = "您输入日期不正确";

} // namespace qvr::widgets
