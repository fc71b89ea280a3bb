#include "message_box.h"

#include "data/engine/engine_error.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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
        box.exec();
        return box.clickedButton() == static_cast<QAbstractButton*>(yes) ? MessageResult::Yes : MessageResult::No;
    }
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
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
        showMessage(e.message(), MessageIcon::Error);
    } catch (const data::DataError& e) {
        showMessage(e.message(), MessageIcon::Error);
    } catch (const std::exception& e) {
        showMessage(QString::fromUtf8(e.what()), MessageIcon::Error);
    }
    return false;
}

} // namespace qvr::widgets
