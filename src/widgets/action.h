#pragma once

#include <QAction>
#include <QPushButton>
#include <functional>

namespace qvr::widgets {

// A user command with an execute handler and an update handler. Update handlers of every
// action run whenever the event loop is about to wait, and set the enabled state.
class Action : public QAction {
    Q_OBJECT
public:
    Action(const QString& caption, int imageIndex, QObject* parent);
    ~Action() override;

    std::function<void()> onExecute;
    std::function<void(Action&)> onUpdate;
    int imageIndex() const { return m_imageIndex; }

    // Runs the update handler, then the execute handler when the action is enabled.
    // Errors end the command and are shown in the error box. Returns whether it ran.
    bool execute();
    void update();

private:
    int m_imageIndex;
};

// Runs the update handler of every action whose page is in view (or that belongs to no
// widget); called when the event loop goes idle.
void updateAllActions();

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
