/*
 * Builds the shared drop-down content for month editors: a "至今" button, a year spinner and twelve
 * month buttons laid out on LC1, which editors host in their drop-down. The constructor stores
 * itself in PopUpMonthEdit, so the most recently made picker is the one named there. A click turns
 * into a text value, which is written into the editor of the popup that contains the button; that
 * popup is then closed.
 */
#include "month_picker.h"

#include "widgets/popup_editors.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qvr {

TPopUpMonthEdit* PopUpMonthEdit = nullptr;

TPopUpMonthEdit::TPopUpMonthEdit(QWidget* parent) : QWidget(parent)
{
    // The picker itself stays hidden; only LC1 is shown, inside an editor's popup.
    hide();
    LC1 = new QWidget(this);
    auto* layout = new QVBoxLayout(LC1);
    layout->setContentsMargins(4, 4, 4, 4);
    BtnUntilNow = new QPushButton(QStringLiteral("至今"), LC1);
    BtnUntilNow->setFixedSize(76, 22);
    layout->addWidget(BtnUntilNow, 0, Qt::AlignHCenter);

    auto* yearRow = new QHBoxLayout;
    SEYear = new QSpinBox(LC1);
    SEYear->setFixedWidth(55);
    // The upper bound follows the calendar, so that recent months can be chosen.
    SEYear->setRange(1900, QDate::currentDate().year());
    // The spinner starts at 2000 when the picker is made. Nothing here resets it, so the chosen
    // year carries over between drop-downs.
    SEYear->setValue(2000);
    yearRow->addStretch();
    yearRow->addWidget(SEYear);
    yearRow->addWidget(new QLabel(QStringLiteral("年"), LC1));
    yearRow->addStretch();
    layout->addLayout(yearRow);

    auto* months = new QGridLayout;
    for (int i = 0; i < 12; ++i) {
        QPushButton* button = new QPushButton(QStringLiteral("%1月").arg(i + 1), LC1);
        button->setFixedSize(48, 25);
        // The tag property holds the month number, 1 to 12. Row i/3 and column i%3 give four rows
        // of three.
        button->setProperty("tag", i + 1);
        months->addWidget(button, i / 3, i % 3);
        connect(button, &QPushButton::clicked, this, [this, button] { BtnMonthClick(button); });
        MonthButtons[i] = button;
    }
    layout->addLayout(months);
    connect(BtnUntilNow, &QPushButton::clicked, this, &TPopUpMonthEdit::BtnUntilNowClick);
    PopUpMonthEdit = this;
}

void TPopUpMonthEdit::setUntilNowVisible(bool visible)
{
    BtnUntilNow->setVisible(visible);
}

bool TPopUpMonthEdit::untilNowVisible() const
{
    // isHidden reflects only setVisible, so the button counts as shown even while LC1 is off
    // screen.
    return !BtnUntilNow->isHidden();
}

void TPopUpMonthEdit::SetEditValue(QObject* sender, const QString& value)
{
    // The popup is found from the button's top-level window, so the same content serves whichever
    // editor currently hosts LC1; without a popup or an editor, nothing happens.
    auto* button = qobject_cast<QWidget*>(sender);
    auto* popup = button ? qobject_cast<widgets::PopupWindow*>(button->window()) : nullptr;
    if (!popup || !popup->editor())
        return;
    popup->editor()->setChosenValue(value);
    popup->editor()->closePopup();
}

void TPopUpMonthEdit::BtnMonthClick(QPushButton* sender)
{
    // For example, year 2005 and the third button give "2005.3"; the month is not zero-padded.
    SetEditValue(sender, QStringLiteral("%1.%2").arg(SEYear->value()).arg(sender->property("tag").toInt()));
}

void TPopUpMonthEdit::BtnUntilNowClick()
{
    SetEditValue(BtnUntilNow, QStringLiteral("至今"));
}

} // namespace qvr
