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

// The base of every page. A page builds its widgets in its constructor; Create() is its
// set-up, run once the page has its Tag (pages that need set-up override it and call
// TBasePage::Create() first).
class TBasePage : public QWidget {
    Q_OBJECT
public:
    explicit TBasePage(QWidget* parent = nullptr);

    int Tag = 0;

    // Gives the page the shared look: buttons with a caption and tag 0 are sized to their
    // caption (text height + 16, text width + 40 pixels in the main window's font).
    virtual void Create();
    // Asked before the page is replaced; false keeps it.
    virtual bool CloseQuery() { return true; }

    data::DataSource* DataSource() const { return mDataSource; }

    // List fillers: items carry the row's ID as their data; a default entry carries 0.
    static void FillComboBox(QComboBox* items, data::DataSet& dataSet, const QString& idField,
                             const QString& valueField, const QString& defaultText);
    static void FillComboBox(QComboBox* items, const QString& sqlText, const QString& defaultText);
    static void FillItemsYear(QComboBox* items, const QString& defaultText);
    static void FillItemsValidDepartment(QComboBox* items, const QString& defaultText);
    static void FillItemsYearDepartment(QComboBox* items, int year, const QString& defaultText);
    static void FillItemsNation(QComboBox* items, const QString& defaultText);
    static void FillItemsDepartmentGroups(QComboBox* items, int year, int department, const QString& defaultText);

    // Makes a grid post its row (being edited, not inserted) on Tab, Enter and cell clicks.
    static void DBGridAutoPost(widgets::DBGrid* grid);

protected:
    data::DataSource* mDataSource = nullptr;
};

// A widget's tag (the dynamic property "tag"); 0 when none is set.
int widgetTag(const QObject* widget);

// The main window's font: "新宋体" at 16 pixels.
QFont mainWindowFont();

} // namespace qvr
