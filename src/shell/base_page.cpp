/*
 * Shared page behavior: it sizes buttons to their captions, puts the focus on the first field,
 * fills combo boxes from a dataset or SQL with the row ID as item data, and routes page keys to
 * bound actions. bindKey() records the bindings. keyPressEvent() and the Ctrl+S shortcut call
 * runKey(), which picks a binding by the area holding the focus and moves the focus out through
 * FocusHandover so the editor commits. It then runs the first enabled action, sending Esc through
 * cancelAskingFirst(). submitGridRowOnLeave() adds a filter that posts an edited grid row on Tab,
 * Enter or a row change.
 */
#include "base_page.h"

#include "navigator.h"

#include "data/data_module.h"
#include "data/engine/dataset.h"
#include "data/engine/query.h"
#include "widgets/action.h"
#include "widgets/db_grid.h"
#include "widgets/message_box.h"
#include "widgets/shared_look.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <optional>

namespace qvr {

using namespace qvr::data;

bool keepsOwnSize(const QObject* widget)
{
    // A missing property gives an invalid QVariant whose toBool() is false, so a button is sized
    // unless the property is set; a null widget gives false.
    return widget && widget->property("keepsOwnSize").toBool();
}

QFont mainWindowFont()
{
    return widgets::pixelFont(QStringLiteral("新宋体"), 16);
}

BasePage::BasePage(QWidget* parent) : QWidget(parent)
{
}

Navigator* BasePage::navigator() const
{
    // A navigator given by setNavigator() takes precedence over the program-wide one.
    return m_navigator ? m_navigator : qvr::navigator();
}

void BasePage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // What changed while the page was out of sight shows in its commands now.
    widgets::reevaluateActionsOf(this);
}

void BasePage::setUp()
{
    // Measured in the main window's font, not the button's own font.
    const QFontMetrics metrics(mainWindowFont());
    for (QPushButton* button : findChildren<QPushButton*>()) {
        if (button->text().isEmpty() || keepsOwnSize(button))
            continue;
        // The '&' marks a mnemonic and is not drawn, so it is not measured. A caption 64 pixels
        // wide in a font 18 pixels high gives 104 × 34.
        const QString caption = QString(button->text()).remove(QLatin1Char('&'));
        button->setFixedSize(metrics.horizontalAdvance(caption) + 40, metrics.height() + 16);
    }
}

void BasePage::focusFirstField()
{
    // Walks the tab order starting after the page and stops when the chain comes back to it.
    // Widgets with a focus proxy are skipped, since the proxy takes the focus in their place.
    for (QWidget* widget = nextInFocusChain(); widget && widget != this; widget = widget->nextInFocusChain())
        if (isAncestorOf(widget) && widget->isVisibleTo(this) && widget->isEnabled()
            && (widget->focusPolicy() & Qt::TabFocus) && !widget->focusProxy()) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
}

void BasePage::fillComboBox(QComboBox* items, DataSet& dataSet, const QString& idField, const QString& valueField,
                            const QString& defaultText)
{
    items->clear();
    if (!defaultText.isEmpty())
        items->addItem(defaultText, 0);
    // Moves the dataset's cursor from the first row and leaves it at the end.
    for (dataSet.first(); !dataSet.atEnd(); dataSet.next())
        items->addItem(dataSet.field(valueField).asString(), dataSet.field(idField).asInteger());
}

void BasePage::fillComboBox(QComboBox* items, const QString& sqlText, const QString& defaultText)
{
    // The SQL must yield columns named ID and Name on the shared connection.
    Query query(DataModule::shared().connection());
    items->clear();
    if (!defaultText.isEmpty())
        items->addItem(defaultText, 0);
    query.setSql(sqlText);
    query.open();
    for (; !query.atEnd(); query.next())
        items->addItem(query.field(QStringLiteral("Name")).asString(), query.field(QStringLiteral("ID")).asInteger());
}

void BasePage::fillYears(QComboBox* items, const QString& defaultText)
{
    // The year column serves as both the item's data and its text.
    fillComboBox(items, DataModule::shared().yearsQuery(), QStringLiteral("增选年度"), QStringLiteral("增选年度"),
                 defaultText);
}

void BasePage::fillValidDivisions(QComboBox* items, const QString& defaultText)
{
    fillComboBox(items, DataModule::shared().validDivisionsQuery(), QStringLiteral("ID"), QStringLiteral("Name"),
                 defaultText);
}

void BasePage::fillEthnicGroups(QComboBox* items, const QString& defaultText)
{
    fillComboBox(items, DataModule::shared().ethnicGroupsQuery(), QStringLiteral("ID"), QStringLiteral("Name"),
                 defaultText);
}

void BasePage::fillYearDivisions(QComboBox* items, int year, const QString& defaultText)
{
    // The year is an int, so arg() puts a plain number into the SQL.
    fillComboBox(items,
                 QStringLiteral("SELECT ID, 列表名 Name FROM 视图年度学部  WHERE 增选年度=%1 ORDER BY 编码").arg(year),
                 defaultText);
}

void BasePage::fillDivisionGroups(QComboBox* items, int year, int department, const QString& defaultText)
{
    // Each item reads as "序号 - 名称", ordered by 序号.
    fillComboBox(items,
                 QStringLiteral("SELECT ID, (CAST(序号 AS TEXT) || ' - ' || 名称) Name FROM 学部小组  "
                                "WHERE 增选年度=%1 AND 学部ID=%2 ORDER BY 序号")
                     .arg(year)
                     .arg(department),
                 defaultText);
}

namespace {

// Posts the grid's dataset when it is being edited (a row being inserted is left alone).
class AutoSubmitFilter : public QObject {
public:
    explicit AutoSubmitFilter(widgets::DBGrid* grid) : QObject(grid), m_grid(grid) { }

    void submitIfEditing()
    {
        DataSet* ds = m_grid->dataSource() ? m_grid->dataSource()->dataSet() : nullptr;
        // Only the Edit state posts; a row being inserted stays unposted.
        if (ds && ds->state() == DataSetState::Edit)
            ds->submit();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter)
                submitIfEditing();
        }
        // Returns the base result, so the key still reaches the grid after the post.
        return QObject::eventFilter(watched, event);
    }

private:
    widgets::DBGrid* m_grid;
};

} // namespace

namespace {

// A key acts as a click on the page's button would: the editor with the focus hands over
// what was typed into it (a field editor writes its field, a list's cell editor its row)
// before the command runs, and gets the focus back after unless the command put it elsewhere
// (on a value it refused, say).
class FocusHandover {
public:
    explicit FocusHandover(QWidget* focus) : m_focus(focus)
    {
        // Finds the nearest enclosing item view, since a cell editor sits inside the view.
        for (QWidget* widget = focus; widget && !m_list; widget = widget->parentWidget())
            m_list = qobject_cast<QAbstractItemView*>(widget);
        if (focus)
            focus->clearFocus();
    }
    ~FocusHandover()
    {
        // If the command put the focus somewhere else, it is left there.
        if (QApplication::focusWidget())
            return;
        // QPointer nulls the editor if it was destroyed; the list then takes the focus.
        if (m_focus && m_focus->isVisible())
            m_focus->setFocus(Qt::OtherFocusReason);
        else if (m_list && m_list->isVisible())
            m_list->setFocus(Qt::OtherFocusReason);
    }

private:
    QPointer<QWidget> m_focus;
    QPointer<QAbstractItemView> m_list;
};

} // namespace

void BasePage::bindKey(PageKey key, widgets::Action* action, QWidget* area)
{
    m_keyBindings.push_back({key, action, area});
    // One shortcut serves every Save binding. WidgetWithChildrenShortcut lets it fire only while
    // the focus is inside the page.
    if (key == PageKey::Save && !m_saveShortcut) {
        m_saveShortcut = new QShortcut(QKeySequence::Save, this);
        m_saveShortcut->setContext(Qt::WidgetWithChildrenShortcut);
        m_saveShortcut->setAutoRepeat(false);
        connect(m_saveShortcut, &QShortcut::activated, this, [this] { runKey(PageKey::Save); });
    }
}

void BasePage::keyPressEvent(QKeyEvent* event)
{
    // The keypad flag is masked so keypad Enter counts; any other modifier passes the key to the
    // base class.
    if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        const int key = event->key();
        // Short-circuits: Enter tries Open first and tries Submit only when no Open action ran.
        const bool ran = (key == Qt::Key_Escape && runKey(PageKey::Cancel))
            || (key == Qt::Key_Delete && runKey(PageKey::Delete))
            || ((key == Qt::Key_Return || key == Qt::Key_Enter) && (runKey(PageKey::Open) || runKey(PageKey::Submit)));
        if (ran) {
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

bool BasePage::runKey(PageKey key)
{
    QWidget* focus = QApplication::focusWidget();
    // Deleting and opening act on the row of the list that has the focus.
    const bool onRow = key == PageKey::Delete || key == PageKey::Open;
    // The page itself holding the focus also counts for row keys.
    if (onRow && focus != this && !qobject_cast<QAbstractItemView*>(focus))
        return false;
    // Enter on a button presses it; in a list it opens the row.
    if (key == PageKey::Submit && (qobject_cast<QAbstractButton*>(focus) || qobject_cast<QAbstractItemView*>(focus)))
        return false;
    // The bindings of the area holding the focus come first, then the others in their order;
    // which area holds the focus is settled before the focus moves.
    std::vector<const KeyBinding*> focused, others;
    for (const KeyBinding& binding : m_keyBindings) {
        if (binding.key != key || !binding.action || (binding.area && !binding.area->isVisible()))
            continue;
        if (binding.area && focus && (binding.area == focus || binding.area->isAncestorOf(focus)))
            focused.push_back(&binding);
        else if (!onRow || !binding.area)
            others.push_back(&binding);
    }
    if (focused.empty() && others.empty())
        return false;
    std::optional<FocusHandover> handover;
    // Only these keys move the focus away; Delete and Open act on the row and keep the list
    // focused.
    if (key == PageKey::Save || key == PageKey::Cancel || key == PageKey::Submit)
        handover.emplace(focus);
    // The handover's destructor runs on return, after the action, and restores the focus.
    for (const auto* candidates : {&focused, &others})
        for (const KeyBinding* binding : *candidates) {
            widgets::Action* action = binding->action;
            if (!action)
                continue;
            // Re-evaluated after the handover, so enablement reflects the value just committed.
            action->reevaluate();
            if (!action->isEnabled())
                continue;
            // The first enabled binding decides; a disabled one lets the next candidate try.
            if (key == PageKey::Cancel)
                return cancelAskingFirst(*action, binding->area);
            return action->execute();
        }
    return false;
}

widgets::Action* BasePage::saveActionOf(const QWidget* area) const
{
    // A null area matches only bindings made without an area.
    for (const KeyBinding& binding : m_keyBindings)
        if (binding.key == PageKey::Save && binding.action && binding.area == area)
            return binding.action;
    return nullptr;
}

bool BasePage::cancelAskingFirst(widgets::Action& cancel, const QWidget* area)
{
    // Esc is also pressed to close a drop-down or out of habit: work it would throw away is
    // thrown away only on the user's word.
    widgets::Action* save = saveActionOf(area);
    if (save)
        save->reevaluate();
    // Without an enabled 保存 or without unsaved work, Esc cancels at once.
    if (!save || !save->isEnabled() || !hasUnsavedChanges())
        return cancel.execute();
    // Guarded because the question runs while the actions may be destroyed.
    QPointer<widgets::Action> guardedSave(save);
    QPointer<widgets::Action> guardedCancel(&cancel);
    widgets::settleUnsavedWork(
        QStringLiteral("所做的修改尚未保存，是否保存？"),
        [this, guardedSave] {
            if (!guardedSave || !guardedSave->execute())
                return false;
            guardedSave->reevaluate();
            // Saving settles the work only once 保存 is disabled or the page reports no unsaved
            // changes.
            return !guardedSave->isEnabled() || !hasUnsavedChanges();
        },
        [guardedCancel] {
            if (guardedCancel)
                guardedCancel->execute();
        });
    // The key counts as used whatever the answer.
    return true;
}

void BasePage::submitGridRowOnLeave(widgets::DBGrid* grid)
{
    // The filter is parented to the grid and is freed with it.
    auto* filter = new AutoSubmitFilter(grid);
    grid->installEventFilter(filter);
    // Entering another row posts the row that was left.
    QObject::connect(grid, &widgets::DBGrid::currentRowEntered, filter, [filter] { filter->submitIfEditing(); });
}

} // namespace qvr
