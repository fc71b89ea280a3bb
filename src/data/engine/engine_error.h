#pragma once

#include <QString>
#include <stdexcept>

namespace qvr::data {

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

// An error reported by the database engine; carries the engine's own message and code.
class EngineError : public std::runtime_error {
public:
    explicit EngineError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code) {}
    const QString& message() const { return m_message; }
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

// An error of the dataset layer itself: a required field left empty, a value of the
// wrong kind, an operation in the wrong state.
class DataError : public std::runtime_error {
public:
    explicit DataError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Ends the current operation silently: a hook throws it to veto a submit,
// insert or delete after it has told the user why.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation aborted"; }
};

} // namespace qvr::data
