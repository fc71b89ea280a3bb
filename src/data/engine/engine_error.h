#pragma once

#include "core/error.h"

#include <QString>
#include <exception>

namespace qvr::data {

using qvr::readsAsChinese;

// An error reported by the database engine; carries the engine's own message and code.
class EngineError : public Error {
public:
    explicit EngineError(const QString& message, int code = 0) : Error(message), m_code(code) { }
    int code() const { return m_code; }

private:
    int m_code;
};

// An error of the dataset layer itself: a required field left empty, a value of the
// wrong kind, an operation in the wrong state.
class DataError : public Error {
public:
    explicit DataError(const QString& message) : Error(message) { }
};

// Ends the current operation silently: a hook throws it to veto a submit,
// insert or delete after it has told the user why.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "operation aborted"; }
};

} // namespace qvr::data
