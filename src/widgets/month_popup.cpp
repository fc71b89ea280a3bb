/*
 * Builds the shared month picker: a hidden widget whose content panel holds a "至今" button, a year
 * spinner and a 3×4 grid of month buttons. The most recently constructed picker becomes
 * instance(), which month editors use. Each click becomes a value text, either "year.month" such
 * as "2005.3" or "至今". chooseValue writes that text into whichever editor's drop-down window
 * currently holds the button, then closes the drop-down. A click does something only while the
 * content is hosted in a PopupWindow.
 */
#include "month_popup.h"

#include "popup_editors.h"

#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qvr {

namespace {
// The last MonthPopup constructed; only that same object's destructor clears it.
MonthPopup* sharedPicker = nullptr;
} // namespace

MonthPopup* MonthPopup::instance()
{
    return sharedPicker;
}

MonthPopup::MonthPopup(QWidget* parent) : QWidget(parent)
{
    hide();
    m_content = new QWidget(this);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(4, 4, 4, 4);
    m_untilNowButton = new QPushButton(QStringLiteral("至今"), m_content);
    m_untilNowButton->setFixedSize(76, 22);
    layout->addWidget(m_untilNowButton, 0, Qt::AlignHCenter);

    auto* yearRow = new QHBoxLayout;
    m_yearSpinner = new QSpinBox(m_content);
    m_yearSpinner->setFixedWidth(55);
    // The upper bound follows the calendar, so that recent months can be chosen.
    m_yearSpinner->setRange(1900, QDate::currentDate().year());
    m_yearSpinner->setValue(2000);
    yearRow->addStretch();
    yearRow->addWidget(m_yearSpinner);
    yearRow->addWidget(new QLabel(QStringLiteral("年"), m_content));
    yearRow->addStretch();
    layout->addLayout(yearRow);

    auto* months = new QGridLayout;
    for (int i = 0; i < 12; ++i) {
        QPushButton* button = new QPushButton(QStringLiteral("%1月").arg(i + 1), m_content);
        button->setFixedSize(48, 25);
        // chooseMonth reads this number back. For example, i = 0 gives "1月" with month 1 at row 0,
        // column 0, and i = 11 gives "12月" at row 3, column 2.
        button->setProperty("month", i + 1);
        button->setProperty("keepsOwnSize", true);
        months->addWidget(button, i / 3, i % 3);
        connect(button, &QPushButton::clicked, this, [this, button] { chooseMonth(button); });
        m_monthButtons[i] = button;
    }
    layout->addLayout(months);
    connect(m_untilNowButton, &QPushButton::clicked, this, &MonthPopup::chooseUntilNow);
    // A later picker replaces an earlier one here; the destructor clears the pointer only if it
    // still points at this object.
    sharedPicker = this;
}

MonthPopup::~MonthPopup()
{
    if (sharedPicker == this)
        sharedPicker = nullptr;
}

void MonthPopup::setUntilNowVisible(bool visible)
{
    m_untilNowButton->setVisible(visible);
}

bool MonthPopup::untilNowVisible() const
{
    // isHidden reports the explicit setting even while the content is off screen, where isVisible
    // would be false.
    return !m_untilNowButton->isHidden();
}

void MonthPopup::chooseValue(QObject* button, const QString& value)
{
    // The button's top-level window is a PopupWindow only while the content sits in a drop-down.
    // Otherwise the click is ignored.
    auto* widget = qobject_cast<QWidget*>(button);
    auto* popup = widget ? qobject_cast<widgets::PopupWindow*>(widget->window()) : nullptr;
    if (!popup || !popup->editor())
        return;
    popup->editor()->setChosenValue(value);
    popup->editor()->closePopup();
}

void MonthPopup::chooseMonth(QPushButton* button)
{
    // The month is not zero-padded: year 2005 with the 3月 button gives "2005.3".
    chooseValue(button, QStringLiteral("%1.%2").arg(m_yearSpinner->value()).arg(button->property("month").toInt()));
}

void MonthPopup::chooseUntilNow()
{
    chooseValue(m_untilNowButton, QStringLiteral("至今"));
}

} // namespace qvr
