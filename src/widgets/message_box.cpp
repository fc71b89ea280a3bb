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

namespace qvr::widgets {

namespace {
MessageHook& hook()
{
    static MessageHook instance;
    return instance;
}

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
    if (!grid)
        return;
    const QFontMetrics metrics(box.font());
    constexpr int kTitleBarControls = 120;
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

QString messageCaption()
{
    return currentCaption();
}

MessageResult showMessage(const QString& text, MessageIcon icon, MessageButtons buttons)
{
    return showMessage(applicationTitle(), text, icon, buttons);
}

MessageResult showMessage(const QString& caption, const QString& text, MessageIcon icon, MessageButtons buttons)
{
    struct CaptionScope {
        QString previous = currentCaption();
        ~CaptionScope() { currentCaption() = previous; }
    } scope;
    currentCaption() = caption;
    if (hook())
        return hook()(text, icon, buttons);
    QMessageBox box(QApplication::activeWindow());
    box.setFont(programFont());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    }
    if (buttons == MessageButtons::YesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("是(&Y)"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("否(&N)"), QMessageBox::NoRole);
        keepTitleWhole(box);
        box.exec();
        return box.clickedButton() == static_cast<QAbstractButton*>(yes) ? MessageResult::Yes : MessageResult::No;
    }
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    keepTitleWhole(box);
    box.exec();
    return MessageResult::Ok;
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
        showMessage(unforeseenErrorMessage(QString::fromUtf8(e.what())), MessageIcon::Error);
    }
    return false;
}

} // namespace qvr::widgets
