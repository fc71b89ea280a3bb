#pragma once

#include <QString>
#include <QUuid>

namespace qvr::data {

// The identity text of a candidate or a committee group: a fresh GUID in braces with
// capital hexadecimal digits, 38 characters.
inline QString newIdentityText()
{
    return QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
}

} // namespace qvr::data
