/*
 * Tests the field value checks. Each *Problem function takes the field's label and its value and
 * returns the message the user sees, or an empty string when the value is acceptable.
 * expectMessages runs one check over a table of values and compares whole messages, so any change
 * of wording shows up here. In every table here an empty value passes, as does an invalid birth
 * date.
 */
#include "core/value_checks.h"

#include <gtest/gtest.h>

using namespace qvr::data;

namespace {

// A check of one value: the message expected, or "" when the value is fine.
struct ValueCase {
    const char* value;
    const char* message;
};

// The value is streamed with each comparison so a failure names the row that caused it.
void expectMessages(const std::function<QString(const QString&)>& check, std::initializer_list<ValueCase> cases)
{
    for (const ValueCase& c : cases)
        EXPECT_EQ(check(QString::fromUtf8(c.value)), QString::fromUtf8(c.message)) << c.value;
}

} // namespace

TEST(ValueChecksTest, YearMonthsAreWrittenAsTheDocumentsPrintThem)
{
    // With false as the last argument the "至今" choice is refused like any other text. Only
    // year.month with a four-digit year and a one- or two-digit month from 1 to 12 passes, and
    // blanks around the value are ignored.
    expectMessages([](const QString& v) { return yearMonthProblem(QStringLiteral("开始年月"), v, false); },
                   {{"1983.9", ""},
                    {"1983.09", ""},
                    {" 1983.12 ", ""},
                    {"", ""},
                    {"1983-091987-19", "开始年月“1983-091987-19”不是有效的年月，应写作“年.月”，如 1983.9 或 1983.09。"},
                    {"1983.13", "开始年月“1983.13”不是有效的年月，应写作“年.月”，如 1983.9 或 1983.09。"},
                    {"1983.0", "开始年月“1983.0”不是有效的年月，应写作“年.月”，如 1983.9 或 1983.09。"},
                    {"83.9", "开始年月“83.9”不是有效的年月，应写作“年.月”，如 1983.9 或 1983.09。"},
                    {"1983.009", "开始年月“1983.009”不是有效的年月，应写作“年.月”，如 1983.9 或 1983.09。"},
                    {"1983年9月", "开始年月“1983年9月”不是有效的年月，应写作“年.月”，如 1983.9 或 1983.09。"},
                    {"至今", "开始年月“至今”不是有效的年月，应写作“年.月”，如 1983.9 或 1983.09。"}});
    // With true, "至今" is accepted and the refusal message adds the option to choose it; a year
    // alone is still refused.
    expectMessages([](const QString& v) { return yearMonthProblem(QStringLiteral("结束年月"), v, true); },
                   {{"至今", ""},
                    {"1987.7", ""},
                    {"1987", "结束年月“1987”不是有效的年月，应写作“年.月”，如 1983.9 或 1983.09，或选“至今”。"}});

    // The two values are compared as year and month numbers: "1983.9" and "1983.09" are the same
    // month, and "1983.10" after "1983.9" is refused although it sorts before it as text. "至今" as
    // the end always passes, and an empty or unreadable begin is not compared, so such a period
    // passes.
    const struct {
        const char* begin;
        const char* end;
        bool fine;
    } periods[] = {{"1983.9", "1987.7", true},   {"1983.9", "1983.09", true}, {"1983.10", "1983.9", false},
                   {"1990.1", "1989.12", false}, {"1990.1", "至今", true},    {"", "1980.1", true},
                   {"乱写", "1980.1", true}};
    for (const auto& p : periods)
        EXPECT_EQ(periodProblem(QStringLiteral("开始年月"), QString::fromUtf8(p.begin), QStringLiteral("结束年月"),
                                QString::fromUtf8(p.end))
                      .isEmpty(),
                  p.fine)
            << p.begin << " " << p.end;
    // The message names the end value first, then the begin it is earlier than.
    EXPECT_EQ(periodProblem(QStringLiteral("开始年月"), QStringLiteral("1990.1"), QStringLiteral("结束年月"),
                            QStringLiteral("1989.12")),
              QStringLiteral("结束年月“1989.12”早于开始年月“1990.1”，结束不能早于开始。"));
}

TEST(ValueChecksTest, ContactValuesBirthDatesAndVotersNameTheirField)
{
    expectMessages([](const QString& v) { return emailProblem(QStringLiteral("电子邮箱"), v); },
                   {{"wang@example.com", ""},
                    {"", ""},
                    {"wang.example.com", "电子邮箱“wang.example.com”不是有效的电子邮箱地址，应形如 name@example.com。"},
                    {"@example.com", "电子邮箱“@example.com”不是有效的电子邮箱地址，应形如 name@example.com。"},
                    {"wang@", "电子邮箱“wang@”不是有效的电子邮箱地址，应形如 name@example.com。"},
                    {"a@b@c", "电子邮箱“a@b@c”不是有效的电子邮箱地址，应形如 name@example.com。"},
                    {"wang@mail.example.edu.cn", ""},
                    {"wang@example", "电子邮箱“wang@example”不是有效的电子邮箱地址，应形如 name@example.com。"},
                    {"wang@.com", "电子邮箱“wang@.com”不是有效的电子邮箱地址，应形如 name@example.com。"},
                    {"wang@example.", "电子邮箱“wang@example.”不是有效的电子邮箱地址，应形如 name@example.com。"},
                    {"wang.li@example", "电子邮箱“wang.li@example”不是有效的电子邮箱地址，应形如 name@example.com。"}});
    // Digits, blanks, "-", "+" and both half- and full-width parentheses pass, but a value with no
    // digit in it ("--") is refused, as are other characters such as "转" or ".".
    expectMessages([](const QString& v) { return phoneProblem(QStringLiteral("单位电话"), v); },
                   {{"010-62781234", ""},
                    {"", ""},
                    {"+86 (10) 6278 1234", ""},
                    {"（010）62781234", ""},
                    {"--", "单位电话“--”不正确，电话号码只能由数字、空格、“-”、“+”和括号组成。"},
                    {"6278转1234", "单位电话“6278转1234”不正确，电话号码只能由数字、空格、“-”、“+”和括号组成。"},
                    {"010.62781234", "单位电话“010.62781234”不正确，电话号码只能由数字、空格、“-”、“+”和括号组成。"}});
    // Exactly six digits: five digits, or five with a letter, are refused.
    expectMessages([](const QString& v) { return postcodeProblem(QStringLiteral("邮政编码"), v); },
                   {{"100081", ""},
                    {"", ""},
                    {"10008", "邮政编码“10008”不正确，邮政编码应为6位数字。"},
                    {"10008a", "邮政编码“10008a”不正确，邮政编码应为6位数字。"}});
    expectMessages(
        [](const QString& v) {
            // The check takes a QVariant; an empty text becomes a null QVariant, which stands for
            // a value not given and passes, while 0 and negative numbers are refused.
            return votersProblem(QStringLiteral("投票人数"), v.isEmpty() ? QVariant() : QVariant(v));
        },
        {{"1", ""},
         {"", ""},
         {"0", "投票人数“0”不正确，投票人数应为不小于1的整数。"},
         {"-3", "投票人数“-3”不正确，投票人数应为不小于1的整数。"}});

    // A fixed "today" keeps the test independent of the clock: today itself passes, the next day
    // is refused, and an invalid date gives no message.
    const QDate today(2026, 12, 15);
    EXPECT_EQ(birthDateProblem(QStringLiteral("出生日期"), QDate(1960, 1, 1), today), QString());
    EXPECT_EQ(birthDateProblem(QStringLiteral("出生日期"), today, today), QString());
    EXPECT_EQ(birthDateProblem(QStringLiteral("出生日期"), QDate(), today), QString());
    EXPECT_EQ(birthDateProblem(QStringLiteral("出生日期"), QDate(2026, 12, 16), today),
              QStringLiteral("出生日期“2026/12/16”晚于今天，应为过去的日期。"));
}
