/*
 * Shared building blocks for the candidate tabs. EditorForm lays out captioned editors in a grid
 * of label/editor pairs and binds each editor to one data source. buildListTab stacks a grid, a
 * read-only sequence number beside the list buttons, and a host for an EditorForm, all over a new
 * source. Month editors check their own text when left and, if that text is valid, also check the
 * row's begin/end period. Smaller helpers show or enable an editor together with its caption
 * labels, build grid columns, and build ordinal and year lists for choice boxes.
 */
#include "list_tab_parts.h"

#include "base_tab.h"

#include "pages/candidate/entry_check.h"
#include "widgets/month_popup.h"

#include "core/value_checks.h"
#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "widgets/db_editors.h"
#include "widgets/popup_editors.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace qvr {

using namespace qvr::widgets;

// Pair p puts its label in column 2p and its editor in column 2p+1, and only the editor columns
// stretch. With 2 pairs, columns 1 and 3 stretch.
EditorForm::EditorForm(QWidget* host, data::DataSource* source, int pairs)
    : m_host(host), m_layout(new QGridLayout(host)), m_source(source), m_pairs(pairs)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    for (int pair = 0; pair < pairs; ++pair)
        m_layout->setColumnStretch(2 * pair + 1, 1);
}

// Moves down only if the current line already holds an editor, so repeated calls never leave an
// empty line.
void EditorForm::newLine()
{
    if (m_pair > 0) {
        ++m_line;
        m_pair = 0;
    }
}

// A whole-line editor starts a fresh line and spans 2*m_pairs-1 columns after its label; with 2
// pairs that is columns 1 to 3. Other editors take the next pair and wrap after the last one. The
// label is top-aligned only for whole-line editors. Binding comes last.
template <class Editor>
Editor* EditorForm::place(const char* name, const char* caption, Editor* editor, const char* field, bool wholeLine)
{
    editor->setObjectName(QString::fromUtf8(name));
    if (wholeLine)
        newLine();
    auto* label = new QLabel(QString::fromUtf8(caption), m_host);
    label->setBuddy(editor);
    const int at = 2 * m_pair;
    m_layout->addWidget(label, m_line, at, (wholeLine ? Qt::AlignTop : Qt::AlignVCenter) | Qt::AlignLeft);
    m_layout->addWidget(editor, m_line, at + 1, 1, wholeLine ? 2 * m_pairs - 1 : 1);
    if (wholeLine || ++m_pair == m_pairs) {
        ++m_line;
        m_pair = 0;
    }
    editor->setDataBinding(m_source, QString::fromUtf8(field));
    return editor;
}

DBTextEdit* EditorForm::text(const char* name, const char* caption, const char* field)
{
    return place(name, caption, new DBTextEdit(m_host), field, false);
}

DBComboBox* EditorForm::choice(const char* name, const char* caption, const char* field, const QStringList& items,
                               bool editable)
{
    auto* box = new DBComboBox(editable, m_host);
    box->addItems(items);
    return place(name, caption, box, field, false);
}

DBLookupComboBox* EditorForm::lookup(const char* name, const char* caption, const char* field, data::DataSource* list)
{
    auto* box = new DBLookupComboBox(m_host);
    // Stores the list's ID in the field and shows its 名称.
    box->setListSource(list, QStringLiteral("ID"), QStringLiteral("名称"));
    return place(name, caption, box, field, false);
}

DBLookupComboBox* EditorForm::nameLookup(const char* name, const char* caption, const char* field,
                                         data::DataSource* list)
{
    auto* box = new DBLookupComboBox(m_host);
    // Key and display are both 名称, so the field holds the shown name itself.
    box->setLookupEditable(true);
    box->setListSource(list, QStringLiteral("名称"), QStringLiteral("名称"));
    return place(name, caption, box, field, false);
}

DBDateEdit* EditorForm::date(const char* name, const char* caption, const char* field)
{
    return place(name, caption, new DBDateEdit(m_host), field, false);
}

DBMemo* EditorForm::memo(const char* name, const char* caption, const char* field, int maxLength)
{
    auto* memo = new DBMemo(m_host);
    memo->setMaxLength(maxLength);
    memo->setFixedHeight(56);
    // Memos always take a whole line and have a fixed height of 56.
    return place(name, caption, memo, field, true);
}

DBPopupEdit* EditorForm::month(BaseTab& tab, const char* name, const char* caption, const char* field,
                               bool offersUntilNow, int popupWidth)
{
    auto* edit = new DBPopupEdit(m_host);
    edit->offersUntilNow = offersUntilNow;
    // Without a MonthPopup instance, the editor gets no popup content.
    if (MonthPopup::instance())
        edit->setContent(MonthPopup::instance()->content());
    if (popupWidth > 0)
        edit->setPopupWidth(popupWidth);
    // The tab prepares the shared picker each time, just before this editor's popup shows.
    QObject::connect(edit, &PopupEditorBase::aboutToShowPopup, &tab, [&tab, edit] { tab.prepareMonthPicker(*edit); });
    warnWhenLeft(
        edit->lineEdit(),
        [edit, caption = QString::fromUtf8(caption)] {
            // The year-month format of the shown text is checked first. Only if that passes and
            // the editor is bound does the row's begin/end period get checked.
            const QString problem = data::yearMonthProblem(caption, edit->displayText(), edit->offersUntilNow);
            const data::Field* f = edit->field();
            return problem.isEmpty() && f ? periodProblemOfRow(f->dataSet()) : problem;
        },
        QString::fromUtf8(kKeepValueQuestion));
    return place(name, caption, edit, field, false);
}

QLabel* EditorForm::note(const QString& text)
{
    newLine();
    auto* label = new QLabel(text, m_host);
    label->setWordWrap(true);
    // Starts a fresh line and spans all 2*m_pairs columns. The post-increment puts the next editor
    // below the note.
    m_layout->addWidget(label, m_line++, 0, 1, 2 * m_pairs);
    return label;
}

namespace {

const QString kBeginMonth = QStringLiteral("开始年月");
const QString kEndMonth = QStringLiteral("结束年月");

// A missing column gives an empty string rather than failing, so periodProblem still gets two
// values.
QString monthOf(const data::DataSet& row, const QString& name)
{
    const data::Field* f = row.findField(name);
    return f ? f->asString() : QString();
}

} // namespace

QString periodProblemOfRow(const data::DataSet& row)
{
    return data::periodProblem(kBeginMonth, monthOf(row, kBeginMonth), kEndMonth, monthOf(row, kEndMonth));
}

data::DataSource* makeStemSource(BaseTab& tab, const QString& stem)
{
    // Created without a dataset; only the object name derived from the stem identifies it.
    auto* source = new data::DataSource(nullptr, &tab);
    source->setObjectName(sourceNameFor(stem));
    return source;
}

// Layout order: the grid, or a group box around it when a caption is given, with stretch 1; then
// the number row with the buttons on the right; then the form host. The returned form uses the
// default pair count.
ListTabFrame buildListTab(BaseTab& tab, QVBoxLayout& layout, const QString& stem, const QString& groupCaption,
                          std::vector<GridColumn> columns, QWidget* listButtons)
{
    data::DataSource* source = makeStemSource(tab, stem);

    auto* grid = new DBGrid(&tab);
    grid->setObjectName(QStringLiteral("listGrid"));
    grid->setDataSource(source);
    grid->setColumns(std::move(columns));
    if (groupCaption.isEmpty()) {
        layout.addWidget(grid, 1);
    } else {
        auto* group = new QGroupBox(groupCaption, &tab);
        auto* groupLayout = new QVBoxLayout(group);
        groupLayout->addWidget(grid);
        layout.addWidget(group, 1);
    }

    auto* numberRow = new QHBoxLayout;
    auto* number = new DBSpinEdit(&tab);
    number->setObjectName(QStringLiteral("sequenceEdit"));
    // Read-only with no buttons, so it only shows the current row's 序号.
    number->setReadOnly(true);
    number->setButtonSymbols(QAbstractSpinBox::NoButtons);
    number->setFixedWidth(60);
    number->setDataBinding(source, QStringLiteral("序号"));
    auto* numberLabel = new QLabel(QStringLiteral("序号"), &tab);
    numberLabel->setBuddy(number);
    numberRow->addWidget(numberLabel);
    numberRow->addWidget(number);
    numberRow->addStretch();
    numberRow->addWidget(listButtons, 0, Qt::AlignRight);
    layout.addLayout(numberRow);

    auto* host = new QWidget(&tab);
    layout.addWidget(host);
    return {source, grid, number, EditorForm(host, source)};
}

namespace {

// The caption labels of an editor: the labels among its siblings whose buddy it is.
QList<QLabel*> captionsOf(QWidget* editor)
{
    QList<QLabel*> captions;
    // Only direct children of the editor's parent are searched, which is where EditorForm and
    // buildListTab create their labels. A null or parentless editor gives an empty list.
    if (QWidget* parent = editor ? editor->parentWidget() : nullptr)
        for (QLabel* label : parent->findChildren<QLabel*>(Qt::FindDirectChildrenOnly))
            if (label->buddy() == editor)
                captions << label;
    return captions;
}

} // namespace

void setEditorShown(QWidget* editor, bool shown)
{
    // Each caption label is hidden together with its editor, so no label is left standing alone.
    editor->setVisible(shown);
    for (QLabel* label : captionsOf(editor))
        label->setVisible(shown);
}

void setEditorEnabled(QWidget* editor, bool enabled)
{
    editor->setEnabled(enabled);
    for (QLabel* label : captionsOf(editor))
        label->setEnabled(enabled);
}

GridColumn column(const char* field, int width, const char* title)
{
    const QString name = QString::fromUtf8(field);
    // With no title, the column is titled by its field name.
    return {name, title ? QString::fromUtf8(title) : name, width};
}

QStringList chineseOrdinals(int count)
{
    static const QString digits = QStringLiteral("一二三四五六七八九");
    QStringList ordinals;
    // Worked values: 3 gives 第三, 10 gives 第十 (tens 1, so no digit before 十), 12 gives 第十二, and 35
    // gives 第三十五.
    for (int n = 1; n <= count; ++n) {
        const int tens = n / 10;
        const int units = n % 10;
        QString text;
        if (tens > 1)
            text += digits[tens - 1];
        if (tens > 0)
            text += QStringLiteral("十");
        if (units > 0)
            text += digits[units - 1];
        ordinals << QStringLiteral("第") + text;
    }
    return ordinals;
}

QStringList yearsDownTo(int newest, int oldest)
{
    QStringList years;
    // Newest first: yearsDownTo(12, 10) gives "12", "11", "10". If newest is below oldest, the
    // list is empty.
    for (int year = newest; year >= oldest; --year)
        years << QString::number(year);
    return years;
}

} // namespace qvr
