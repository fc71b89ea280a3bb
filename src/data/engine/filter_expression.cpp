/*
 * Parses a filter text into groups of AND-joined comparisons, with OR between the groups, and then
 * tests rows against it through a field lookup that the caller supplies. A private Reader walks
 * the text with one cursor. Each of its calls skips blanks and consumes one token, and fail throws
 * DataError quoting the whole text. The constructor reads comparison after comparison and closes a
 * group at each OR. matches returns true as soon as one group has every comparison true.
 */
#include "filter_expression.h"

#include "engine_error.h"
#include "field.h"

namespace qvr::data {

namespace {

// Keeps a reference to the text, so the string passed in must outlive the reader.
class Reader {
public:
    explicit Reader(const QString& text) : m_text(text) { }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && m_text.at(m_pos).isSpace())
            ++m_pos;
    }
    bool atEnd()
    {
        skipBlanks();
        return m_pos >= m_text.size();
    }
    // Matches the word case-insensitively only when a blank, a '[' or the end follows it, so
    // "ORDER" is not taken as OR.
    bool keyword(const char* word)
    {
        skipBlanks();
        const QString w = QString::fromLatin1(word);
        if (m_text.mid(m_pos, w.size()).compare(w, Qt::CaseInsensitive) != 0)
            return false;
        const int after = m_pos + int(w.size());
        if (after < m_text.size() && !m_text.at(after).isSpace() && m_text.at(after) != QLatin1Char('['))
            return false;
        m_pos = after;
        return true;
    }
    // A name in brackets may hold blanks and operator signs; a bare name ends at a blank or at any
    // of = < > '.
    QString identifier()
    {
        skipBlanks();
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('[')) {
            const int close = int(m_text.indexOf(QLatin1Char(']'), m_pos));
            if (close < 0)
                fail();
            QString name = m_text.mid(m_pos + 1, close - m_pos - 1);
            m_pos = close + 1;
            return name;
        }
        const int start = m_pos;
        while (m_pos < m_text.size() && !m_text.at(m_pos).isSpace()
               && !QStringLiteral("=<>'").contains(m_text.at(m_pos)))
            ++m_pos;
        if (m_pos == start)
            fail();
        return m_text.mid(start, m_pos - start);
    }
    QString op()
    {
        skipBlanks();
        // Two-character operators are tried first, so that "<=" is not read as "<" followed by a
        // stray "=".
        for (const char* candidate : {"<>", "<=", ">=", "=", "<", ">"}) {
            QString o = QString::fromLatin1(candidate);
            if (m_text.mid(m_pos, o.size()) == o) {
                m_pos += int(o.size());
                return o;
            }
        }
        fail();
    }
    QVariant operand()
    {
        skipBlanks();
        // Inside quotes a doubled quote stands for one quote, so 'it''s' yields it's; text that
        // ends before the closing quote fails.
        if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\'')) {
            QString value;
            ++m_pos;
            while (m_pos < m_text.size()) {
                const QChar c = m_text.at(m_pos++);
                if (c == QLatin1Char('\'')) {
                    if (m_pos < m_text.size() && m_text.at(m_pos) == QLatin1Char('\'')) {
                        value += c;
                        ++m_pos;
                        continue;
                    }
                    return value;
                }
                value += c;
            }
            fail();
        }
        // An unquoted operand runs to the next blank. NULL in any letter case gives a null value,
        // and anything else must read as a number.
        const int start = m_pos;
        while (m_pos < m_text.size() && !m_text.at(m_pos).isSpace())
            ++m_pos;
        bool ok = false;
        const QString token = m_text.mid(start, m_pos - start);
        if (token.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
            return QVariant();
        const double number = token.toDouble(&ok);
        if (!ok)
            fail();
        return number;
    }
    [[noreturn]] void fail() const { throw DataError(QStringLiteral("无法识别的筛选条件：%1").arg(m_text)); }

private:
    const QString& m_text;
    int m_pos = 0;
};

} // namespace

FilterExpression::FilterExpression(const QString& text)
{
    Reader reader(text);
    std::vector<Comparison> conjunction;
    while (true) {
        Comparison comparison;
        comparison.field = reader.identifier();
        const QString op = reader.op();
        if (op == QLatin1String("="))
            comparison.op = Op::Equal;
        else if (op == QLatin1String("<>"))
            comparison.op = Op::NotEqual;
        else if (op == QLatin1String("<"))
            comparison.op = Op::Less;
        else if (op == QLatin1String(">"))
            comparison.op = Op::Greater;
        else if (op == QLatin1String("<="))
            comparison.op = Op::LessEqual;
        else
            comparison.op = Op::GreaterEqual;
        comparison.operand = reader.operand();
        conjunction.push_back(comparison);
        // Example: "A=1 AND B='x' OR C<>2" leaves m_terms as [[A=1, B='x'], [C<>2]].
        if (reader.atEnd())
            break;
        if (reader.keyword("AND"))
            continue;
        if (reader.keyword("OR")) {
            m_terms.push_back(std::move(conjunction));
            conjunction.clear();
            continue;
        }
        // After a comparison, anything other than AND, OR or the end of the text is rejected.
        reader.fail();
    }
    m_terms.push_back(std::move(conjunction));
}

bool FilterExpression::matches(const std::function<QVariant(const QString&)>& valueOf) const
{
    for (const auto& conjunction : m_terms) {
        bool all = true;
        for (const Comparison& c : conjunction) {
            const QVariant value = valueOf(c.field);
            bool result = false;
            // When either side is null, only = (both null) and <> (exactly one null) can be true;
            // every ordering operator gives false.
            if (value.isNull() || c.operand.isNull()) {
                const bool same = value.isNull() && c.operand.isNull();
                result = c.op == Op::Equal ? same : c.op == Op::NotEqual ? !same : false;
            } else {
                int order = 0;
                bool numeric = false;
                // The comparison is numeric only when the operand is a number and the field value
                // converts to a double. A field value "10" against 9 therefore gives 10 > 9, but
                // against '9' both sides compare as case-sensitive text, where "10" sorts before
                // "9".
                if (c.operand.typeId() == QMetaType::Double) {
                    const double v = value.toDouble(&numeric);
                    if (numeric) {
                        const double o = c.operand.toDouble();
                        order = v < o ? -1 : v > o ? 1 : 0;
                    }
                }
                if (!numeric)
                    order = value.toString().compare(c.operand.toString());
                switch (c.op) {
                case Op::Equal:
                    result = order == 0;
                    break;
                case Op::NotEqual:
                    result = order != 0;
                    break;
                case Op::Less:
                    result = order < 0;
                    break;
                case Op::Greater:
                    result = order > 0;
                    break;
                case Op::LessEqual:
                    result = order <= 0;
                    break;
                case Op::GreaterEqual:
                    result = order >= 0;
                    break;
                }
            }
            // One false comparison ends its group, and the next group is tried.
            if (!result) {
                all = false;
                break;
            }
        }
        if (all)
            return true;
    }
    return false;
}

} // namespace qvr::data
