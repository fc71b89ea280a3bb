#pragma once

#include <QWidget>

class QPushButton;
class QSpinBox;

namespace qvr {

// The content that every month editor drops down: "至今", a year spinner and twelve month
// buttons. Created once, hidden; month editors host its content() in their drop-down.
class MonthPopup : public QWidget {
    Q_OBJECT
public:
    explicit MonthPopup(QWidget* parent = nullptr);
    ~MonthPopup() override;

    // The program's month picker while one exists.
    static MonthPopup* instance();

    // What a month editor shows in its drop-down.
    QWidget* content() const { return m_content; }
    QSpinBox* yearSpinner() const { return m_yearSpinner; }
    QPushButton* untilNowButton() const { return m_untilNowButton; }
    // The button of a month, 1 to 12.
    QPushButton* monthButton(int month) const { return m_monthButtons[month - 1]; }

    // Shows or hides the "至今" row (set before every drop-down).
    void setUntilNowVisible(bool visible);
    bool untilNowVisible() const;

private:
    // Writes the value into the editor whose drop-down holds the button, and closes it.
    void chooseValue(QObject* button, const QString& value);
    void chooseMonth(QPushButton* button);
    void chooseUntilNow();

    QWidget* m_content;
    QPushButton* m_untilNowButton;
    QSpinBox* m_yearSpinner;
    QPushButton* m_monthButtons[12];
};

} // namespace qvr
