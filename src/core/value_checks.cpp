/*
 * Validates single field values of dossiers and committees, turning each failure into a message
 * that names the field by its caption. parseYearMonth underlies both the single year-month check
 * and the period check, and every check trims surrounding blanks before judging.
 */
#include "value_checks.h"

#include <QRegularExpression>

namespace qvr::data {

std::optional<YearMonth> parseYearMonth(const QString& text)
{
    // A four-digit year, a dot and one or two month digits: "1983.9" and "1983.09" match,
    // "1983.009" does not.
    static const QRegularExpression form(QStringLiteral("^(\\d{4})\\.(\\d{1,2})$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    const YearMonth value{match.captured(1).toInt(), match.captured(2).toInt()};
    // Ranges are checked after matching: "1899.5", "1983.0" and "1983.13" all yield nothing.
    if (value.year < 1900 || value.month < 1 || value.month > 12)
        return std::nullopt;
    return value;
}

QString yearMonthProblem(const QString& caption, const QString& text, bool untilNowAllowed)
{
    const QString value = text.trimmed();
    // "至今" passes only when untilNowAllowed is set, and the hint naming it is added to the message
    // only then.
    if (value.isEmpty() || parseYearMonth(value) || (untilNowAllowed && value == kUntilNow))
        return {};
    return QStringLiteral("%1“%2”不是有效的年月，应写作“年.月”，如 1983.9 或 1983.09%3。")
        .arg(caption, value, untilNowAllowed ? QStringLiteral("，或选“至今”") : QString());
}

QString periodProblem(const QString& beginCaption, const QString& begin, const QString& endCaption, const QString& end)
{
    const std::optional<YearMonth> from = parseYearMonth(begin);
    const std::optional<YearMonth> to = parseYearMonth(end);
    // Ordinals count months across years: 1983.9 gives 1983*12+8 = 23804, and 1984.1 gives 23808.
    // An end that does not parse, such as "至今", is never flagged.
    if (!from || !to || to->ordinal() >= from->ordinal())
        return {};
    return QStringLiteral("%1“%2”早于%3“%4”，结束不能早于开始。")
        .arg(endCaption, end.trimmed(), beginCaption, begin.trimmed());
}

QString birthDateProblem(const QString& caption, const QDate& birthDate, const QDate& today)
{
    // An invalid date and a birth date equal to today both pass.
    if (!birthDate.isValid() || birthDate <= today)
        return {};
    return QStringLiteral("%1“%2”晚于今天，应为过去的日期。")
        .arg(caption, birthDate.toString(QStringLiteral("yyyy/MM/dd")));
}

QString emailProblem(const QString& caption, const QString& text)
{
    const QString value = text.trimmed();
    if (value.isEmpty())
        return {};
    const qsizetype at = value.indexOf(QLatin1Char('@'));
    // The domain needs a dot with a name on both sides of it: "example.com", not "example".
    const QString domain = value.mid(at + 1);
    const qsizetype dot = domain.indexOf(QLatin1Char('.'));
    if (at > 0 && value.count(QLatin1Char('@')) == 1 && !value.contains(QLatin1Char(' ')) && dot > 0
        && !domain.endsWith(QLatin1Char('.')) && !domain.contains(QStringLiteral("..")))
        return {};
    return QStringLiteral("%1“%2”不是有效的电子邮箱地址，应形如 name@example.com。").arg(caption, value);
}

QString postcodeProblem(const QString& caption, const QString& text)
{
    static const QRegularExpression sixDigits(QStringLiteral("^[0-9]{6}$"));
    const QString value = text.trimmed();
    if (value.isEmpty() || sixDigits.match(value).hasMatch())
        return {};
    return QStringLiteral("%1“%2”不正确，邮政编码应为6位数字。").arg(caption, value);
}

QString phoneProblem(const QString& caption, const QString& text)
{
    // Brackets may be ASCII or full-width; the middle [0-9] demands at least one digit, so "()"
    // alone fails.
    static const QRegularExpression phoneCharacters(QStringLiteral("^[0-9 +\\-()（）]*[0-9][0-9 +\\-()（）]*$"));
    const QString value = text.trimmed();
    if (value.isEmpty() || phoneCharacters.match(value).hasMatch())
        return {};
    return QStringLiteral("%1“%2”不正确，电话号码只能由数字、空格、“-”、“+”和括号组成。").arg(caption, value);
}

QString votersProblem(const QString& caption, const QVariant& voters)
{
    if (voters.isNull() || (voters.toString().trimmed().isEmpty()))
        return {};
    bool isNumber = false;
    const qlonglong count = voters.toString().trimmed().toLongLong(&isNumber);
    // "0" fails because it is below 1, and "2.5" fails because it is not an integer.
    if (isNumber && count >= 1)
        return {};
    return QStringLiteral("%1“%2”不正确，投票人数应为不小于1的整数。").arg(caption, voters.toString().trimmed());
}

} // namespace qvr::data
