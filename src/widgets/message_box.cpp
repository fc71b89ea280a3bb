/*
 * Shows the program's message boxes and questions with Chinese buttons and turns the clicked
 * button into a MessageResult. When a message hook is installed, the text, icon and buttons go to
 * the hook instead. The caption of the box being shown is kept in shared state for the hook to
 * read and is put back on return. runGuarded runs a command and shows caught data or standard
 * exceptions in an error box. settleUnsavedWork builds the save, discard or cancel question on top
 * of both.
 */
#include "message_box.h"

#include "data/engine/engine_error.h"
#include "shared_look.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>
#include <utility>
#include <vector>

namespace qvr::widgets {

namespace {
// Empty until setMessageHook installs one.
MessageHook& hook()
{
    static MessageHook instance;
    return instance;
}

// Caption of the message now being shown, as messageCaption returns it; empty text before any box.
QString& currentCaption()
{
    static QString caption;
    return caption;
}

// Qt sizes a message box for its title in a font of its own guess, narrower than many
// window managers draw it: the title would end in "…". The box is made as wide as the
// title in the program's font, with room for the window's icon and buttons beside it.
void keepTitleWhole(QMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // When the layout is not a grid, the box keeps Qt's width.
    if (!grid)
        return;
    const QFontMetrics metrics(box.font());
    // Width allowed for the window's icon and title bar buttons.
    constexpr int kTitleBarControls = 120;
    // A title 300 pixels wide asks for 420, capped at nine tenths of the screen's free width. A
    // fixed spacer in a new bottom row spanning all columns holds the box at least that wide.
    int width = metrics.horizontalAdvance(box.windowTitle()) + kTitleBarControls;
    if (const QScreen* screen = box.screen())
        width = qMin(width, screen->availableGeometry().width() * 9 / 10);
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Fixed, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

// An error that reached no handler of its own may carry only a component's English text:
// the user is told first, in Chinese, that the command did not complete.
QString unforeseenErrorMessage(const QString& text)
{
    // Text that readsAsChinese accepts is shown as it is; other text is shown under a Chinese
    // note.
    if (data::readsAsChinese(text))
        return text;
    return QStringLiteral("操作没有完成，请重试；如果仍然出错，请把下面的信息告诉系统管理员。\n%1").arg(text);
}
} // namespace

QString applicationTitle()
{
    return QStringLiteral("Qelmar院士候选人提名系统");
}

void setMessageHook(MessageHook newHook)
{
    hook() = std::move(newHook);
}

MessageHook messageHook()
{
    return hook();
}

QString messageCaption()
{
    return currentCaption();
}

MessageResult showMessage(const QString& text, MessageIcon icon, MessageButtons buttons)
{
    return showMessage(applicationTitle(), text, icon, buttons);
}

namespace {

// The captions of the buttons of a three-answer question, Yes (or 保存) first.
struct ThreeCaptions {
    QString first, second, third;
};

MessageResult showBox(const QString& caption, const QString& text, MessageIcon icon, MessageButtons buttons,
                      const ThreeCaptions& three)
{
    // Puts back the caller's caption on every return, so a box shown from inside a hook leaves the
    // outer caption in place afterwards.
    struct CaptionScope {
        QString previous = currentCaption();
        ~CaptionScope() { currentCaption() = previous; }
    } scope;
    currentCaption() = caption;
    if (hook()) {
        // A hook answers a save question in yes/no terms: Yes maps to Discard and No to Cancel,
        // and any other answer passes through unchanged.
        const MessageResult answer = hook()(text, icon, buttons);
        if (buttons == MessageButtons::SaveDiscardCancel
            && (answer == MessageResult::Yes || answer == MessageResult::No))
            return answer == MessageResult::Yes ? MessageResult::Discard : MessageResult::Cancel;
        return answer;
    }
    QMessageBox box(QApplication::activeWindow());
    box.setFont(programFont());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MessageIcon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case MessageIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MessageIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MessageIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    if (buttons == MessageButtons::YesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        keepTitleWhole(box);
        box.exec();
        // Closing the window leaves no Yes click, which reads as No.
        return box.clickedButton() == static_cast<QAbstractButton*>(yes) ? MessageResult::Yes : MessageResult::No;
    }
    if (buttons == MessageButtons::YesNoCancel || buttons == MessageButtons::SaveDiscardCancel) {
        const bool saving = buttons == MessageButtons::SaveDiscardCancel;
        QPushButton* first = box.addButton(three.first, saving ? QMessageBox::AcceptRole : QMessageBox::YesRole);
        QPushButton* second = box.addButton(three.second, saving ? QMessageBox::DestructiveRole : QMessageBox::NoRole);
        QPushButton* third = box.addButton(three.third, QMessageBox::RejectRole);
        // Enter picks the first button; Escape or closing the window picks the third, which reads
        // as Cancel.
        box.setDefaultButton(first);
        box.setEscapeButton(third);
        keepTitleWhole(box);
        box.exec();
        const QAbstractButton* clicked = box.clickedButton();
        if (clicked == static_cast<QAbstractButton*>(first))
            return saving ? MessageResult::Save : MessageResult::Yes;
        if (clicked == static_cast<QAbstractButton*>(second))
            return saving ? MessageResult::Discard : MessageResult::No;
        return MessageResult::Cancel;
    }
    if (buttons == MessageButtons::YesNoToAll) {
        // Yes and No take their own roles; the two to-all answers are action buttons.
        const std::pair<const char*, MessageResult> answers[] = {{"是(&Y)", MessageResult::Yes},
                                                                 {"否(&N)", MessageResult::No},
                                                                 {"全部替换(&A)", MessageResult::YesToAll},
                                                                 {"全部保留(&K)", MessageResult::NoToAll}};
        std::vector<std::pair<QAbstractButton*, MessageResult>> shown;
        for (const auto& [text, result] : answers)
            shown.emplace_back(box.addButton(QString::fromUtf8(text),
                                             result == MessageResult::Yes      ? QMessageBox::YesRole
                                                 : result == MessageResult::No ? QMessageBox::NoRole
                                                                               : QMessageBox::ActionRole),
                               result);
        // Closing the window answers this one item No.
        box.setEscapeButton(shown[1].first);
        keepTitleWhole(box);
        box.exec();
        // A click matching none of the four falls back to No.
        for (const auto& [button, result] : shown)
            if (box.clickedButton() == button)
                return result;
        return MessageResult::No;
    }
    // Every other button kind shows a single OK button and answers Ok.
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    keepTitleWhole(box);
    box.exec();
    return MessageResult::Ok;
}

} // namespace

MessageResult showMessage(const QString& caption, const QString& text, MessageIcon icon, MessageButtons buttons)
{
    // Save questions get save, don't-save and cancel captions. Every other kind gets yes, no and
    // cancel captions, which only YesNoCancel uses.
    return showBox(caption, text, icon, buttons,
                   buttons == MessageButtons::SaveDiscardCancel
                       ? ThreeCaptions{QStringLiteral("保存(&S)"), QStringLiteral("不保存(&N)"), QStringLiteral("取消")}
                       : ThreeCaptions{QStringLiteral("是(&Y)"), QStringLiteral("否(&N)"), QStringLiteral("取消")});
}

MessageResult askYesNoCancel(const QString& text, MessageIcon icon, const QString& yesCaption, const QString& noCaption,
                             const QString& cancelCaption)
{
    // Lets the caller name the three answers of a yes/no/cancel question shown under the program's
    // title.
    return showBox(applicationTitle(), text, icon, MessageButtons::YesNoCancel,
                   ThreeCaptions{yesCaption, noCaption, cancelCaption});
}

bool settleUnsavedWork(const QString& question, const std::function<bool()>& save, const std::function<void()>& discard)
{
    // Asked under the program's title with a warning icon.
    switch (showMessage(question, MessageIcon::Warning, MessageButtons::SaveDiscardCancel)) {
    case MessageResult::Save: {
        bool saved = false;
        // True only when save ran without a caught exception and returned true; an error or a
        // false return both give false.
        return runGuarded([&] { saved = save(); }) && saved;
    }
    case MessageResult::Discard:
        // True once discard ran without a caught exception.
        return runGuarded(discard);
    default:
        // Cancel, or any other answer a hook gives, returns false.
        return false;
    }
}

bool runGuarded(const std::function<void()>& command)
{
    try {
        command();
        return true;
    } catch (const data::Abort&) {
        return false;
    } catch (const data::EngineError& e) {
        showMessage(unforeseenErrorMessage(e.message()), MessageIcon::Error);
    } catch (const data::DataError& e) {
        showMessage(unforeseenErrorMessage(e.message()), MessageIcon::Error);
    } catch (const std::exception& e) {
        // Exceptions of any other kind are not caught here and reach the caller.
        showMessage(unforeseenErrorMessage(QString::fromUtf8(e.what())), MessageIcon::Error);
    }
    return false;
}

} // namespace qvr::widgets
