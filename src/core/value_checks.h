#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <optional>

namespace qvr::data {

// Checks of single values of a dossier or a committee. Each returns the Chinese message a
// user sees, naming the field by its caption, or an empty text when the value is fine.
// An empty value is fine everywhere: whether a field must be filled is decided elsewhere.

// A year and month as the documents print them: "1983.9" or "1983.09".
struct YearMonth {
    int year = 0;
    int month = 0;
    int ordinal() const { return year * 12 + month - 1; }
};
// The value of an end month that has not come yet.
inline const QString kUntilNow = QStringLiteral("至今");

// The year and month of such a text (blanks around it ignored); nothing for any other text.
std::optional<YearMonth> parseYearMonth(const QString& text);
// A year-month field: "yyyy.m" or "yyyy.mm", or "至今" where it is allowed.
QString yearMonthProblem(const QString& caption, const QString& text, bool untilNowAllowed);
// The end of a period is not before its start ("至今" comes after every month). Values that
// are not year-months are not compared.
QString periodProblem(const QString& beginCaption, const QString& begin, const QString& endCaption, const QString& end);

// A birth date is not later than today.
QString birthDateProblem(const QString& caption, const QDate& birthDate, const QDate& today = QDate::currentDate());
// An e-mail address has one "@" with text on both sides and a dot inside the part after it.
QString emailProblem(const QString& caption, const QString& text);
// A postcode is six digits.
QString postcodeProblem(const QString& caption, const QString& text);
// A telephone or fax number holds digits, blanks, "-", "+" and brackets only, and a digit.
QString phoneProblem(const QString& caption, const QString& text);
// A committee group has at least one voter (an unknown number is fine).
QString votersProblem(const QString& caption, const QVariant& voters);

} // namespace qvr::data
