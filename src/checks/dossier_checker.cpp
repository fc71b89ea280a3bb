/*
 * Checks stored candidate dossiers and gathers errors and hints about what the printed documents
 * or an exchange file would get wrong. DossierCheckPass::Prepared prepares one statement per table
 * and one per printed section, and it reads the map of live identity numbers once. checkCandidate
 * then rebinds each statement to one candidate's ID and hands the rows to a free check function.
 * Each check function pushes findings through CandidateFindings into the pass's single Findings
 * vector. checkFor works through the IDs in turn until its time budget ends, and
 * DossierChecker::check runs one pass with no limit.
 */
#include "dossier_checker.h"

#include "core/identity_number.h"
#include "core/identity_text.h"
#include "core/value_checks.h"
#include "data/engine/connection.h"
#include "data/engine/statement.h"
#include "data/live_candidates.h"
#include "printing/dossier_queries.h"

#include <QElapsedTimer>
#include <QHash>
#include <algorithm>
#include <limits>
#include <memory>

namespace qvr::checks {

namespace {

// Table names that go into Finding::table; they are the same names the SQL in Prepared reads from,
// so a report points at the table the value came from.
const QString kCandidateTable = QStringLiteral("候选人");
const QString kEmployerTable = QStringLiteral("候选人工作单位");
const QString kContactTable = QStringLiteral("候选人联系信息");
const QString kSupplementTable = QStringLiteral("候选人补充信息");
const QString kSocialPostsTable = QStringLiteral("候选人社会职务");
// These two name printed documents, not tables, and appear only in messages built by lineOf.
const QString kCover = QStringLiteral("提名书封面");
const QString kPersonalInfo = QStringLiteral("候选人个人信息");

// How the checks see one record section of the personal information document.
struct SectionCheck {
    QString table;
    QString caption;
    // True when the section's rows carry 开始年月 and 结束年月, which sectionSql adds to the select and
    // checkSection validates.
    bool dated;
    QHash<QString, QString> storedColumns; // printed field -> the column it comes from, where it is one
};

// Keyed by DossierSection::name; checkSection and Prepared dereference constFind without testing
// for end, so every section printing::dossierSections() returns needs an entry here.
const QHash<QString, SectionCheck>& sectionChecks()
{
    static const QString contribution = QStringLiteral("作用贡献");
    static const QString mainContribution = QStringLiteral("主要贡献");
    // Built on the first call and shared by every later pass.
    static const QHash<QString, SectionCheck> checks{
        {QStringLiteral("学"), {QStringLiteral("候选人主要学历"), QStringLiteral("主要学历"), true, {}}},
        {QStringLiteral("经"),
         {QStringLiteral("候选人主要经历"),
          QStringLiteral("主要经历"),
          true,
          {{QStringLiteral("工作单位"), QStringLiteral("单位")}}}},
        {QStringLiteral("兼"),
         {QStringLiteral("候选人主要兼职"),
          QStringLiteral("主要兼职"),
          true,
          {{QStringLiteral("团体名称"), QStringLiteral("单位名称")},
           {QStringLiteral("兼职职称"), QStringLiteral("职务")}}}},
        {QStringLiteral("科"),
         {QStringLiteral("候选人科技奖项"), QStringLiteral("科技奖项"), false, {{contribution, mainContribution}}}},
        {QStringLiteral("专"),
         {QStringLiteral("候选人发明专利"), QStringLiteral("发明专利"), false, {{contribution, mainContribution}}}},
        {QStringLiteral("论"),
         {QStringLiteral("候选人论文专著"), QStringLiteral("论文专著"), false, {{contribution, mainContribution}}}},
        {QStringLiteral("成"),
         {QStringLiteral("候选人主要成果"),
          QStringLiteral("主要成果"),
          false,
          {{QStringLiteral("简介"), QStringLiteral("成果简介")}, {contribution, QStringLiteral("个人主要贡献")}}}},
    };
    return checks;
}

// A section's own query with the row's 序号 (and its period, for the dated sections) in
// front, so that one read gives both what is printed and where it comes from.
QString sectionSql(const printing::DossierSection& section, bool dated)
{
    // Example: with dated true, "SELECT a, b FROM x t" becomes "SELECT t.序号 AS 行序号, t.开始年月 AS 行开始,
    // t.结束年月 AS 行结束, a, b FROM x t"; the section's query must use the alias t, and the assert
    // holds only in debug builds.
    const QString select = QStringLiteral("SELECT ");
    Q_ASSERT(section.sql.startsWith(select));
    // This fixes 序号 at column 0 and the period at columns 1 and 2, so the printed columns start at
    // 1 or 3, which firstPrinted in checkSection depends on.
    return select + QStringLiteral("t.序号 AS 行序号, ")
        + (dated ? QStringLiteral("t.开始年月 AS 行开始, t.结束年月 AS 行结束, ") : QString())
        + section.sql.mid(select.size());
}

bool isBlank(const QString& text)
{
    // Text made only of whitespace counts as blank, the same as empty or NULL read through text().
    return text.trimmed().isEmpty();
}

// Compares exact strings, so callers trim first, as checkIdentityNumber does.
bool isResidentIdCard(const QString& type)
{
    // Dossiers from older programs name the same card without its first two characters.
    return type == data::kResidentIdCard || type == QStringLiteral("身份证");
}

// Documents the achievements tab stores, and those an exchange file may bring.
bool isDocumentFormat(const QByteArray& bytes)
{
    // Only the leading bytes are compared against these fixed prefixes; nothing after them is
    // inspected.
    static const QByteArray compoundFile("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    return bytes.startsWith(compoundFile) || bytes.startsWith("PK\x03\x04") || bytes.startsWith("{\\rtf")
        || bytes.startsWith("<?xml");
}

// The findings of one candidate, gathered in the order the checks run.
class CandidateFindings {
public:
    // Holds a reference to the pass's Findings, so it must not outlive that vector; the name and
    // number given here are copied into every finding it adds.
    CandidateFindings(Findings& findings, qint64 id, QString name, QString idNumber)
        : m_findings(findings), m_id(id), m_name(std::move(name)), m_idNumber(std::move(idNumber))
    {
    }

    void add(const QString& table, const QVariant& row, const QString& column, Severity severity,
             const QString& message)
    {
        // The braced list follows Finding's field order, so reordering Finding's fields would put
        // values in the wrong places.
        m_findings.push_back({m_id, m_name, m_idNumber, table, row, column, severity, message});
    }
    void error(const QString& table, const QVariant& row, const QString& column, const QString& message)
    {
        add(table, row, column, Severity::Error, message);
    }
    void hint(const QString& table, const QVariant& row, const QString& column, const QString& message)
    {
        add(table, row, column, Severity::Hint, message);
    }
    // A value check's message, when it has one.
    void errorIf(const QString& table, const QVariant& row, const QString& column, const QString& message,
                 const QString& where = QString())
    {
        // An empty message means the value check passed; where is put in front, e.g. "工作单位第2条：",
        // so the user can tell which row is meant.
        if (!message.isEmpty())
            error(table, row, column, where + message);
    }
    // An empty field that the documents print, with the lines it leaves blank.
    void emptyField(const QString& table, const QString& column, const QString& caption, const QString& lines)
    {
        // The row is null because these fields sit in tables with one row per candidate, or the
        // row does not exist at all.
        error(table, QVariant(), column, QStringLiteral("%1为空：%2将是空白，请填写。").arg(caption, lines));
    }

private:
    Findings& m_findings;
    qint64 m_id;
    QString m_name;
    QString m_idNumber;
};

// Example: lineOf(kPersonalInfo, "性别") gives "候选人个人信息的“性别”".
QString lineOf(const QString& document, const QString& line)
{
    return QStringLiteral("%1的“%2”").arg(document, line);
}

QString text(const data::Statement& statement, int column)
{
    // A NULL column comes back as an empty string, which is why isBlank catches missing values as
    // well as empty ones.
    return statement.value(column).toString();
}

struct LiveNumber {
    qint64 id;
    QString name;
};

} // namespace

DossierChecker::DossierChecker(data::Connection& connection) : m_connection(connection)
{
}

// One statement is reset and rebound for each ID; an ID is added only when the count row comes
// back as 0, so a repeated unknown ID is listed once for each time it appears.
QList<qint64> DossierChecker::unknownCandidateIds(data::Connection& connection, const QList<qint64>& candidateIds)
{
    QList<qint64> unknown;
    data::Statement statement(connection, QStringLiteral("SELECT count(*) FROM 候选人 WHERE ID = :id"));
    for (qint64 id : candidateIds) {
        statement.reset();
        statement.bindValue(1, id);
        if (statement.step() && statement.value(0).toLongLong() == 0)
            unknown << id;
    }
    return unknown;
}

namespace {

// Identity numbers of live candidates, as they compare.
QHash<QString, std::vector<LiveNumber>> liveNumbers(data::Connection& connection)
{
    // Maps each normalized number to every live candidate holding it. The key is built in SQL
    // through data::kIdNumberKey while lookups use data::normalizedIdNumber, so the two must
    // normalize alike or duplicates go unseen.
    QHash<QString, std::vector<LiveNumber>> numbers;
    data::Statement statement(connection,
                              (QStringLiteral("SELECT ID, 姓名, %1 FROM 候选人 WHERE ") + data::kLiveCandidate
                               + QStringLiteral(" AND trim(coalesce(证件号码, '')) <> ''"))
                                  .arg(data::kIdNumberKey));
    while (statement.step())
        numbers[text(statement, 2)].push_back({statement.value(0).toLongLong(), text(statement, 1)});
    return numbers;
}

// Steps in order: blank type, blank number (which ends the check), resident-card rules, then
// duplicates among live candidates.
void checkIdentityNumber(CandidateFindings& found, const QString& type, const QString& number, const QDate& birthDate,
                         const QString& sex, bool live, const QHash<QString, std::vector<LiveNumber>>& numbers,
                         qint64 id)
{
    const QString column = QStringLiteral("证件号码");
    if (isBlank(type))
        found.emptyField(kCandidateTable, QStringLiteral("证件类型"), QStringLiteral("证件类型"),
                         lineOf(kPersonalInfo, QStringLiteral("证件类型")));
    if (isBlank(number)) {
        found.error(kCandidateTable, QVariant(), column,
                    QStringLiteral("证件号码为空：%1将是空白，导出和读取时也无法识别这名候选人，请填写。")
                        .arg(lineOf(kPersonalInfo, column)));
        // Stops here because with no number there is nothing to validate or compare.
        return;
    }
    if (isResidentIdCard(type.trimmed())) {
        // Any data severity other than Error becomes a Hint.
        for (const data::IdNumberFinding& f : data::checkResidentIdNumber(number, birthDate, sex))
            found.add(kCandidateTable, QVariant(), column,
                      f.severity == data::FindingSeverity::Error ? Severity::Error : Severity::Hint, f.message);
    }
    // Only live candidates are compared, matching the set liveNumbers reads.
    if (!live)
        return;
    // The candidate's own entry is in the list, because it is live too, and the ID test skips it;
    // with three candidates sharing a number, each gets two errors.
    for (const LiveNumber& other : numbers.value(data::normalizedIdNumber(number))) {
        if (other.id != id)
            found.error(
                kCandidateTable, QVariant(), column,
                QStringLiteral("证件号码与候选人%1（ID %2）相同：同一个人只能有一份材料，请核对号码或删除其中一份。")
                    .arg(other.name)
                    .arg(other.id));
    }
}

// An invalid birth date has already been reported as empty by checkCandidate, so nothing is added
// here.
void checkDates(CandidateFindings& found, const QDate& birthDate, const QString& yearText, const QDate& today)
{
    const QString column = QStringLiteral("出生日期");
    if (!birthDate.isValid())
        return;
    const QString future = data::birthDateProblem(column, birthDate, today);
    found.errorIf(kCandidateTable, QVariant(), column, future);
    // A date that already fails data::birthDateProblem skips the age hint, so one mistake gives
    // one message.
    if (!future.isEmpty())
        return;
    bool isYear = false;
    const int givenYear = yearText.trimmed().toInt(&isYear);
    // Uses 增选年度 when it parses as an integer above 1900, and otherwise today's year. Example:
    // "2025" with birth 1960-05-01 gives age 65 and no hint; an age of 29 or 96 gives a hint. Only
    // years are subtracted, so a December birthday counts a year early.
    const int year = isYear && givenYear > 1900 ? givenYear : today.year();
    const int age = year - birthDate.year();
    if (age < 30 || age > 95)
        found.hint(kCandidateTable, QVariant(), column,
                   QStringLiteral("按%1年计算，候选人%2岁，不在通常的30至95岁之间，请核对出生日期%3。")
                       .arg(year)
                       .arg(age)
                       .arg(birthDate.toString(QStringLiteral("yyyy/MM/dd"))));
}

// A dated row as checkOverlaps needs it: begin and end are the raw texts, and row and label say
// where to report.
struct Period {
    QVariant row;
    QString label;
    QString begin;
    QString end;
};

// Career rows that cover the same months, as a hint: two posts at once happen, but more often
// a year was mistyped.
void checkOverlaps(CandidateFindings& found, const QString& table, const std::vector<Period>& periods)
{
    // from and to are month ordinals; an open period ending in kUntilNow gets INT_MAX as its end.
    struct Span {
        const Period* period;
        int from;
        int to;
    };
    std::vector<Span> spans;
    for (const Period& p : periods) {
        const auto from = data::parseYearMonth(p.begin);
        const auto to = data::parseYearMonth(p.end);
        // Rows whose start does not parse, or whose end neither parses nor equals kUntilNow, are
        // skipped; yearMonthProblem has already reported them as errors.
        if (!from || (!to && p.end.trimmed() != data::kUntilNow))
            continue;
        const int end = to ? to->ordinal() : std::numeric_limits<int>::max();
        // Periods that end before they start are left out, since periodProblem reports them.
        if (end >= from->ordinal())
            spans.push_back({&p, from->ordinal(), end});
    }
    // Stable, so rows with the same start keep their row order in the messages.
    std::stable_sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.from < b.from; });
    // Each span is compared only with the one that ends latest so far. The test is strict:
    // 2000-01–2005-06 followed by a row starting 2005-06 gives no hint, but one starting 2005-05
    // does, and two 至今 rows always overlap.
    const Span* latest = nullptr; // the earlier row that ends last
    for (const Span& s : spans) {
        if (latest && s.from < latest->to)
            found.hint(table, s.period->row, QStringLiteral("开始年月"),
                       QStringLiteral("%1（%2-%3）与%4（%5-%6）的年月重叠，请核对。")
                           .arg(s.period->label, s.period->begin.trimmed(), s.period->end.trimmed(),
                                latest->period->label, latest->period->begin.trimmed(), latest->period->end.trimmed()));
        // On equal ends the earlier row stays, so messages keep naming the first one.
        if (!latest || s.to > latest->to)
            latest = &s;
    }
}

// Reads every row of one section, in the order the section's query gives, and reports slots,
// periods and over-long printed text.
void checkSection(CandidateFindings& found, const printing::DossierSection& section, data::Statement& statement,
                  bool& hasEducation)
{
    // Dereferenced without checking; see sectionChecks.
    const SectionCheck& check = *sectionChecks().constFind(section.name);
    // Skips 行序号 and, for dated sections, the two period columns that sectionSql put in front.
    const int firstPrinted = check.dated ? 3 : 1;
    std::vector<Period> periods;
    int position = 0;
    while (statement.step()) {
        ++position;
        // A NULL 序号 falls back to the row's 1-based place in the result.
        const QVariant row = statement.isNull(0) ? QVariant(position) : statement.value(0);
        const QString label = QStringLiteral("%1第%2条").arg(check.caption, row.toString());
        // Example: with slotCount 5, the sixth and later rows each get a hint that they will not
        // be printed.
        if (position > section.slotCount)
            found.hint(check.table, row, QString(),
                       QStringLiteral("%1不会印出：%2只有%3条%4的位置。")
                           .arg(label, kPersonalInfo)
                           .arg(section.slotCount)
                           .arg(check.caption));
        if (check.dated) {
            const QString begin = text(statement, 1);
            const QString end = text(statement, 2);
            const QString where = label + QStringLiteral("：");
            const QString beginWrong = data::yearMonthProblem(QStringLiteral("开始年月"), begin, false);
            const QString endWrong = data::yearMonthProblem(QStringLiteral("结束年月"), end, true);
            found.errorIf(check.table, row, QStringLiteral("开始年月"), beginWrong, where);
            found.errorIf(check.table, row, QStringLiteral("结束年月"), endWrong, where);
            found.errorIf(check.table, row, QStringLiteral("结束年月"),
                          data::periodProblem(QStringLiteral("开始年月"), begin, QStringLiteral("结束年月"), end),
                          where);
            periods.push_back({row, label, begin, end});
        }
        // QString::size counts UTF-16 code units, and that count is compared with
        // kPrintedTextLimit.
        for (int column = firstPrinted; column < statement.columnCount(); ++column) {
            const QString printed = text(statement, column);
            if (printed.size() <= DossierChecker::kPrintedTextLimit)
                continue;
            const QString field = statement.columnInfo(column).name;
            constexpr int kQuoted = 10;
            const int cut = DossierChecker::kPrintedTextLimit;
            // Reports the stored column when storedColumns maps the printed name, and otherwise
            // the printed name itself. Example: 300 characters with cut 254 quotes characters
            // 244–253 and 254–263, then "……" because 300 is more than 264.
            found.hint(check.table, row, check.storedColumns.value(field, field),
                       QStringLiteral("%1的“%2”有%3字，文档只印出前%4字：“……%5”之后的“%6%7”将被截去。")
                           .arg(label, field)
                           .arg(printed.size())
                           .arg(cut)
                           .arg(printed.mid(cut - kQuoted, kQuoted), printed.mid(cut, kQuoted),
                                printed.size() > cut + kQuoted ? QStringLiteral("……") : QString()));
        }
    }
    // Becomes true only if the education section returned at least one row.
    if (section.name == QStringLiteral("学"))
        hasEducation = position > 0;
    // Run after all rows are read, because overlaps compare the rows with each other.
    if (section.name == QStringLiteral("经"))
        checkOverlaps(found, check.table, periods);
}

// The query orders by 序号 then ID, so position 1 is the employer the documents print; only its
// blank fields are errors, while postcode and phone formats are checked on every row.
void checkEmployer(CandidateFindings& found, data::Statement& statement)
{
    int position = 0;
    while (statement.step()) {
        ++position;
        const QVariant row = statement.isNull(0) ? QVariant(position) : statement.value(0);
        const QString where = QStringLiteral("工作单位第%1条：").arg(row.toString());
        if (position == 1) { // the one the documents print
            if (isBlank(text(statement, 1)))
                found.emptyField(kEmployerTable, QStringLiteral("全称"), QStringLiteral("工作单位全称"),
                                 lineOf(kPersonalInfo, QStringLiteral("工作单位")));
            if (isBlank(text(statement, 2)))
                found.emptyField(kEmployerTable, QStringLiteral("通讯地址"), QStringLiteral("工作单位通讯地址"),
                                 lineOf(kPersonalInfo, QStringLiteral("通讯地址")));
        }
        found.errorIf(kEmployerTable, row, QStringLiteral("邮编"),
                      data::postcodeProblem(QStringLiteral("单位邮编"), text(statement, 3)), where);
        found.errorIf(kEmployerTable, row, QStringLiteral("电话"),
                      data::phoneProblem(QStringLiteral("单位电话"), text(statement, 4)), where);
        found.errorIf(kEmployerTable, row, QStringLiteral("传真"),
                      data::phoneProblem(QStringLiteral("单位传真"), text(statement, 5)), where);
    }
    // With no employer row at all, both printed lines are reported as empty.
    if (position == 0) {
        found.emptyField(kEmployerTable, QStringLiteral("全称"), QStringLiteral("工作单位"),
                         lineOf(kPersonalInfo, QStringLiteral("工作单位")));
        found.emptyField(kEmployerTable, QStringLiteral("通讯地址"), QStringLiteral("工作单位通讯地址"),
                         lineOf(kPersonalInfo, QStringLiteral("通讯地址")));
    }
}

// The contact table has no 序号, so the row is the place in ID order; the first row gets no prefix,
// so a single contact reads as a plain message.
void checkContacts(CandidateFindings& found, data::Statement& statement)
{
    int position = 0;
    while (statement.step()) {
        const QVariant row(++position);
        const QString where = position > 1 ? QStringLiteral("联系信息第%1条：").arg(position) : QString();
        // Entries are read by position, so this list must keep the column order of
        // Prepared::contact's SELECT.
        const struct {
            const char* column;
            QString (*check)(const QString&, const QString&);
        } values[] = {{"移动电话", data::phoneProblem},    {"固定电话", data::phoneProblem},
                      {"传真", data::phoneProblem},        {"电子邮箱", data::emailProblem},
                      {"邮政编码", data::postcodeProblem}, {"家庭邮政编码", data::postcodeProblem}};
        int column = 0;
        for (const auto& v : values) {
            const QString name = QString::fromUtf8(v.column);
            found.errorIf(kContactTable, row, name, v.check(name, text(statement, column++)), where);
        }
    }
}

// No document prints the public posts, but their months travel in exchange files: a month of
// another form or a period that ends before it starts is worth a look.
void checkSocialPosts(CandidateFindings& found, data::Statement& statement)
{
    const QString beginCaption = QStringLiteral("开始年月");
    const QString endCaption = QStringLiteral("结束年月");
    int position = 0;
    while (statement.step()) {
        ++position;
        const QVariant row = statement.isNull(0) ? QVariant(position) : statement.value(0);
        const QString where = QStringLiteral("社会职务第%1条：").arg(row.toString());
        const QString begin = text(statement, 1);
        const QString end = text(statement, 2);
        const QString beginWrong = data::yearMonthProblem(beginCaption, begin, false);
        const QString endWrong = data::yearMonthProblem(endCaption, end, true);
        const QString backwards = data::periodProblem(beginCaption, begin, endCaption, end);
        if (!beginWrong.isEmpty())
            found.hint(kSocialPostsTable, row, beginCaption, where + beginWrong);
        if (!endWrong.isEmpty())
            found.hint(kSocialPostsTable, row, endCaption, where + endWrong);
        if (!backwards.isEmpty())
            found.hint(kSocialPostsTable, row, endCaption, where + backwards);
    }
}

// Reads only the first row. A missing row or an empty blob is an error, an unknown format ends the
// check, and length is judged only when measures recall a count for this identity and these bytes.
void checkAchievements(CandidateFindings& found, data::Statement& statement, const StoredDocumentMeasures& measures,
                       const QString& identity)
{
    const QString& column = kAchievementsDocumentColumn;
    const QByteArray document = statement.step() ? statement.bytes(0) : QByteArray();
    if (document.isEmpty()) {
        found.error(kSupplementTable, QVariant(), column,
                    QStringLiteral("没有主要成就和贡献文档：%1将是空白，请在“主要成就”页编写。")
                        .arg(lineOf(kPersonalInfo, QStringLiteral("九、主要成就和贡献"))));
        return;
    }
    if (!isDocumentFormat(document)) {
        found.error(kSupplementTable, QVariant(), column,
                    QStringLiteral("主要成就和贡献文档不是可读的文档（应为 Word、RTF 或 OpenDocument "
                                   "文件），打印时无法插入，请重新存入。"));
        return;
    }
    if (const auto measure = measures.recall(identity, document);
        measure && exceedsAchievementsLimits(measure->pages, measure->characters))
        found.error(kSupplementTable, QVariant(), column,
                    QStringLiteral("主要成就和贡献文档上次统计为%1页%2字（不含空格），超过了%3页%4字的限制，请删减。")
                        .arg(measure->pages)
                        .arg(measure->characters)
                        .arg(kAchievementsPageLimit)
                        .arg(kAchievementsCharacterLimit));
}

} // namespace

// What a pass prepares once: its statements and the live identity numbers.
struct DossierCheckPass::Prepared {
    // Prepares one statement per entry of dossierSections(), in that order, keeping the address of
    // each section next to its statement.
    explicit Prepared(data::Connection& connection) : connection(connection)
    {
        for (const printing::DossierSection& section : printing::dossierSections())
            sections.emplace_back(&section,
                                  std::make_unique<data::Statement>(
                                      connection, sectionSql(section, sectionChecks().constFind(section.name)->dated)));
    }

    // Declared first because members are initialized in declaration order, and every statement and
    // liveNumbers below uses it.
    data::Connection& connection;
    // checkCandidate reads these columns by index 0–14, so the SELECT order must not change.
    // Column 11 joins country, province and region, and is blank only when all three are missing.
    data::Statement candidate{
        connection,
        QStringLiteral(
            "SELECT c.姓名, c.证件类型, c.证件号码, c.性别, c.出生日期, c.增选年度, c.提名渠道ID, c.提名单位名称,\n"
            "       c.候选人UUID, c.是否删除, 民族.名称,\n"
            "       coalesce(出生国.名称, '') || coalesce(出生省.名称, '') || coalesce(c.出生地地区, ''),\n"
            "       学部.名称, 学科.名称, 职称.名称\n"
            "  FROM 候选人 c\n"
            "  LEFT JOIN 字典民族 民族 ON 民族.ID = c.民族ID\n"
            "  LEFT JOIN 字典国家 出生国 ON 出生国.ID = c.出生地国家ID\n"
            "  LEFT JOIN 字典省市地区 出生省 ON 出生省.ID = c.出生地省市ID\n"
            "  LEFT JOIN 字典学部 学部 ON 学部.ID = c.拟提名学部ID\n"
            "  LEFT JOIN 字典学科 学科 ON 学科.ID = c.学科ID\n"
            "  LEFT JOIN 字典职称 职称 ON 职称.ID = c.技术职称ID\n"
            " WHERE c.ID = :id")};
    // Ordering by 序号 then ID decides which row checkEmployer treats as the printed one.
    data::Statement employer{connection,
                             QStringLiteral("SELECT 序号, 全称, 通讯地址, 邮编, 电话, 传真 FROM 候选人工作单位 WHERE "
                                            "候选人ID = :id ORDER BY 序号, ID")};
    data::Statement contact{connection,
                            QStringLiteral("SELECT 移动电话, 固定电话, 传真, 电子邮箱, 邮政编码, 家庭邮政编码 FROM "
                                           "候选人联系信息 WHERE 候选人ID = :id ORDER BY ID")};
    data::Statement supplement{connection,
                               QStringLiteral("SELECT 主要成就文档 FROM 候选人补充信息 WHERE 候选人ID = :id")};
    data::Statement socialPosts{connection,
                                QStringLiteral("SELECT 序号, 开始年月, 结束年月 FROM 候选人社会职务 "
                                               "WHERE 候选人ID = :id ORDER BY 序号, ID")};
    std::vector<std::pair<const printing::DossierSection*, std::unique_ptr<data::Statement>>> sections;
    // Read once when the pass is made; changes to candidates during a long pass are not seen.
    const QHash<QString, std::vector<LiveNumber>> numbers = liveNumbers(connection);
};

// Copies the checker's date and measures and keeps a reference to its connection, which must
// outlive the pass.
DossierCheckPass::DossierCheckPass(const DossierChecker& checker, QList<qint64> candidateIds)
    : m_prepared(std::make_unique<Prepared>(checker.m_connection)), m_today(checker.m_today),
      m_measures(checker.m_measures), m_candidateIds(std::move(candidateIds))
{
}

DossierCheckPass::~DossierCheckPass() = default;

// The do–while checks at least one candidate per call even with 0 ms, and a negative budget runs
// to the end. m_checked is advanced before the check runs, so a candidate whose check throws still
// counts as checked.
void DossierCheckPass::checkFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    do {
        if (done())
            return;
        checkCandidate(m_candidateIds[m_checked++]);
    } while (milliseconds < 0 || clock.elapsed() < milliseconds);
}

void DossierCheckPass::checkCandidate(qint64 id)
{
    // The binding order follows Prepared's member order; connection is bound but not used.
    [[maybe_unused]] auto& [connection, candidate, employer, contact, supplement, socialPosts, sections, numbers]
        = *m_prepared;
    Findings& findings = m_findings;
    // Reset before binding so rows left from the previous candidate are dropped.
    const auto readFor = [](data::Statement& statement, qint64 id) {
        statement.reset();
        statement.bindValue(1, id);
    };

    readFor(candidate, id);
    // An ID with no candidate row yields no findings.
    if (!candidate.step())
        return;
    const QString name = text(candidate, 0);
    const QString idNumber = text(candidate, 2);
    CandidateFindings found(findings, id, name, idNumber);
    const QString sex = text(candidate, 3);
    // Takes the first ten characters as yyyy-MM-dd; any other form gives an invalid date, which is
    // reported as empty.
    const QDate birthDate = QDate::fromString(text(candidate, 4).left(10), QStringLiteral("yyyy-MM-dd"));
    // When the channel column is 1, the nominating unit's name is not required.
    const bool byAcademicians = text(candidate, 6).toInt() == 1;
    // Live only when 是否删除 reads exactly "否"; NULL or any other value skips the duplicate-number
    // check.
    const bool live = text(candidate, 9) == QStringLiteral("否");

    const QString both = QStringLiteral("%1和%2").arg(lineOf(kCover, QStringLiteral("候选人姓名")),
                                                      lineOf(kPersonalInfo, QStringLiteral("姓名")));
    if (isBlank(name))
        found.emptyField(kCandidateTable, QStringLiteral("姓名"), QStringLiteral("姓名"), both);
    if (isBlank(sex))
        found.emptyField(kCandidateTable, QStringLiteral("性别"), QStringLiteral("性别"),
                         lineOf(kPersonalInfo, QStringLiteral("性别")));
    if (!birthDate.isValid())
        found.emptyField(kCandidateTable, QStringLiteral("出生日期"), QStringLiteral("出生日期"),
                         lineOf(kPersonalInfo, QStringLiteral("出生日期")));
    if (isBlank(text(candidate, 10)))
        found.emptyField(kCandidateTable, QStringLiteral("民族ID"), QStringLiteral("民族"),
                         lineOf(kPersonalInfo, QStringLiteral("民族")));
    if (isBlank(text(candidate, 11)))
        found.emptyField(kCandidateTable, QStringLiteral("出生地省市ID"), QStringLiteral("出生地"),
                         lineOf(kPersonalInfo, QStringLiteral("出生地")));
    if (isBlank(text(candidate, 12)))
        found.emptyField(kCandidateTable, QStringLiteral("拟提名学部ID"), QStringLiteral("拟提名学部"),
                         lineOf(kCover, QStringLiteral("拟提名学部")));
    if (isBlank(text(candidate, 13)))
        found.emptyField(
            kCandidateTable, QStringLiteral("学科ID"), QStringLiteral("学科"),
            QStringLiteral("%1和%2中的学科")
                .arg(lineOf(kCover, QStringLiteral("专业专长")), lineOf(kPersonalInfo, QStringLiteral("专业专长"))));
    if (isBlank(text(candidate, 14)))
        found.emptyField(kCandidateTable, QStringLiteral("技术职称ID"), QStringLiteral("专业技术职务"),
                         QStringLiteral("%1和%2").arg(lineOf(kCover, QStringLiteral("专业技术职务")),
                                                      lineOf(kPersonalInfo, QStringLiteral("专业技术职务"))));
    if (!byAcademicians && isBlank(text(candidate, 7)))
        found.emptyField(kCandidateTable, QStringLiteral("提名单位名称"), QStringLiteral("提名单位"),
                         lineOf(kCover, QStringLiteral("提名单位")));

    checkIdentityNumber(found, text(candidate, 1), idNumber, birthDate, sex, live, numbers, id);
    checkDates(found, birthDate, text(candidate, 5), m_today);

    readFor(employer, id);
    checkEmployer(found, employer);
    readFor(contact, id);
    checkContacts(found, contact);

    bool hasEducation = false;
    // Sections run in dossierSections() order, which is the order of their findings.
    for (auto& [section, statement] : sections) {
        readFor(*statement, id);
        checkSection(found, *section, *statement, hasEducation);
    }
    // Also fires when no section is named 学, since only that section sets hasEducation.
    if (!hasEducation)
        found.error(QStringLiteral("候选人主要学历"), QVariant(), QString(),
                    QStringLiteral("没有主要学历：%1将是空白，请至少填写一条。")
                        .arg(lineOf(kPersonalInfo, QStringLiteral("二、主要学历"))));

    readFor(socialPosts, id);
    checkSocialPosts(found, socialPosts);

    readFor(supplement, id);
    checkAchievements(found, supplement, m_measures, documentIdentity(text(candidate, 8), id));
}

// Each call builds a new pass, so statements are prepared and live numbers read again.
Findings DossierChecker::check(const QList<qint64>& candidateIds)
{
    DossierCheckPass pass(*this, candidateIds);
    pass.checkFor(-1);
    return pass.findings();
}

// Loads the stored document counts from the default path on every call.
Findings checkCandidates(data::Connection& connection, const QList<qint64>& candidateIds)
{
    DossierChecker checker(connection);
    checker.setDocumentMeasures(StoredDocumentMeasures(StoredDocumentMeasures::defaultPath()));
    return checker.check(candidateIds);
}

} // namespace qvr::checks
