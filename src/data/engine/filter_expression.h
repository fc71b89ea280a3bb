#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace qvr::data {

// A dataset filter written as text: comparisons of a field with a number or
// a quoted text ("学部ID=3", "名称<>'不分组'"), joined by AND or OR (AND binds tighter).
class FilterExpression {
public:
    // Throws DataError on text it cannot read.
    explicit FilterExpression(const QString& text);

    // `valueOf` gives a field's value by name (DataError for an unknown field).
    bool matches(const std::function<QVariant(const QString&)>& valueOf) const;

private:
    enum class Op { Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual };
    struct Comparison {
        QString field;
        Op op;
        QVariant operand;
    };
    // Disjunction of conjunctions.
    std::vector<std::vector<Comparison>> m_terms;
};

} // namespace qvr::data
