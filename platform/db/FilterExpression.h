#pragma once

#include "DataSetTypes.h"

#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class Field;
class Query;

// A dataset's filter text, as the engine's filters read it:
//   Surname = 'Smith' and (Dept = 'Sales' or Dept = 'IT') and not Left = 'TRUE'
//   Salary >= 1000.5, StartDate < '01/02/2020', Notes is null, [Post Name] <> 'X'
//   Surname = 'Smi*'   (starts with, unless foNoPartialCompare)
//   Surname like 'S%n' (% any text, _ one character)
// Operators = <> != < > <= >= like, "is [not] null", and / or / not, parentheses (at most
// MaxDepth levels of parentheses and "not" one inside another). Values
// are literals in single quotes (doubled inside), numbers or null; text compares with case
// unless foCaseInsensitive; dates in quotes as "dd/mm/yyyy" or ISO.
class FilterExpression
{
public:
    FilterExpression();
    ~FilterExpression();
    FilterExpression(FilterExpression &&) noexcept;
    FilterExpression &operator=(FilterExpression &&) noexcept;

    // The most levels of brackets and "not" one inside another that a filter may have.
    static constexpr int MaxDepth = 200;

    // Parses the text; raises DbError with the position of a syntax error, and "The filter is
    // nested too deeply" beyond MaxDepth levels.
    static FilterExpression parse(const QString &text);
    bool isEmpty() const;

    // Resolves field names against the dataset's fields; raises DbError for an unknown one.
    void bind(const Query &dataSet);
    // Whether the dataset's active record passes.
    bool matches(FilterOptions options) const;

    struct Node;

private:
    std::vector<std::unique_ptr<Node>> m_nodes;
    int m_root = -1;
};
