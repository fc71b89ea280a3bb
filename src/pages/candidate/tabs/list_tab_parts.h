#pragma once

#include "widgets/db_grid.h"

#include <QString>
#include <QStringList>
#include <vector>

class QGridLayout;
class QLabel;
class QVBoxLayout;
class QWidget;

namespace qvr::data {
class DataSet;
class DataSource;
} // namespace qvr::data

namespace qvr::widgets {
class DBComboBox;
class DBDateEdit;
class DBLookupComboBox;
class DBMemo;
class DBPopupEdit;
class DBSpinEdit;
class DBTextEdit;
} // namespace qvr::widgets

namespace qvr {

class BaseTab;

// Captioned editors bound to one data source, placed left to right in `pairs` caption and
// editor pairs per line; memos and notes take a line of their own. Each editor gets the
// object name it is given, its caption label has the editor as buddy.
class EditorForm {
public:
    EditorForm(QWidget* host, data::DataSource* source, int pairs = 2);
    QWidget* widget() const { return m_host; }

    widgets::DBTextEdit* text(const char* name, const char* caption, const char* field);
    // Fixed items only, or (editable) items plus typed text.
    widgets::DBComboBox* choice(const char* name, const char* caption, const char* field, const QStringList& items,
                                bool editable = false);
    // A dictionary keyed by ID, showing 名称.
    widgets::DBLookupComboBox* lookup(const char* name, const char* caption, const char* field, data::DataSource* list);
    // A dictionary keyed by 名称: stores the chosen name, or the text typed.
    widgets::DBLookupComboBox* nameLookup(const char* name, const char* caption, const char* field,
                                          data::DataSource* list);
    widgets::DBDateEdit* date(const char* name, const char* caption, const char* field);
    widgets::DBMemo* memo(const char* name, const char* caption, const char* field, int maxLength = 100);
    // Drops down the shared month picker, offering "至今" when asked. Width 0 keeps the picker's own.
    widgets::DBPopupEdit* month(BaseTab& tab, const char* name, const char* caption, const char* field,
                                bool offersUntilNow, int popupWidth);
    QLabel* note(const QString& text);
    void newLine();

private:
    template <class Editor>
    Editor* place(const char* name, const char* caption, Editor* editor, const char* field, bool wholeLine);

    QWidget* m_host;
    QGridLayout* m_layout;
    data::DataSource* m_source;
    int m_pairs;
    int m_line = 0;
    int m_pair = 0;
};

// What every list tab shows: the grid over its list (inside a group when a caption is
// given; object name "listGrid"), the read-only 序号 editor next to the list buttons (object
// name "sequenceEdit"), and the form for the editors of the current row. The data source is
// the tab's source of the stem.
struct ListTabFrame {
    data::DataSource* source;
    widgets::DBGrid* grid;
    widgets::DBSpinEdit* sequenceEdit;
    EditorForm form;
};

ListTabFrame buildListTab(BaseTab& tab, QVBoxLayout& layout, const QString& stem, const QString& groupCaption,
                          std::vector<widgets::GridColumn> columns, QWidget* listButtons);

// What is wrong with the 开始年月 and 结束年月 of a row: the end before the start; empty when
// nothing is.
QString periodProblemOfRow(const data::DataSet& row);

// A data source owned by the tab, named so that it binds to the editor's dataset of the stem.
data::DataSource* makeStemSource(BaseTab& tab, const QString& stem);

// Shows or hides an editor together with its caption.
void setEditorShown(QWidget* editor, bool shown);
// Enables or disables an editor together with its caption.
void setEditorEnabled(QWidget* editor, bool enabled);

// A grid column of a field, titled with the field's name unless a title is given.
widgets::GridColumn column(const char* field, int width = 0, const char* title = nullptr);

// "第一", "第二", ... the first `count` Chinese ordinals (count at most 99).
QStringList chineseOrdinals(int count);
// Years as text from `newest` down to `oldest`.
QStringList yearsDownTo(int newest, int oldest);

} // namespace qvr
