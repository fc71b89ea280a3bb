#include "action.h"

#include "images.h"

#include "data/engine/data_source.h"
#include "data/engine/dataset.h"

#include <QMetaObject>
#include <set>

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

} // namespace

Action::Action(const QString& caption, int imageIndex, QObject* parent)
    : QAction(caption, parent), m_imageIndex(imageIndex)
{
    if (imageIndex >= 0)
        setIcon(smallImage(imageIndex));
    liveActions().insert(this);
}

Action::~Action()
{
    liveActions().erase(this);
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
    if (m_rule)
        setEnabled(m_rule());
}

void Action::reevaluateSoon()
{
    if (m_reevaluationPending || !m_rule)
        return;
    m_reevaluationPending = true;
    QMetaObject::invokeMethod(
        this, [this] { runGuarded([this] { if (m_reevaluationPending) reevaluate(); }); }, Qt::QueuedConnection);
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
        if (!liveActions().count(action))
            continue;
        // A page out of sight (covered, or in another tab) is brought up to date when it
        // is shown again.
        if (const QWidget* owner = owningWidget(action); owner && !owner->isVisible())
            continue;
        runGuarded([action] { action->reevaluate(); });
    }
}

void reevaluateActionsOf(QObject* owner)
{
    for (Action* action : owner->findChildren<Action*>())
        runGuarded([action] { action->reevaluate(); });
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
