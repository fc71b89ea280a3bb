#include "entry_check.h"

#include "core/identity_number.h"
#include "widgets/message_box.h"
#include "widgets/popup_editors.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTabWidget>
#include <memory>

namespace qvr {

using namespace qvr::widgets;

namespace {

// A drop-down being opened takes the focus from its text: that is no leaving.
bool openingPopup(const QLineEdit* edit)
{
    const auto* popupEditor = qobject_cast<const PopupEditorBase*>(edit->parentWidget());
    return popupEditor && popupEditor->popupVisible();
}

void checkWhenLeft(QLineEdit* edit, std::function<QString()> problem, std::function<bool(const QString&)> tell)
{
    auto told = std::make_shared<QString>();
    QObject::connect(edit, &QLineEdit::editingFinished, edit,
                     [edit, problem = std::move(problem), tell = std::move(tell), told] {
                         // A window that closes or loses the screen takes the focus too: the
                         // user has not left the editor, and a page being destroyed can no
                         // longer answer.
                         if (openingPopup(edit) || !edit->isActiveWindow())
                             return;
                         const QString message = problem();
                         if (message.isEmpty())
                             told->clear();
                         if (message.isEmpty() || message == *told)
                             return;
                         *told = message; // the box itself takes the focus away: that is no second leaving
                         if (tell(message))
                             return;
                         edit->setFocus(Qt::OtherFocusReason);
                         edit->selectAll();
                     });
}

} // namespace

void refuseWhenLeft(QLineEdit* edit, std::function<QString()> problem)
{
    checkWhenLeft(edit, std::move(problem), [](const QString& message) {
        showMessage(message, MessageIcon::Error);
        return false;
    });
}

void warnWhenLeft(QLineEdit* edit, std::function<QString()> problem, const QString& question)
{
    checkWhenLeft(edit, std::move(problem), [question](const QString& message) {
        return askYesNo(message + QStringLiteral("\n\n") + question, MessageIcon::Warning);
    });
}

void focusEditor(QWidget* editor)
{
    if (!editor)
        return;
    // Every tab sheet on the way up is brought to the front.
    for (QWidget* w = editor; w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(editor))
                    tabs->setCurrentIndex(i);
    editor->setFocus(Qt::OtherFocusReason);
    for (QWidget* w = editor->parentWidget(); w; w = w->parentWidget()) // a sheet that scrolls shows it
        if (auto* scroller = qobject_cast<QScrollArea*>(w))
            scroller->ensureWidgetVisible(editor);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->selectAll();
    else if (auto* popupEditor = qobject_cast<PopupEditorBase*>(editor))
        popupEditor->lineEdit()->selectAll();
}

QString idNumberWarning(const QString& idType, const QString& number, const QDate& birthDate, const QString& sex)
{
    if (idType.trimmed() != data::kResidentIdCard || number.trimmed().isEmpty())
        return {};
    const auto findings = data::checkResidentIdNumber(number, birthDate, sex);
    if (findings.empty())
        return {};
    return QStringLiteral("证件号码“%1”可能有误：\n").arg(number.trimmed()) + data::findingMessages(findings);
}

} // namespace qvr
