#pragma once

#include <QPointer>
#include <QWidget>
#include <vector>

class QComboBox;
class QShortcut;

namespace qvr::data {
class DataSet;
class DataSource;
} // namespace qvr::data

namespace qvr::widgets {
class Action;
class DBGrid;
} // namespace qvr::widgets

namespace qvr {

class Navigator;

// The base of every page. A page builds its widgets in its constructor; setUp() is its
// set-up, run once the page has its argument (pages that need set-up override it and call
// BasePage::setUp() first).
class BasePage : public QWidget {
    Q_OBJECT
public:
    explicit BasePage(QWidget* parent = nullptr);

    // What the page was opened with (the candidate's ID for the editor).
    int pageArgument() const { return m_pageArgument; }
    void setPageArgument(int argument) { m_pageArgument = argument; }

    // Where the page opens other pages: the window showing it, else the program's navigator
    // (null without a main window).
    Navigator* navigator() const;
    void setNavigator(Navigator* navigator) { m_navigator = navigator; }

    // Gives the page the shared look: buttons with a caption, unless they keep their own size, are sized to their
    // caption (text height + 16, text width + 40 pixels in the main window's font).
    virtual void setUp();
    // Asked before the page is replaced; false keeps it.
    virtual bool canClose() { return true; }
    // True while the page holds work not written yet; asks nothing. A page replaced in its
    // tab stays alive, covered, only then; otherwise it is freed.
    virtual bool hasUnsavedChanges() { return false; }

    // Puts the focus in the page's first field (the first widget of its tab order that takes
    // the keyboard), so that the page's keys work before anything is clicked.
    void focusFirstField();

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
    static void submitGridRowOnLeave(widgets::DBGrid* grid);

    // The keys that run a page's own commands: Ctrl+S its 保存, Esc its 取消 (asking first
    // while there is unsaved work, see hasUnsavedChanges()), Delete its
    // 删除 (from a list or the page, never from a text editor) and Enter its opening of the
    // current row (from a list); Submit is Enter from a field of a form that Enter saves
    // (never from a list, a button or a memo). A command runs only when its action is enabled.
    enum class PageKey { Save, Cancel, Delete, Open, Submit };
    // Declares the action a key runs. With an area, the action is the key's while the focus is
    // inside the area (a page with a 保存 under each of two lists); an area that is hidden
    // never runs. Without the focus in any area, Ctrl+S and Esc run the first enabled action.
    void bindKey(PageKey key, widgets::Action* action, QWidget* area = nullptr);

protected:
    // Esc, Delete and Enter reach the page only when the widget with the focus left them:
    // cell editors, drop-down lists and text editors keep their own use of these keys.
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct KeyBinding {
        PageKey key;
        QPointer<widgets::Action> action;
        QPointer<QWidget> area;
    };
    // Runs the action bound to the key for where the focus is; false when none ran.
    bool runKey(PageKey key);
    // The 保存 bound for the same area as a 取消.
    widgets::Action* saveActionOf(const QWidget* area) const;
    // Runs a 取消; while the page holds unsaved work that the area's 保存 would write, asks
    // 保存 / 不保存 / 取消 first. True: the key was used (also when the answer was 取消).
    bool cancelAskingFirst(widgets::Action& cancel, const QWidget* area);

    int m_pageArgument = 0;
    Navigator* m_navigator = nullptr;
    std::vector<KeyBinding> m_keyBindings;
    QShortcut* m_saveShortcut = nullptr;
};

// Whether the shared look leaves a widget's size alone (the dynamic property "keepsOwnSize").
bool keepsOwnSize(const QObject* widget);

// The main window's font: "新宋体" at 16 pixels.
QFont mainWindowFont();

} // namespace qvr
