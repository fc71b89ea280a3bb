/*
 * Implements what every candidate editor tab shares: binding data sources to datasets by name,
 * filling year lists, and finding required editors left empty. For list tabs it also runs the row
 * commands 增加, 删除, 上移 and 下移, plus the Esc and Delete keys. Rows carry 序号 1..n, and delete and
 * move rewrite 序号 row by row so the numbering stays gapless. Each command's enabled state is a
 * lambda over m_listDataSet, re-evaluated once setListDataSet makes the action watch that dataset.
 * m_freshRow keeps the values a new row had when 增加 made it, so appendAllowed can tell an
 * untouched row from one the user filled in.
 */
#include "base_tab.h"

#include "widgets/month_popup.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"
#include "data/engine/field.h"
#include "widgets/action.h"
#include "widgets/db_editors.h"
#include "widgets/message_box.h"
#include "widgets/popup_editors.h"
#include "widgets/shared_look.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSpinBox>

namespace qvr {

using namespace qvr::data;
using namespace qvr::widgets;

namespace {

// The move and enable checks rely on this value being the row's position in 1..n.
int sequenceOf(const DataSet& ds)
{
    return int(ds.field(QStringLiteral("序号")).asInteger());
}

// Each call posts the current row on its own, so a renumbering loop posts one row per step.
void setSequence(DataSet& ds, int value)
{
    ds.edit();
    ds.field(QStringLiteral("序号")).setValue(value);
    ds.submit();
}

// Moves to the row whose 序号 is `number`; false when there is none.
bool gotoSequence(DataSet& ds, int number)
{
    // findRow moves the current row, so callers keep a bookmark to get back.
    return ds.findRow(QStringLiteral("序号"), number);
}

} // namespace

BaseTab::BaseTab(QWidget* parent) : QWidget(parent)
{
    m_appendAction = new Action(QStringLiteral("增加"), 2, this);
    m_deleteAction = new Action(QStringLiteral("删除"), 3, this);
    m_moveUpAction = new Action(QStringLiteral("上移"), 8, this);
    m_moveDownAction = new Action(QStringLiteral("下移"), 9, this);
    // Triggering calls the row methods below; each enabledWhen predicate decides when its button
    // and key may act.
    m_appendAction->whenTriggered([this] { appendRow(); });
    m_deleteAction->whenTriggered([this] { deleteRow(); });
    m_moveUpAction->whenTriggered([this] { moveRowUp(); });
    m_moveDownAction->whenTriggered([this] { moveRowDown(); });
    m_appendAction->enabledWhen([this] { return appendAllowed(); });
    m_deleteAction->enabledWhen(
        [this] { return m_listDataSet && m_listDataSet->active() && !m_listDataSet->isEmpty(); });
    // 上移 needs 序号 above 1 and 下移 needs 序号 below the row count: with 3 rows, row 1 cannot move up
    // and row 3 cannot move down.
    m_moveUpAction->enabledWhen([this] {
        return m_listDataSet && m_listDataSet->active() && !m_listDataSet->isEmpty() && sequenceOf(*m_listDataSet) > 1;
    });
    m_moveDownAction->enabledWhen([this] {
        return m_listDataSet && m_listDataSet->active() && !m_listDataSet->isEmpty()
            && sequenceOf(*m_listDataSet) < m_listDataSet->recordCount();
    });
}

void BaseTab::setListDataSet(DataSet* dataSet)
{
    // A null dataset is stored but nothing is watched; every predicate checks for null first.
    m_listDataSet = dataSet;
    if (dataSet)
        for (Action* action : listActions())
            action->watchData(dataSet);
}

std::vector<Action*> BaseTab::listActions() const
{
    return {m_appendAction, m_deleteAction, m_moveUpAction, m_moveDownAction};
}

// "Party" gives "PartySource", the object name BaseTab::setUp looks for.
QString sourceNameFor(const QString& stem)
{
    return stem + QStringLiteral("Source");
}

void BaseTab::setUp(const std::vector<DataSet*>& dataSets)
{
    // Binding by stem: "PartySource" shows the dataset "Party".
    for (DataSource* source : findChildren<DataSource*>()) {
        // Datasets without an object name are never bound.
        for (DataSet* ds : dataSets)
            if (ds && !ds->objectName().isEmpty() && source->objectName() == sourceNameFor(ds->objectName()))
                source->setDataSet(ds);
    }
    // Year lists: from the candidate's nomination year (this year when it has none) down to
    // 1949, newest first; what comes after the nomination cannot be part of it.
    int newestYear = QDate::currentDate().year();
    // Only an active, non-empty Candidate dataset counts. A 增选年度 that is blank, not a number or
    // before 1949 leaves the current year.
    for (DataSet* ds : dataSets)
        if (ds && ds->objectName() == QStringLiteral("Candidate") && ds->active() && !ds->isEmpty())
            if (const Field* f = ds->findField(QStringLiteral("增选年度")))
                if (const int year = f->asString().trimmed().toInt(); year >= 1949)
                    newestYear = year;
    // For example, a newest year of 1951 gives the items 1951, 1950, 1949.
    for (DBComboBox* box : findChildren<DBComboBox*>()) {
        if (!box->listsYears)
            continue;
        for (int year = newestYear; year >= 1949; --year)
            box->addItem(QString::number(year));
        box->showFieldValue(); // filling made the first year current
    }
    // Typing into a new row lets another one be added.
    for (QWidget* widget : findChildren<QWidget*>())
        if (auto* editor = dynamic_cast<BoundEditor*>(widget))
            m_appendAction->watch(&editor->dataLink(), &FieldDataLink::userChanged);
    // Set only after binding, filling and wiring are done.
    m_autoSubmit = true;
}

// Does nothing here; tabs that load lazily override it.
void BaseTab::activate()
{
}

// Spin edits, images and lookup boxes set only by the program never count, even when modified. The
// first other bound editor that is modified answers true.
bool BaseTab::hasUnsubmittedEdits() const
{
    for (QWidget* widget : findChildren<QWidget*>()) {
        const auto* editor = dynamic_cast<const BoundEditor*>(widget);
        if (!editor || !editor->editModified())
            continue;
        if (qobject_cast<DBSpinEdit*>(widget) || qobject_cast<DBImage*>(widget))
            continue;
        if (const auto* lookup = qobject_cast<DBLookupComboBox*>(widget); lookup && lookup->setByProgramOnly)
            continue;
        return true;
    }
    return false;
}

// Only combo boxes, lookup boxes, date edits and text edits are checked, in findChildren order. An
// editor counts as empty when its trimmed display text is blank.
bool BaseTab::findEmptyRequiredEditor(QWidget*& editor, QString& message) const
{
    for (QWidget* widget : findChildren<QWidget*>()) {
        if (!qobject_cast<DBComboBox*>(widget) && !qobject_cast<DBLookupComboBox*>(widget)
            && !qobject_cast<DBDateEdit*>(widget) && !qobject_cast<DBTextEdit*>(widget))
            continue;
        const auto* bound = dynamic_cast<const BoundEditor*>(widget);
        const Field* field = bound ? bound->field() : nullptr;
        if (field && field->required && bound->displayText().trimmed().isEmpty()) {
            editor = widget;
            message = QStringLiteral("必填的字段");
            return true;
        }
    }
    return false;
}

void BaseTab::showEmptyRequiredHint()
{
    QWidget* editor = nullptr;
    QString message;
    // Shows nothing when every required editor is filled.
    if (findEmptyRequiredEditor(editor, message) && editor)
        showBalloonHint(editor, message, 1500);
}

// The year is 2000 when the value is empty, 至今, or four characters or fewer; otherwise it is the
// value's first four characters. Without a MonthPopup instance nothing is prepared.
void BaseTab::prepareMonthPicker(DBPopupEdit& monthEdit)
{
    QString year = QStringLiteral("2000");
    const Field* field = monthEdit.field();
    const QString value = field ? field->asString().trimmed() : monthEdit.displayText().trimmed();
    if (!value.isEmpty() && value != QStringLiteral("至今") && value.size() > 4)
        year = value.left(4);
    if (!MonthPopup::instance())
        return;
    MonthPopup::instance()->setUntilNowVisible(monthEdit.offersUntilNow);
    MonthPopup::instance()->yearSpinner()->setValue(year.toInt());
}

bool BaseTab::addingNewRow() const
{
    // Insert state means a row added and not yet posted.
    return m_listDataSet && m_listDataSet->active() && m_listDataSet->state() == DataSetState::Insert;
}

// Only called while a new row exists, so m_listDataSet is set. A size mismatch also covers an
// empty m_freshRow, left when appendRow did not make the row.
bool BaseTab::newRowTypedInto() const
{
    if (hasUnsubmittedEdits())
        return true;
    // A row begun otherwise (typing into the editors of an empty list) was begun by typing.
    if (m_freshRow.size() != size_t(m_listDataSet->fieldCount()))
        return true;
    for (int i = 0; i < m_listDataSet->fieldCount(); ++i)
        if (m_listDataSet->field(i).value() != m_freshRow[size_t(i)])
            return true;
    return false;
}

bool BaseTab::appendAllowed() const
{
    if (!m_listDataSet || !m_listDataSet->active())
        return false;
    // The unposted row counts too: with a limit of 6, five posted rows plus a new one give 6, so
    // 增加 is refused.
    const int rows = m_listDataSet->recordCount() + (addingNewRow() ? 1 : 0);
    // A row just added and left as it came is not submitted for another one.
    return rows < m_maxRows && (!addingNewRow() || newRowTypedInto());
}

// A row being inserted is submitted and an edited one finished. If that throws, the empty-field
// hint is shown and the exception is rethrown, so no new row is appended.
void BaseTab::appendRow()
{
    DataSet& ds = *m_listDataSet;
    if (ds.isEditing()) {
        try {
            if (ds.state() == DataSetState::Insert)
                ds.submit();
            else
                ds.finishEditing();
        } catch (...) {
            showEmptyRequiredHint();
            throw;
        }
    }
    // The snapshot is taken after append, so the new row's default values count as untouched.
    ds.append();
    m_freshRow.clear();
    for (int i = 0; i < ds.fieldCount(); ++i)
        m_freshRow.push_back(ds.field(i).value());
}

void BaseTab::abandonNewRow()
{
    // Only an unposted insert is reverted; an edit of an existing row is left alone.
    if (addingNewRow())
        m_listDataSet->revert();
}

bool BaseTab::event(QEvent* event)
{
    // Claimed before shortcuts see it, so that the key reaches keyPressEvent.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape
        && static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier && addingNewRow()) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void BaseTab::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && addingNewRow()) {
        runGuarded([this] { abandonNewRow(); });
        event->accept();
        return;
    }
    // Delete on the list deletes its current row, as on the other lists of the program: after
    // the question, since a key is pressed by mistake more easily than a button.
    auto* list = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
    // Keypad Delete counts as well. The focused item view must lie inside this tab, and the tab
    // must have a list.
    if (event->key() == Qt::Key_Delete && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && list
        && isAncestorOf(list) && m_listDataSet) {
        event->accept();
        // Refreshes the enabled state before asking, so an empty list asks nothing.
        m_deleteAction->reevaluate();
        if (m_deleteAction->isEnabled()
            && askYesNo(QStringLiteral("是否确认删除“%1”第 %2 行？").arg(m_caption).arg(sequenceOf(*m_listDataSet)),
                        MessageIcon::Warning))
            m_deleteAction->execute();
        // Focus goes back to the list, whether or not the row was deleted.
        list->setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget::keyPressEvent(event);
}

// Deleting row 2 of 4: row 3 becomes 2, row 4 becomes 3, and the loop stops when 5 is not found.
// The bookmark then returns to the old row 2, which is removed. Going in ascending order means
// each number is still unique when it is looked up.
void BaseTab::deleteRow()
{
    DataSet& ds = *m_listDataSet;
    ds.finishEditing();
    const Bookmark current = ds.bookmark();
    const int k = sequenceOf(ds);
    // Later rows move up one place, in ascending order.
    for (int number = k + 1; gotoSequence(ds, number); ++number)
        setSequence(ds, number - 1);
    ds.gotoBookmark(current);
    ds.removeCurrentRow();
}

// Swaps 序号 with the row above, reached by bookmark because both rows briefly share k-1. The moved
// row ends up current.
void BaseTab::moveRowUp()
{
    DataSet& ds = *m_listDataSet;
    ds.finishEditing();
    const Bookmark moved = ds.bookmark();
    const int k = sequenceOf(ds);
    if (!gotoSequence(ds, k - 1))
        return;
    const Bookmark above = ds.bookmark();
    ds.gotoBookmark(moved);
    setSequence(ds, k - 1);
    ds.gotoBookmark(above);
    setSequence(ds, k);
    ds.gotoBookmark(moved);
}

void BaseTab::moveRowDown()
{
    DataSet& ds = *m_listDataSet;
    ds.finishEditing();
    const Bookmark moved = ds.bookmark();
    const int k = sequenceOf(ds);
    // findRow leaves the row below current; it takes k before the moved row takes k+1, and the
    // moved row ends current.
    if (!gotoSequence(ds, k + 1))
        return;
    setSequence(ds, k);
    ds.gotoBookmark(moved);
    setSequence(ds, k + 1);
    ds.gotoBookmark(moved);
}

QWidget* BaseTab::makeListButtons()
{
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    for (Action* action : {m_appendAction, m_deleteAction, m_moveUpAction, m_moveDownAction})
        layout->addWidget(new ActionButton(action, row));
    layout->addStretch();
    return row;
}

} // namespace qvr
