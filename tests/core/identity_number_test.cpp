/*
 * Tests the resident identity number checks. checkResidentIdNumber returns findings, each with a
 * check kind and a severity, and findingMessages joins them into the text the user sees. The table
 * test compares the kinds found, in their order, with the expected ones and looks only for a part
 * of the messages, so wording around that part may change freely. The second test covers the two
 * helpers that derive the check character and the birth date from the digits alone.
 */
#include "core/identity_number.h"

#include <gtest/gtest.h>

using namespace qvr::data;

namespace {

using Check = IdNumberCheck;

// A birthDate that is not valid and an empty sex mean there are no dossier facts, so the date and
// sex match checks have nothing to compare with.
struct NumberCase {
    const char* what;
    const char* number;
    QDate birthDate;
    const char* sex;
    // The check kinds expected, in the order the findings come back.
    std::vector<Check> found;
    // An empty part is contained in any text, so cases without findings pass the message check
    // whatever findingMessages returns.
    const char* message; // a part of the messages the user sees
};

// Reduces the findings to their kinds so the comparison looks at which checks failed and in what
// order, not at the messages.
std::vector<Check> checksOf(const std::vector<IdNumberFinding>& findings)
{
    std::vector<Check> checks;
    for (const IdNumberFinding& f : findings)
        checks.push_back(f.check);
    return checks;
}

} // namespace

TEST(IdentityNumberTest, FindsWhatIsWrongWithANumberAndSaysWhatIsExpected)
{
    const QDate born(1960, 1, 1);
    const NumberCase cases[] = {
        {"valid", "110101196001010011", born, "男", {}, ""},
        {"valid, check character 0", "110101196001010070", born, "男", {}, ""},
        {"sum gives 10: X, typed small with blanks", " 11010119600101002x ", born, "女", {}, ""},
        {"no dossier facts to compare", "110101196001010011", QDate(), "", {}, ""},
        {"wrong check character",
         "110101196001010012",
         born,
         "男",
         {Check::CheckCharacter},
         "校验位（第18位）应为“1”，现为“2”"},
        {"X where a digit belongs", "11010119600101001X", born, "男", {Check::CheckCharacter}, "应为“1”，现为“X”"},
        {"no real birth date",
         "110101196002300010",
         QDate(),
         "男",
         {Check::BirthDate},
         "第7至14位“19600230”不是有效的出生日期"},
        {"birth date in the future",
         "110101209901010012",
         QDate(),
         "",
         {Check::CheckCharacter, Check::BirthDate},
         "“20990101”"},
        {"other birth date",
         "110101196001010011",
         QDate(1960, 2, 1),
         "男",
         {Check::BirthDateMatch},
         "证件号码中的出生日期是1960年1月1日，与出生日期1960年2月1日不符"},
        {"odd digit, woman",
         "110101196001010011",
         born,
         "女",
         {Check::SexMatch},
         "第17位“1”是奇数，对应性别“男”，与性别“女”不符"},
        {"even digit, man", "11010119600101002X", born, "男", {Check::SexMatch}, "第17位“2”是偶数，对应性别“女”"},
        {"no province", "990101196001010015", born, "男", {Check::Province}, "前两位“99”"},
        {"17 characters", "11010119600101001", born, "男", {Check::Length}, "应为18位，现为17位"},
        {"letter inside", "1101011960O1010011", born, "男", {Check::Characters}, "前17位应为数字，第18位应为数字或X"},
        {"older form", "110101600101001", born, "男", {Check::OlderForm}, "15位的旧号码"},
        {"older form, other facts",
         "110101600101002",
         QDate(1960, 1, 2),
         "男",
         {Check::OlderForm, Check::BirthDateMatch, Check::SexMatch},
         "第15位“2”是偶数"},
        {"older form, no real date",
         "110101601301001",
         QDate(),
         "",
         {Check::OlderForm, Check::BirthDate},
         "第7至12位“601301”"},
    };
    for (const NumberCase& c : cases) {
        // Names the failing case in the test output, since one table covers every case.
        SCOPED_TRACE(c.what);
        const auto findings = checkResidentIdNumber(QString::fromUtf8(c.number), c.birthDate, QString::fromUtf8(c.sex));
        EXPECT_EQ(checksOf(findings), c.found);
        const QString messages = findingMessages(findings);
        // On failure the whole message text is printed, not only the part looked for.
        EXPECT_TRUE(messages.contains(QString::fromUtf8(c.message))) << messages.toStdString();
        // The older 15-character form is the only finding reported as a hint; every other kind is
        // an error.
        for (const IdNumberFinding& f : findings)
            EXPECT_EQ(f.severity, f.check == Check::OlderForm ? FindingSeverity::Hint : FindingSeverity::Error);
    }
}

TEST(IdentityNumberTest, CheckCharacterAndBirthDateComeFromTheDigits)
{
    const struct {
        const char* first17;
        QChar expected;
    } sums[] = {{"11010119600101001", u'1'}, {"11010119600101007", u'0'},   {"11010119600101002", u'X'},
                {"11010519491231002", u'X'}, {"1101011960010100", QChar()}, {"1101011960010100A", QChar()}};
    for (const auto& s : sums)
        EXPECT_EQ(idNumberCheckCharacter(QString::fromLatin1(s.first17)), s.expected) << s.first17;

    // The 18-character and the 15-character forms give the same date, so in the older form the
    // year digits "49" are read as 1949.
    EXPECT_EQ(birthDateInIdNumber(QStringLiteral("11010519491231002X")), QDate(1949, 12, 31));
    EXPECT_EQ(birthDateInIdNumber(QStringLiteral("110105491231002")), QDate(1949, 12, 31));
    // February 30 is no date, so the result is an invalid QDate rather than one moved to March.
    EXPECT_FALSE(birthDateInIdNumber(QStringLiteral("110101196002300010")).isValid());
    EXPECT_FALSE(birthDateInIdNumber(QStringLiteral("A100")).isValid());
}
