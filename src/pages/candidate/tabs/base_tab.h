#pragma once

#include <QString>
#include <QVariant>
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

// The editor holds one dataset per table of the dossier, named by the table's stem
// ("Party", "Candidate", ...). A tab's data source named sourceNameFor(stem) shows that
// dataset once the tab is set up.
QString sourceNameFor(const QString& stem);

// The base of every tab of the candidate editor. A tab builds its widgets in its
// constructor; setUp(dataSets) binds its data sources to the editor's datasets by stem,
// fills year lists and then runs the tab's own set-up.
class BaseTab : public QWidget {
    Q_OBJECT
public:
    explicit BaseTab(QWidget* parent = nullptr);

    const QString& caption() const { return m_caption; }
    bool isChanged() const { return m_changed; }
    bool autoSubmit() const { return m_autoSubmit; }
    // Whether the user changed an editor's value that is not yet written to its field.
    virtual bool hasUnsubmittedEdits() const;

    // The editor's set-up; descendants call this first, then set their caption, list
    // dataset, row limit and own wiring.
    virtual void setUp(const std::vector<data::DataSet*>& dataSets);
    // Called each time the tab's sheet becomes the current one.
    virtual void activate();
    // The first editor bound to a required field whose text is empty.
    virtual bool findEmptyRequiredEditor(QWidget*& editor, QString& message) const;
    // Points at the first required editor left empty with a balloon hint.
    void showEmptyRequiredHint();
    // Prepares the month picker before a month editor drops it down.
    virtual void prepareMonthPicker(widgets::DBPopupEdit& monthEdit);

    // The list a list tab edits, its rows numbered 序号 1..n; null on the other tabs.
    data::DataSet* listDataSet() const { return m_listDataSet; }
    int maxRows() const { return m_maxRows; }

    // Posts the row being added or edited (refused with a message when it is not valid), then
    // adds the next one.
    void appendRow();
    // Drops the row being added, never posted; the other changes of the dossier stay.
    void abandonNewRow();
    // Deletes the current row; the rows after it move up one place.
    void deleteRow();
    void moveRowUp();
    void moveRowDown();

    widgets::Action* appendAction() const { return m_appendAction; }
    widgets::Action* deleteAction() const { return m_deleteAction; }
    widgets::Action* moveUpAction() const { return m_moveUpAction; }
    widgets::Action* moveDownAction() const { return m_moveDownAction; }

protected:
    // The four list buttons in a row, for list tabs to place above their editors.
    QWidget* makeListButtons();
    // Esc drops a new row never posted, before any page-wide use of the key.
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    void setCaption(const QString& caption) { m_caption = caption; }
    // The tab's list: its row commands follow its state.
    void setListDataSet(data::DataSet* dataSet);
    void setMaxRows(int maxRows) { m_maxRows = maxRows; }

private:
    bool addingNewRow() const;
    // Whether the user has given the row being added anything since 增加 made it.
    bool newRowTypedInto() const;
    bool appendAllowed() const;
    std::vector<widgets::Action*> listActions() const;

    widgets::Action* m_appendAction;
    widgets::Action* m_deleteAction;
    widgets::Action* m_moveUpAction;
    widgets::Action* m_moveDownAction;

    QString m_caption;
    bool m_changed = false;
    bool m_autoSubmit = false;
    data::DataSet* m_listDataSet = nullptr;
    int m_maxRows = 10;
    std::vector<QVariant> m_freshRow; // the values of the row 增加 made, as it made them
};

} // namespace qvr
