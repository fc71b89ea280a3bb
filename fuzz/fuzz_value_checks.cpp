// Identity numbers and the single-value checks of a dossier, with any text and any date.

#include "fuzz_support.h"

#include "core/identity_number.h"
#include "core/identity_text.h"
#include "core/value_checks.h"

#include <algorithm>

using namespace qvr::data;
using qvr::fuzz::expect;

namespace {

// Half the draws are a null date; the others give QDate months 0 to 13 and days 0 to 32, so some
// come out invalid instead of being clamped into range.
QDate anyDate(FuzzedDataProvider& data)
{
    if (data.ConsumeBool())
        return {};
    return QDate(data.ConsumeIntegralInRange(1800, 2200), data.ConsumeIntegralInRange(0, 13),
                 data.ConsumeIntegralInRange(0, 32));
}

// Holds the identity-number check to rules that must agree with the other helpers: every finding
// has a message, normalising is stable, and a number with no Error finding must be well formed and
// match the given birth date.
void checkIdentityNumber(const QString& number, const QDate& birthDate, const QString& sex)
{
    const auto findings = checkResidentIdNumber(number, birthDate, sex);
    for (const IdNumberFinding& finding : findings)
        expect(!finding.message.isEmpty(), "a finding without a message");
    (void)findingMessages(findings);

    const QString n = normalizedIdNumber(number);
    // Normalising an already normalised number must give it back unchanged.
    expect(normalizedIdNumber(n) == n, "normalising twice changes the number", n);
    const QDate embedded = birthDateInIdNumber(number);
    if (embedded.isValid())
        expect(embedded.year() >= 1900 && embedded <= QDate::currentDate(), "an embedded date out of range",
               embedded.toString(Qt::ISODate));

    // A number without a single error is a well-formed 18- or 15-digit number.
    const bool anyError = std::any_of(findings.begin(), findings.end(),
                                      [](const IdNumberFinding& f) { return f.severity == FindingSeverity::Error; });
    if (!anyError) {
        expect(n.size() == 18 || n.size() == 15, "accepted with a wrong length", n);
        expect(embedded.isValid(), "accepted without a birth date", n);
        // Only 18-character numbers carry a check character, computed from their first 17; a
        // 15-character number is judged by length and embedded date alone.
        if (n.size() == 18)
            expect(idNumberCheckCharacter(n.left(17)) == n[17], "accepted with a wrong check character", n);
        if (birthDate.isValid())
            expect(embedded == birthDate, "accepted against another birth date", n);
    }
    // This runs for every number, refused or not. A null QChar means no check character was
    // computed, and any other must be a digit or X.
    const QChar check = idNumberCheckCharacter(n.left(17));
    if (!check.isNull())
        expect((check >= u'0' && check <= u'9') || check == u'X', "a check character out of range", n);
}

// The same fuzzed text is offered as a year-month, period, email, postcode, phone and voter count.
// Most results are discarded, so only crashes and the stated rules can fail a run.
void checkValues(const QString& text, const QString& other, FuzzedDataProvider& data)
{
    const QString caption = QStringLiteral("字段");
    // A text that parses as a year-month must be in range and pass yearMonthProblem with the flag
    // off.
    if (const auto month = parseYearMonth(text)) {
        expect(month->month >= 1 && month->month <= 12 && month->year >= 1900, "a year-month out of range", text);
        expect(yearMonthProblem(caption, text, false).isEmpty(), "a parsed year-month refused", text);
    }
    (void)yearMonthProblem(caption, text, data.ConsumeBool());
    (void)periodProblem(caption, text, caption, other);
    // A period whose start and end are the same text never ends before it starts.
    expect(periodProblem(caption, text, caption, text).isEmpty(), "a period that ends before it starts at once", text);
    (void)birthDateProblem(caption, anyDate(data), anyDate(data));
    (void)emailProblem(caption, text);
    (void)postcodeProblem(caption, text);
    (void)phoneProblem(caption, text);
    (void)votersProblem(caption, data.ConsumeBool() ? QVariant(text) : QVariant(data.ConsumeIntegral<qint64>()));
    // An empty value is fine everywhere.
    for (const QString& problem : {emailProblem(caption, QString()), postcodeProblem(caption, QString()),
                                   phoneProblem(caption, QString()), yearMonthProblem(caption, QString(), false)})
        expect(problem.isEmpty(), "an empty value refused");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    auto [text, data] = qvr::fuzz::splitAtNul(bytes, size);
    const bool asUnits = data.ConsumeBool();
    // As units, the bytes pair into UTF-16 code units and an odd last byte is dropped.
    const QString number = asUnits ? QString(reinterpret_cast<const QChar*>(text.data()), qsizetype(text.size() / 2))
                                   : QString::fromStdString(text);
    const QString other = qvr::fuzz::utf8Text(data, 40);
    const QDate birthDate = anyDate(data);
    static const QString sexes[] = {QString(), QStringLiteral("男"), QStringLiteral("女"), QStringLiteral(" 男 ")};
    // The sex is either a fixed spelling (empty, male, female, padded) or the same random text as
    // `other`.
    const QString sex = data.ConsumeBool() ? sexes[data.ConsumeIntegralInRange(0, 3)] : other;
    checkIdentityNumber(number, birthDate, sex);
    checkValues(number, other, data);
    return 0;
}
