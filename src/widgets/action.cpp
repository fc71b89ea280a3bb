#include "action.h"

#include "images.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"

#include <QAbstractEventDispatcher>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <set>
#include <utility>

namespace qvr::widgets {

namespace {

std::set<Action*>& liveActions()
{
    static std::set<Action*> actions;
    return actions;
}

// The widget an action belongs to: its nearest widget ancestor, if any.
QWidget* owningWidget(const Action* action)
{
    for (QObject* parent = action->parent(); parent; parent = parent->parent())
        if (parent->isWidgetType())
            return static_cast<QWidget*>(parent);
    return nullptr;
}

// Runs an action's rule again once the widget it belongs to is shown: a page out of sight
// (covered, or in another tab) is brought up to date when it is shown again, so that
// passes stay as short as the page in view.
class ShowWatcher : public QObject {
public:
    ShowWatcher(Action* action, QWidget* owner) : QObject(action), m_action(action), m_owner(owner)
    {
        setObjectName(name());
        owner->installEventFilter(this);
    }
    static void markStale(Action* action, QWidget* owner)
    {
        auto* watcher = static_cast<ShowWatcher*>(action->findChild<QObject*>(name(), Qt::FindDirectChildrenOnly));
        if (!watcher)
            watcher = new ShowWatcher(action, owner);
        watcher->m_stale = true;
    }
    static QString name() { return QStringLiteral("qvr_showWatcher"); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_owner && event->type() == QEvent::Show && m_stale) {
            m_stale = false;
            m_action->reevaluateSoon();
        }
        return false;
    }

private:
    Action* m_action;
    QPointer<QWidget> m_owner;
    bool m_stale = false;
};

// Runs the rule now when the action's widget is in view; otherwise once it is shown.
void reevaluateInView(Action* action)
{
    if (QWidget* owner = owningWidget(action); owner && !owner->isVisible()) {
        ShowWatcher::markStale(action, owner);
        return;
    }
    runGuarded([action] { action->reevaluate(); });
}

// Actions whose watched signals came since the event loop last waited.
std::set<Action*>& pendingActions()
{
    static std::set<Action*> actions;
    return actions;
}

// Runs the rules of the pending actions once the event loop is about to wait: many signals
// in one go cost one run, and only the actions they concern run.
void runPendingWhenIdle()
{
    static bool installed = false;
    if (installed)
        return;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher)
        return;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [] {
        if (pendingActions().empty())
            return;
        const std::set<Action*> actions = std::exchange(pendingActions(), {});
        for (Action* action : actions)
            if (liveActions().count(action))
                reevaluateInView(action);
    });
    installed = true;
}

} // namespace

Action::Action(const QString& caption, int imageIndex, QObject* parent)
    : QAction(caption, parent), m_imageIndex(imageIndex)
{
    if (imageIndex >= 0)
        setIcon(smallImage(imageIndex));
    liveActions().insert(this);
    runPendingWhenIdle();
}

Action::~Action()
{
    liveActions().erase(this);
    pendingActions().erase(this);
}

void Action::enabledWhen(std::function<bool()> rule)
{
    m_rule = std::move(rule);
    reevaluateSoon();
}

void Action::watchData(const data::DataSet* dataSet)
{
    watch(dataSet, &data::DataSet::stateChanged);
    watch(dataSet, &data::DataSet::rowsChanged);
    watch(dataSet, &data::DataSet::currentRowChanged);
    watch(dataSet, &data::DataSet::fieldChanged);
}

void Action::watchData(const data::DataSource* source)
{
    watch(source, &data::DataSource::dataSetChanged);
    watch(source, &data::DataSource::stateChanged);
    watch(source, &data::DataSource::rowsChanged);
    watch(source, &data::DataSource::currentRowChanged);
    watch(source, &data::DataSource::fieldChanged);
}

void Action::reevaluate()
{
    m_reevaluationPending = false;
    pendingActions().erase(this);
    if (m_rule)
        setEnabled(m_rule());
}

void Action::reevaluateSoon()
{
    if (!m_rule)
        return;
    m_reevaluationPending = true;
    pendingActions().insert(this);
    runPendingWhenIdle();
}

bool Action::execute()
{
    runGuarded([this] { reevaluate(); });
    if (!isEnabled())
        return false;
    m_failed = false;
    trigger();
    reevaluateAllActions();
    return !m_failed;
}

void reevaluateAllActions()
{
    // Copy: a rule may create or destroy actions.
    const std::set<Action*> actions = liveActions();
    for (Action* action : actions) {
        if (liveActions().count(action))
            reevaluateInView(action);
    }
}

void reevaluateActionsOf(QObject* owner)
{
    for (Action* action : owner->findChildren<Action*>())
        action->reevaluateSoon();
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
