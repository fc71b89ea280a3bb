#pragma once

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>
#include <QWidget>

namespace qvr::testing {

// Types text as a user does: Latin letters, digits and blanks as key presses, Chinese
// characters as the input method commits them (QTest's key clicks know only ASCII).
inline void typeText(QWidget* widget, const QString& text)
{
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80) {
            QTest::keyClick(widget, char(ch.unicode()));
            continue;
        }
        QInputMethodEvent commit;
        commit.setCommitString(QString(ch));
        QApplication::sendEvent(widget, &commit);
    }
}

} // namespace qvr::testing
