/*
 * Checks resident identity numbers by GB 11643: check character, province code, embedded birth
 * date and sex digit, against the dossier's birth date and sex. checkResidentIdNumber first
 * normalises the number. It stops at the first structural fault (length, then characters) and
 * otherwise gathers every independent finding. idNumberCheckCharacter and birthDateInIdNumber
 * serve it and can also be called alone.
 */
#include "identity_number.h"

#include "identity_text.h"

#include <QStringList>
#include <algorithm>
#include <array>

namespace qvr::data {

namespace {

// The weighted sum of the 17 digits, taken mod 11, indexes kCheckCharacters; a remainder of 2
// gives 'X'.
constexpr std::array<int, 17> kWeights{7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
const QString kCheckCharacters = QStringLiteral("10X98765432");

// Province-level codes of GB/T 2260 that identity numbers begin with (81, 82 and 83 are the
// residence permits of Hong Kong, Macao and Taiwan residents).
constexpr std::array<int, 35> kProvinceCodes{11, 12, 13, 14, 15, 21, 22, 23, 31, 32, 33, 34, 35, 36, 37, 41, 42, 43,
                                             44, 45, 46, 50, 51, 52, 53, 54, 61, 62, 63, 64, 65, 71, 81, 82, 83};

bool allDigits(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("yyyy年M月d日"));
}

// Where the date sits in the number, for the message.
QString datePlace(bool olderForm)
{
    return olderForm ? QStringLiteral("第7至12位") : QStringLiteral("第7至14位");
}

} // namespace

QChar idNumberCheckCharacter(const QString& first17)
{
    if (first17.size() != 17 || !allDigits(first17))
        return {};
    int sum = 0;
    // For "11010519491231002" the sum is 167; 167 % 11 = 2, so the check character is 'X'.
    for (int i = 0; i < 17; ++i)
        sum += first17[i].digitValue() * kWeights[size_t(i)];
    return kCheckCharacters[sum % 11];
}

QDate birthDateInIdNumber(const QString& number)
{
    const QString n = normalizedIdNumber(number);
    QDate date;
    // An 18-character number has yyyyMMdd at indices 6 to 13. A 15-digit number has yyMMdd there,
    // prefixed with "19", so "800101" becomes 1980-01-01.
    if (n.size() == 18 && allDigits(QStringView(n).left(14)))
        date = QDate::fromString(n.mid(6, 8), QStringLiteral("yyyyMMdd"));
    else if (n.size() == 15 && allDigits(n))
        date = QDate::fromString(QStringLiteral("19") + n.mid(6, 6), QStringLiteral("yyyyMMdd"));
    // A birth date is in the past, and no living person was born before 1900.
    if (!date.isValid() || date.year() < 1900 || date > QDate::currentDate())
        return {};
    return date;
}

std::vector<IdNumberFinding> checkResidentIdNumber(const QString& number, const QDate& birthDate, const QString& sex)
{
    std::vector<IdNumberFinding> findings;
    const auto find
        = [&findings](IdNumberCheck check, const QString& message, FindingSeverity severity = FindingSeverity::Error) {
              findings.push_back({check, severity, message});
          };
    const QString n = normalizedIdNumber(number);
    const bool olderForm = n.size() == 15;
    // The length is counted after blanks are trimmed, so a number stored with surrounding spaces
    // is not a Length finding.
    if (n.size() != 18 && !olderForm) {
        find(IdNumberCheck::Length, QStringLiteral("证件号码应为18位，现为%1位。").arg(n.size()));
        return findings;
    }
    // The ternary chooses the whole test: all 15 digits in the older form; otherwise 17 digits
    // plus a digit or capital X.
    if (olderForm ? !allDigits(n) : !allDigits(QStringView(n).left(17)) || !(n[17].isDigit() || n[17] == u'X')) {
        find(IdNumberCheck::Characters,
             olderForm ? QStringLiteral("证件号码“%1”应全为数字。").arg(n)
                       : QStringLiteral("证件号码“%1”的前17位应为数字，第18位应为数字或X。").arg(n));
        // Returning here matters because the later steps parse digits at fixed indices, which
        // would be meaningless on a malformed number.
        return findings;
    }
    if (olderForm) {
        // The older form has no check character, so it only gets a hint.
        find(IdNumberCheck::OlderForm, QStringLiteral("证件号码为15位的旧号码，请核对是否应填写18位的新号码。"),
             FindingSeverity::Hint);
    } else if (const QChar expected = idNumberCheckCharacter(n.left(17)); n[17] != expected) {
        find(IdNumberCheck::CheckCharacter,
             QStringLiteral("证件号码的校验位（第18位）应为“%1”，现为“%2”，号码中有输错的数字。")
                 .arg(expected)
                 .arg(n[17]));
    }
    // binary_search needs kProvinceCodes in ascending order, as it is listed. The first two
    // characters are digits by now.
    if (!std::binary_search(kProvinceCodes.begin(), kProvinceCodes.end(), n.left(2).toInt()))
        find(IdNumberCheck::Province,
             QStringLiteral("证件号码的前两位“%1”不是省、自治区、直辖市的代码。").arg(n.left(2)));

    const QDate embedded = birthDateInIdNumber(n);
    // An invalid embedded date is reported by itself, and the comparison with the dossier is made
    // only when both dates are valid.
    if (!embedded.isValid()) {
        find(IdNumberCheck::BirthDate,
             QStringLiteral("证件号码%1“%2”不是有效的出生日期。")
                 .arg(datePlace(olderForm), n.mid(6, olderForm ? 6 : 8)));
    } else if (birthDate.isValid() && embedded != birthDate) {
        find(IdNumberCheck::BirthDateMatch,
             QStringLiteral("证件号码中的出生日期是%1，与出生日期%2不符。")
                 .arg(dateText(embedded), dateText(birthDate)));
    }

    // The sex digit is index 16, or 14 in the older form. An odd digit such as '3' means 男, an
    // even one 女. Any other given text, for example "M", differs and is reported.
    const QChar sexDigit = n[olderForm ? 14 : 16];
    const QString numberSex = sexDigit.digitValue() % 2 == 1 ? QStringLiteral("男") : QStringLiteral("女");
    if (const QString given = sex.trimmed(); !given.isEmpty() && given != numberSex)
        find(IdNumberCheck::SexMatch,
             QStringLiteral("证件号码第%1位“%2”是%3数，对应性别“%4”，与性别“%5”不符。")
                 .arg(olderForm ? 15 : 17)
                 .arg(sexDigit)
                 .arg(numberSex == QStringLiteral("男") ? QStringLiteral("奇") : QStringLiteral("偶"), numberSex,
                      given));
    return findings;
}

QString findingMessages(const std::vector<IdNumberFinding>& findings)
{
    QStringList lines;
    for (const IdNumberFinding& f : findings)
        lines << f.message;
    // No findings give an empty string.
    return lines.join(QLatin1Char('\n'));
}

} // namespace qvr::data
