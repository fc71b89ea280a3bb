#pragma once

#include <QString>
#include <QWidget>
#include <vector>

namespace qvr::data {
class DataSet;
}

namespace qvr::widgets {
class Action;
class DBPopupEdit;
} // namespace qvr::widgets

namespace qvr {

// The base of every tab of the candidate editor. A tab builds its widgets in its
// constructor; setUp(dataSets) binds its data sources to the editor's datasets by name
// stem ("DS" + stem <-> "CDS" + stem), fills year lists and then runs the tab's own set-up.
class BaseTab : public QWidget {
    Q_OBJECT
public:
    explicit BaseTab(QWidget* parent = nullptr);

    const QString& TabCaption() const { return FTabCaption; }
    bool IsChanged() const { return FIsChanged; }
    bool AutoPost() const { return FAutoPost; }
    // Whether the user changed an editor's value that is not yet written to its field.
    bool ValueModified() const { return GetValueModified(); }

    // The editor's set-up; descendants call this first, then set their caption, list
    // dataset, row limit and own wiring.
    virtual void setUp(const std::vector<data::DataSet*>& dataSets);
    virtual void TabActived(QObject* sender);
    virtual bool GetValueModified() const;
    // The first editor bound to a required field whose text is empty.
    virtual bool CheckError(QWidget*& component, QString& errorMessage) const;
    void ShowError();
    // Prepares the month picker before a month editor drops it down.
    virtual void MonthPopupEditPropertiesPopup(widgets::DBPopupEdit& sender);

    widgets::Action* BaseActionAppend;
    widgets::Action* BaseActionDelete;
    widgets::Action* BaseActionMoveUp;
    widgets::Action* BaseActionMoveDown;

    void BaseActionAppendExecute();
    void BaseActionDeleteExecute();
    void BaseActionMoveUpExecute();
    void BaseActionMoveDownExecute();

    data::DataSet* TabDataSet() const { return FTabDataSet; }
    int MaxRecord() const { return FMaxRecord; }

protected:
    // The four list buttons in a row, for list tabs to place above their editors.
    QWidget* makeListButtons();

    QString FTabCaption;
    bool FIsChanged = false;
    bool FAutoPost = false;
    data::DataSet* FTabDataSet = nullptr;
    int FMaxRecord = 10;
};

} // namespace qvr
