#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace qvr::widgets {

enum class MessageIcon { Error, Warning, Question, Information };
// YesNoToAll: 是 / 否 / 全部替换 / 全部保留, a question asked for each of several items whose
// last two answers settle the rest (YesToAll, NoToAll).
enum class MessageButtons { Ok, YesNo, YesNoCancel, SaveDiscardCancel, YesNoToAll };
enum class MessageResult { Ok, Yes, No, Cancel, Save, Discard, YesToAll, NoToAll };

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

// A question with three answers whose buttons say what each does; answered Yes, No or
// Cancel (the window's close button is Cancel).
MessageResult askYesNoCancel(const QString& text, MessageIcon icon, const QString& yesCaption, const QString& noCaption,
                             const QString& cancelCaption);

// Unsaved work about to be left: asks 保存 / 不保存 / 取消. 保存 runs `save`, which says
// whether everything was written; 不保存 runs `discard`. True when the caller may go on:
// saved, or thrown away; false after 取消 or a save that failed (its error already shown).
bool settleUnsavedWork(const QString& question, const std::function<bool()>& save,
                       const std::function<void()>& discard);

// Tests answer message boxes through this hook instead of a modal window; an empty hook
// restores the real box. A hook that answers the 保存 / 不保存 / 取消 question Yes or No
// means 不保存 (go on) or 取消 (stay).
using MessageHook = std::function<MessageResult(const QString& text, MessageIcon icon, MessageButtons buttons)>;
void setMessageHook(MessageHook hook);
// The hook in place, so that a test can put its own in front of it.
MessageHook messageHook();

// Runs a user command; an error that nothing else caught ends the command and is shown in
// the error box, so that no error passes unseen. Returns false when it failed.
bool runGuarded(const std::function<void()>& command);

} // namespace qvr::widgets
