#pragma once

#include <QWidget>

class QComboBox;

namespace qvr::data {
class DataSet;
class DataSource;
} // namespace qvr::data

namespace qvr::widgets {
class DBGrid;
}

namespace qvr {

// The base of every page. A page builds its widgets in its constructor; setUp() is its
// set-up, run once the page has its tag (pages that need set-up override it and call
// BasePage::setUp() first).
class BasePage : public QWidget {
    Q_OBJECT
public:
    explicit BasePage(QWidget* parent = nullptr);

    // What the page was opened with (the candidate's ID for the editor).
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // Gives the page the shared look: buttons with a caption and tag 0 are sized to their
    // caption (text height + 16, text width + 40 pixels in the main window's font).
    virtual void setUp();
    // Asked before the page is replaced; false keeps it.
    virtual bool canClose() { return true; }

    // List fillers: items carry the row's ID as their data; a default entry carries 0.
    static void fillComboBox(QComboBox* items, data::DataSet& dataSet, const QString& idField,
                             const QString& valueField, const QString& defaultText);
    static void fillComboBox(QComboBox* items, const QString& sqlText, const QString& defaultText);
    static void fillYears(QComboBox* items, const QString& defaultText);
    static void fillValidDivisions(QComboBox* items, const QString& defaultText);
    static void fillYearDivisions(QComboBox* items, int year, const QString& defaultText);
    static void fillEthnicGroups(QComboBox* items, const QString& defaultText);
    static void fillDivisionGroups(QComboBox* items, int year, int department, const QString& defaultText);

    // Makes a grid post its row (being edited, not inserted) on Tab, Enter and cell clicks.
    static void autoPostGrid(widgets::DBGrid* grid);

private:
    int m_tag = 0;
};

// A widget's tag (the dynamic property "tag"); 0 when none is set.
int widgetTag(const QObject* widget);

// The main window's font: "新宋体" at 16 pixels.
QFont mainWindowFont();

} // namespace qvr
