#pragma once

#include "message_box.h"

#include <QAction>
#include <QPushButton>
#include <functional>

namespace qvr::data {
class DataSet;
class DataSource;
} // namespace qvr::data

namespace qvr::widgets {

// A user command: handlers connected to triggered, and a rule for the enabled state that
// runs again whenever something it depends on signals a change.
class Action : public QAction {
    Q_OBJECT
public:
    Action(const QString& caption, int imageIndex, QObject* parent);
    ~Action() override;

    int imageIndex() const { return m_imageIndex; }

    // Runs the handler whenever the action is triggered. Errors end the command and are
    // shown in the error box.
    template <class Handler> void whenTriggered(Handler handler)
    {
        connect(this, &QAction::triggered, this, [this, handler] {
            if (!runGuarded(handler))
                m_failed = true;
        });
    }

    // The rule of the enabled state; runs once the event loop gets to it (the page may still
    // be under construction), after every command and whenever a watched signal comes.
    void enabledWhen(std::function<bool()> rule);
    // Runs the rule again when the sender emits the signal: once the event loop gets to it,
    // once for any number of signals in between.
    template <class Sender, class Signal> void watch(const Sender* sender, Signal signal)
    {
        connect(sender, signal, this, &Action::reevaluateSoon);
    }
    // Watches what a rule over a dataset depends on: its state, rows, current row and values
    // (for a source, also which dataset it shows).
    void watchData(const data::DataSet* dataSet);
    void watchData(const data::DataSource* source);
    // Runs the rule now.
    void reevaluate();
    void reevaluateSoon();

    // Runs the rule, then triggers the action when it is enabled. Returns whether it ran
    // without error.
    bool execute();

private:
    int m_imageIndex;
    bool m_failed = false;
    bool m_reevaluationPending = false;
    std::function<bool()> m_rule;
};

// Runs the rule of every action whose page is in view (or that belongs to no widget). A
// command may change what any action of the window depends on: run after each command.
void reevaluateAllActions();
// Runs the rules of the actions that belong to the widget (a page being shown).
void reevaluateActionsOf(QObject* owner);

// A push button showing an action: caption, small image and enabled state follow it.
class ActionButton : public QPushButton {
    Q_OBJECT
public:
    explicit ActionButton(Action* action, QWidget* parent = nullptr);
    Action* action() const { return m_action; }

private:
    void sync();
    Action* m_action;
};

} // namespace qvr::widgets
