#pragma once

#include <QDate>
#include <QString>
#include <vector>

namespace qvr::data {

// The document type whose numbers follow GB 11643, as 证件类型 stores it.
inline const QString kResidentIdCard = QStringLiteral("居民身份证");

// What a look at a resident identity number can find.
enum class IdNumberCheck {
    Length, // neither 18 characters nor the 15 of the older form
    Characters, // not digits (with X as the 18th)
    CheckCharacter, // the 18th character does not match the other 17
    Province, // the first two digits name no province
    BirthDate, // the embedded birth date is no real date
    BirthDateMatch, // the embedded birth date differs from 出生日期
    SexMatch, // the sex digit differs from 性别
    OlderForm, // a 15-digit number of the older form
};

enum class FindingSeverity {
    Error, // the number is wrong, or disagrees with the dossier
    Hint, // worth a look
};

struct IdNumberFinding {
    IdNumberCheck check;
    FindingSeverity severity;
    QString message; // what is wrong and what is expected, in Chinese
};

// The check character of GB 11643 for the first 17 digits ('0'..'9' or 'X'); a null QChar
// when `first17` is not 17 digits.
QChar idNumberCheckCharacter(const QString& first17);

// The birth date a resident identity number carries (18 digits, or 15 of the older form);
// invalid when it carries none or no real one.
QDate birthDateInIdNumber(const QString& number);

// Everything that is wrong with a resident identity number, alone and against the birth
// date and sex of the dossier (an invalid date or an empty sex is not compared). The number
// is taken as stored: surrounding blanks and a small x do not count. Empty when all is well.
std::vector<IdNumberFinding> checkResidentIdNumber(const QString& number, const QDate& birthDate = QDate(),
                                                   const QString& sex = QString());

// The messages of the findings, one a line.
QString findingMessages(const std::vector<IdNumberFinding>& findings);

} // namespace qvr::data
