#pragma once

#include <QDate>
#include <QString>
#include <functional>

class QLineEdit;
class QWidget;

namespace qvr {

// Checks what a user typed as they leave an editor, so that a wrong value is caught where
// it was typed. `problem` returns the message of a wrong value, or an empty text.
//
// A refusal shows the message as an error and puts the focus back, the text selected. A
// warning asks the message with a question: 是 keeps the value, 否 puts the focus back.
// The same message is told once: leaving again without a change lets the user go (saving
// still refuses what is wrong), so nobody is held in a field.
void refuseWhenLeft(QLineEdit* edit, std::function<QString()> problem);
void warnWhenLeft(QLineEdit* edit, std::function<QString()> problem, const QString& question);

// Makes an editor visible on its tab sheet and gives it the focus (after a refusal that
// names it, the user finds it at once).
void focusEditor(QWidget* editor);

// What is wrong with a resident identity number against the birth date and sex beside it,
// as a warning to ask; empty for other document types and for a number that looks right.
QString idNumberWarning(const QString& idType, const QString& number, const QDate& birthDate, const QString& sex);
// The question after that warning.
inline const char* kKeepIdNumberQuestion = "是否仍保留这个号码？";
// The question after the warning of a value of an unusual shape (an e-mail address, a
// postcode, a year-month), which is saved as typed when kept.
inline const char* kKeepValueQuestion = "是否仍保留这样填写？";

} // namespace qvr
