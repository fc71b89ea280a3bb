#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qvr::widgets {

enum class MessageIcon { Error, Warning, Question, Information };
enum class MessageButtons { Ok, YesNo };
enum class MessageResult { Ok, Yes, No };

// The application's title, the caption of every message box.
QString applicationTitle();

// The one message box of the program: captioned with the application title.
MessageResult showMessage(const QString& text, MessageIcon icon, MessageButtons buttons = MessageButtons::Ok);
inline bool askYesNo(const QString& text, MessageIcon icon = MessageIcon::Question)
{
    return showMessage(text, icon, MessageButtons::YesNo) == MessageResult::Yes;
}

// The same box with a caption of its own (the documents name their failures in it).
MessageResult showMessage(const QString& caption, const QString& text, MessageIcon icon,
                          MessageButtons buttons = MessageButtons::Ok);
// The caption of the box being shown; what a hook reads to check it.
QString messageCaption();

// Tests answer message boxes through this hook instead of a modal window; an empty hook
// restores the real box.
using MessageHook = std::function<MessageResult(const QString& text, MessageIcon icon, MessageButtons buttons)>;
void setMessageHook(MessageHook hook);

// Runs a user command; an error that nothing else caught ends the command and is shown in
// the error box, so that no error passes unseen. Returns false when it failed.
bool runGuarded(const std::function<void()>& command);

} // namespace qvr::widgets
