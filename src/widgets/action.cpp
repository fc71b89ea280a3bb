#include "action.h"

#include "images.h"
#include "message_box.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <set>

namespace qvr::widgets {

namespace {

std::set<Action*>& liveActions()
{
    static std::set<Action*> actions;
    return actions;
}

// Connects the idle update once an event dispatcher exists.
void installIdleUpdate()
{
    static bool installed = false;
    if (installed)
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] { updateAllActions(); });
    installed = true;
}

} // namespace

Action::Action(const QString& caption, int imageIndex, QObject* parent)
    : QAction(caption, parent), m_imageIndex(imageIndex)
{
    if (imageIndex >= 0)
        setIcon(smallImage(imageIndex));
    liveActions().insert(this);
    installIdleUpdate();
    connect(this, &QAction::triggered, this, [this] { execute(); });
}

Action::~Action()
{
    liveActions().erase(this);
}

void Action::update()
{
    if (onUpdate)
        onUpdate(*this);
}

bool Action::execute()
{
    update();
    if (!isEnabled() || !onExecute)
        return false;
    const bool ok = runGuarded(onExecute);
    updateAllActions();
    return ok;
}

// The widget an action belongs to: its nearest widget ancestor, if any.
static QWidget* owningWidget(const Action* action)
{
    for (QObject* parent = action->parent(); parent; parent = parent->parent())
        if (parent->isWidgetType())
            return static_cast<QWidget*>(parent);
    return nullptr;
}

void updateAllActions()
{
    // Copy: an update handler may create or destroy actions.
    const std::set<Action*> actions = liveActions();
    for (Action* action : actions) {
        if (!liveActions().count(action))
            continue;
        // A page out of sight (covered, or in another tab) is brought up to date when it
        // is shown again: idle passes stay as short as the page in view.
        if (const QWidget* owner = owningWidget(action); owner && !owner->isVisible())
            continue;
        runGuarded([action] { action->update(); });
    }
}

ActionButton::ActionButton(Action* action, QWidget* parent) : QPushButton(parent), m_action(action)
{
    sync();
    connect(action, &QAction::changed, this, &ActionButton::sync);
    connect(this, &QPushButton::clicked, action, [action] { action->execute(); });
}

void ActionButton::sync()
{
    setText(m_action->text());
    setIcon(m_action->icon());
    setEnabled(m_action->isEnabled());
}

} // namespace qvr::widgets
