#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

namespace qvr {

// Whether a message opens with a Chinese character or an opening mark of Chinese text: the
// engine's and the system's own texts are English, and a user is told in Chinese first.
inline bool readsAsChinese(const QString& text)
{
    if (text.isEmpty())
        return false;
    const char16_t first = text.front().unicode();
    return (first >= 0x4E00 && first <= 0x9FFF) || first == u'“' || first == u'《' || first == u'「' || first == u'【'
        || first == u'（';
}

// A failure the user is told about: the message says in Chinese what failed and what to do,
// with the engine's or the system's own text after it where there is one. Every error of the
// program's layers derives from it, so that one handler tells them all.
class Error : public std::exception {
public:
    explicit Error(const QString& message) : m_message(message), m_what(message.toUtf8()) { }
    // The Chinese message, then the system's text in brackets (when there is one).
    Error(const QString& message, const QString& systemText)
        : Error(systemText.isEmpty() ? message : message + QStringLiteral("（%1）").arg(systemText))
    {
    }

    const QString& message() const { return m_message; }
    // The whole of it on one line, as the batch tool prints it.
    virtual QString fullText() const { return m_message; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

} // namespace qvr
