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

// An identity number as it is stored and compared: without surrounding blanks, letters in
// capitals (a final "x" of a resident identity card is the same as "X").
inline QString normalizedIdNumber(const QString& number)
{
    return number.trimmed().toUpper();
}

// The SQL expression of a stored 证件号码 that compares with normalizedIdNumber() values,
// also for rows stored before numbers were normalised.
inline const QString kIdNumberKey = QStringLiteral("upper(trim(证件号码))");

} // namespace qvr::data
