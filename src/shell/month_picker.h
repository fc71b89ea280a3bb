#pragma once

#include <QWidget>

class QPushButton;
class QSpinBox;

namespace qvr {

// The content that every month editor drops down: "至今", a year spinner and twelve month
// buttons. Created once, hidden; month editors host its LC1 in their drop-down.
class TPopUpMonthEdit : public QWidget {
    Q_OBJECT
public:
    explicit TPopUpMonthEdit(QWidget* parent = nullptr);

    QWidget* LC1;
    QPushButton* BtnUntilNow;
    QSpinBox* SEYear;
    QPushButton* MonthButtons[12];

    // Shows or hides the "至今" row (set before every drop-down).
    void setUntilNowVisible(bool visible);
    bool untilNowVisible() const;

    // Writes the value into the editor whose drop-down holds the button, and closes it.
    void SetEditValue(QObject* sender, const QString& value);
    void BtnMonthClick(QPushButton* sender);
    void BtnUntilNowClick();
};

// The program's month picker while it exists.
extern TPopUpMonthEdit* PopUpMonthEdit;

} // namespace qvr
