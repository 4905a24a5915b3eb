/*
 * Turns a filter text into a tree of conditions and tests a dataset's active record against it. A
 * recursive parser with one token of lookahead appends nodes to a flat vector, in which they refer
 * to one another by index, operands before the node that uses them. The calls have an order: parse
 * the text, bind it to a dataset so that field operands get their Field pointers, then match,
 * because evaluation follows those pointers unchecked. Syntax errors, unknown fields and literals
 * that do not convert surface as DbError.
 */
#include "FilterExpression.h"

#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"

#include <QRegularExpression>

#include <algorithm>

// The kind decides which members count: items for Or and And, a for Not, left alone for the null
// tests, and left, op and right for Compare. The others keep their defaults, so bind() can visit
// both operands of any node without looking at its kind.
struct FilterExpression::Node
{
    enum Kind { Or, And, Not, Compare, IsNull, IsNotNull } kind;
    enum Op { Eq, Ne, Lt, Gt, Le, Ge, Like } op = Eq;
    int a = -1;             // the operand of Not
    std::vector<int> items; // the operands of Or and And, in order (a chain is one node)

    struct Operand
    {
        bool isField = false;
        QString name;
        // Null until bind() sets it. The Field belongs to the dataset, so a bound expression must
        // not be evaluated after that dataset is gone.
        const Field *field = nullptr;
        QVariant literal; // QString for quoted text, double for numbers, invalid for null
    };
    Operand left;
    Operand right;
};

namespace { namespace KESTRUM_UNITY_ID {

struct Token
{
    // End is also the default, which advance() relies on to tell that no operator matched.
    enum Kind { End, Name, Text, Number, Op, Open, Close } kind = End;
    QString text;
    qsizetype pos = 0;
};

class Parser
{
public:
    // Reads the first token at once, so that each parse method finds its first token already in
    // m_tok and leaves the one after its own text there.
    Parser(const QString &text, std::vector<std::unique_ptr<FilterExpression::Node>> &nodes)
        : m_text(text)
        , m_nodes(nodes)
    {
        advance();
    }

    int parseAll()
    {
        // A complete condition may still be followed by something: in "a = 1 b" the tree for "a =
        // 1" is built, and the leftover "b" is refused here.
        const int root = parseOr();
        if (m_tok.kind != Token::End)
            fail(QStringLiteral("unexpected '%1'").arg(m_tok.text));
        return root;
    }

private:
    using Node = FilterExpression::Node;

    [[noreturn]] void fail(const QString &why) const
    {
        // A long text is shortened, so that the message stays readable.
        const QString shown = m_text.size() > 120 ? m_text.left(100) + QStringLiteral("...") : m_text;
        // The position is that of the current token's start, counted from 1. For an unterminated
        // text it therefore points at the opening quote, not at the end of the filter.
        throw DbError(QStringLiteral("Filter expression \"%1\": %2 at position %3")
                          .arg(shown, why)
                          .arg(m_tok.pos + 1));
    }

    // Counts one more level of brackets or "not" for the length of a scope: the parser calls
    // itself once per level, so the depth is bounded before it could exhaust the stack.
    class Level
    {
    public:
        explicit Level(Parser &parser)
            : m_parser(parser)
        {
            if (++m_parser.m_depth > FilterExpression::MaxDepth)
                throw DbError(QStringLiteral("The filter is nested too deeply (more than %1 levels of brackets or \"not\").")
                                  .arg(FilterExpression::MaxDepth));
        }
        ~Level() { --m_parser.m_depth; }
        Level(const Level &) = delete;
        Level &operator=(const Level &) = delete;

    private:
        Parser &m_parser;
    };

    bool isKeyword(const char *word) const
    {
        return m_tok.kind == Token::Name && m_tok.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    void advance()
    {
        const qsizetype n = m_text.size();
        while (m_pos < n && m_text.at(m_pos).isSpace())
            ++m_pos;
        // The fresh token has kind End, so running out of text needs no further work. Its position
        // is set before scanning because fail() reports it.
        m_tok = Token{};
        m_tok.pos = m_pos;
        if (m_pos >= n)
            return;
        const QChar c = m_text.at(m_pos);
        if (c == QLatin1Char('\'')) {
            QString s;
            qsizetype i = m_pos + 1;
            for (;;) {
                if (i >= n)
                    fail(QStringLiteral("unterminated text"));
                if (m_text.at(i) == QLatin1Char('\'')) {
                    // Two quotes in a row stand for one and do not end the text: 'O''Brien' is
                    // read as O'Brien.
                    if (i + 1 < n && m_text.at(i + 1) == QLatin1Char('\'')) {
                        s += QLatin1Char('\'');
                        i += 2;
                        continue;
                    }
                    break;
                }
                s += m_text.at(i++);
            }
            m_tok.kind = Token::Text;
            m_tok.text = s;
            m_pos = i + 1;
        } else if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
            // A quoted name runs to the first closing character, with no way to escape it, and may
            // hold spaces, as in [Post Name].
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
            const qsizetype end = m_text.indexOf(close, m_pos + 1);
            if (end < 0)
                fail(QStringLiteral("unterminated field name"));
            m_tok.kind = Token::Name;
            m_tok.text = m_text.mid(m_pos + 1, end - m_pos - 1);
            m_pos = end + 1;
        } else if (c.isDigit() || (c == QLatin1Char('.') && m_pos + 1 < n && m_text.at(m_pos + 1).isDigit())
                   || (c == QLatin1Char('-') && m_pos + 1 < n && m_text.at(m_pos + 1).isDigit()
                       && m_lastWasOperator)) {
            // A minus sign gets here only at the start of the text or after an operator or an
            // opening bracket, so "a = -5" holds the number -5 while "a -5" is an error. The loop
            // takes any run of digits and dots; "1.2.3" becomes one token, which parseOperand()
            // then refuses.
            qsizetype i = m_pos + 1;
            while (i < n && (m_text.at(i).isDigit() || m_text.at(i) == QLatin1Char('.')))
                ++i;
            m_tok.kind = Token::Number;
            m_tok.text = m_text.mid(m_pos, i - m_pos);
            m_pos = i;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            // Dots belong to the name, so a qualified name such as T.Surname is one token and is
            // looked up whole.
            qsizetype i = m_pos + 1;
            while (i < n && (m_text.at(i).isLetterOrNumber() || m_text.at(i) == QLatin1Char('_')
                             || m_text.at(i) == QLatin1Char('$') || m_text.at(i) == QLatin1Char('.')))
                ++i;
            m_tok.kind = Token::Name;
            m_tok.text = m_text.mid(m_pos, i - m_pos);
            m_pos = i;
        } else if (c == QLatin1Char('(')) {
            m_tok.kind = Token::Open;
            m_tok.text = c;
            ++m_pos;
        } else if (c == QLatin1Char(')')) {
            m_tok.kind = Token::Close;
            m_tok.text = c;
            ++m_pos;
        } else {
            // The two-character operators must come first: otherwise "<=" would be read as "<"
            // followed by a stray "=".
            static const char *const ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">"};
            for (const char *op : ops) {
                const QLatin1String o(op);
                if (QStringView(m_text).mid(m_pos).startsWith(o)) {
                    m_tok.kind = Token::Op;
                    m_tok.text = o;
                    m_pos += o.size();
                    break;
                }
            }
            if (m_tok.kind == Token::End) {
                m_tok.text = c;
                fail(QStringLiteral("unexpected '%1'").arg(c));
            }
        }
        // Decides whether a minus before a digit in the next token is a sign.
        m_lastWasOperator = m_tok.kind == Token::Op || m_tok.kind == Token::Open;
    }

    // Returns the node's index, which stays good as the vector grows because nodes are only
    // appended.
    int add(std::unique_ptr<Node> node)
    {
        m_nodes.push_back(std::move(node));
        return int(m_nodes.size()) - 1;
    }

    // One node for a whole chain "a or b or c", so that a long chain does not make a deep tree.
    int chain(Node::Kind kind, const char *keyword, int (Parser::*operand)())
    {
        // A lone operand is returned as it is, without a wrapping node: "a = 1" yields just its
        // Compare node, while "a = 1 or b = 2 or c = 3" yields one Or node with three items.
        const int first = (this->*operand)();
        if (!isKeyword(keyword))
            return first;
        auto node = std::make_unique<Node>();
        node->kind = kind;
        node->items.push_back(first);
        while (isKeyword(keyword)) {
            advance();
            node->items.push_back((this->*operand)());
        }
        return add(std::move(node));
    }

    // "or" binds loosest, so "a = 1 or b = 2 and c = 3" becomes an Or of the first comparison and
    // an And of the other two.
    int parseOr()
    {
        return chain(Node::Or, "or", &Parser::parseAnd);
    }

    int parseAnd()
    {
        return chain(Node::And, "and", &Parser::parseNot);
    }

    // "not" binds tighter than "and": "not a = 1 and b = 2" negates only the first comparison.
    // Brackets restart at parseOr() and leave no node of their own, just the index of what they
    // enclose.
    int parseNot()
    {
        if (isKeyword("not")) {
            // Must stay alive across the recursive call below, so that "not not a = 1" counts as
            // two levels.
            const Level level(*this);
            advance();
            auto node = std::make_unique<Node>();
            node->kind = Node::Not;
            node->a = parseNot();
            return add(std::move(node));
        }
        if (m_tok.kind == Token::Open) {
            const Level level(*this);
            advance();
            const int inner = parseOr();
            if (m_tok.kind != Token::Close)
                fail(QStringLiteral("')' expected"));
            advance();
            return inner;
        }
        return parseComparison();
    }

    Node::Operand parseOperand()
    {
        Node::Operand o;
        switch (m_tok.kind) {
        case Token::Name:
            // An unquoted word other than null is taken for a field name. Whether such a field
            // exists is not known until bind().
            if (isKeyword("null")) {
                o.literal = QVariant();
            } else {
                o.isField = true;
                o.name = m_tok.text;
            }
            break;
        case Token::Text:
            o.literal = m_tok.text;
            break;
        case Token::Number: {
            bool ok = false;
            const double v = m_tok.text.toDouble(&ok);
            if (!ok)
                fail(QStringLiteral("bad number '%1'").arg(m_tok.text));
            o.literal = v;
            break;
        }
        default:
            fail(QStringLiteral("a field name or value expected"));
        }
        advance();
        return o;
    }

    // Takes exactly one operator and no chain: in "a = b = c" the second "=" is left over and
    // parseAll() refuses it.
    int parseComparison()
    {
        auto node = std::make_unique<Node>();
        node->kind = Node::Compare;
        node->left = parseOperand();
        // The null tests have no right operand, so they return before the operator handling.
        if (isKeyword("is")) {
            advance();
            node->kind = Node::IsNull;
            if (isKeyword("not")) {
                node->kind = Node::IsNotNull;
                advance();
            }
            if (!isKeyword("null"))
                fail(QStringLiteral("'null' expected"));
            advance();
            return add(std::move(node));
        }
        if (isKeyword("like")) {
            node->op = Node::Like;
        } else if (m_tok.kind == Token::Op) {
            // This refers to the current token, so it must be used before advance() replaces that
            // token. The tokenizer makes only seven operator spellings, which leaves ">=" for the
            // last branch.
            const QString &t = m_tok.text;
            if (t == QLatin1String("="))
                node->op = Node::Eq;
            else if (t == QLatin1String("<>") || t == QLatin1String("!="))
                node->op = Node::Ne;
            else if (t == QLatin1String("<"))
                node->op = Node::Lt;
            else if (t == QLatin1String(">"))
                node->op = Node::Gt;
            else if (t == QLatin1String("<="))
                node->op = Node::Le;
            else
                node->op = Node::Ge;
        } else {
            fail(QStringLiteral("comparison operator expected"));
        }
        advance();
        node->right = parseOperand();
        return add(std::move(node));
    }

    QString m_text;
    std::vector<std::unique_ptr<FilterExpression::Node>> &m_nodes;
    qsizetype m_pos = 0;
    Token m_tok;
    // Starts true so that a filter may begin with a negative number, as in "-5 < a".
    bool m_lastWasOperator = true;
    int m_depth = 0;
};

using FilterNode = FilterExpression::Node;

// A field is read anew at each call, so one bound expression serves record after record as the
// active record changes.
QVariant value(const FilterNode::Operand &o)
{
    return o.isField ? o.field->value() : o.literal;
}

// A literal has no type of its own; ftUnknown lets compare() take the type from the other side.
FieldType type(const FilterNode::Operand &o)
{
    return o.isField ? o.field->dataType() : ftUnknown;
}

// Translates the pattern to a regular expression, escaping everything but the two wildcards. It is
// anchored at both ends, so 'S%n' accepts "Simpson" but not "Simpsons".
bool like(const QString &value, const QString &pattern, bool caseInsensitive)
{
    QString rx;
    for (const QChar c : pattern) {
        if (c == QLatin1Char('%'))
            rx += QLatin1String(".*");
        else if (c == QLatin1Char('_'))
            rx += QLatin1Char('.');
        else
            rx += QRegularExpression::escape(QString(c));
    }
    QRegularExpression re(QRegularExpression::anchoredPattern(rx),
                          caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                          : QRegularExpression::NoPatternOption);
    return re.match(value).hasMatch();
}

// -1, 0, 1; the field's type decides how a literal is read.
int compare(const QVariant &a, FieldType typeA, const QVariant &b, FieldType typeB, bool caseInsensitive)
{
    // The left field's type wins, then the right one's. With two literals neither is known, and
    // they compare as text.
    const FieldType type = typeA != ftUnknown ? typeA : typeB;
    switch (type) {
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftBCD: {
        // Quoted text against a numeric field is parsed, so '10' sorts after 9 as a number; text
        // that is no number raises DbError instead of failing the match.
        const double x = a.typeId() == QMetaType::QString ? fieldvalue::parseNumber(a.toString()) : a.toDouble();
        const double y = b.typeId() == QMetaType::QString ? fieldvalue::parseNumber(b.toString()) : b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case ftDateTime:
    case ftDate:
    case ftTime: {
        // Both sides become full timestamps, so a date field can be compared with a literal that
        // carries a time.
        const QVariant x = fieldvalue::convert(a, ftDateTime);
        const QVariant y = fieldvalue::convert(b, ftDateTime);
        const QDateTime dx = x.toDateTime(), dy = y.toDateTime();
        return dx < dy ? -1 : (dx > dy ? 1 : 0);
    }
    case ftBoolean: {
        // Text counts as true by its first letter, which lets a boolean field be compared with
        // 'TRUE' or 'Y'. False sorts before true.
        const bool x = a.typeId() == QMetaType::QString ? fieldvalue::textIsTrue(a.toString()) : a.toBool();
        const bool y = b.typeId() == QMetaType::QString ? fieldvalue::textIsTrue(b.toString()) : b.toBool();
        return int(x) - int(y);
    }
    default: {
        const int c = QString::compare(fieldvalue::toText(a, typeA), fieldvalue::toText(b, typeB),
                                       caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        // QString::compare promises only the sign of its result, so it is reduced to -1, 0 or 1.
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

bool isText(FieldType t)
{
    return t == ftString || t == ftMemo || t == ftUnknown;
}

// Recurses by node index, to a depth the parser's level limit keeps bounded. Or and And stop at
// the first item that settles the result, so a later item whose literal would not convert may go
// unnoticed for a record.
bool evaluate(const std::vector<std::unique_ptr<FilterNode>> &nodes, int index, FilterOptions options)
{
    const FilterNode &n = *nodes[size_t(index)];
    switch (n.kind) {
    case FilterNode::Or:
        return std::any_of(n.items.begin(), n.items.end(), [&](int item) { return evaluate(nodes, item, options); });
    case FilterNode::And:
        return std::all_of(n.items.begin(), n.items.end(), [&](int item) { return evaluate(nodes, item, options); });
    case FilterNode::Not:
        return !evaluate(nodes, n.a, options);
    case FilterNode::IsNull:
        return value(n.left).isNull();
    case FilterNode::IsNotNull:
        return !value(n.left).isNull();
    case FilterNode::Compare:
        break;
    }
    const QVariant a = value(n.left);
    const QVariant b = value(n.right);
    const bool ci = options.testFlag(foCaseInsensitive);
    // Nulls follow two-valued logic, unlike SQL: with Salary null, "Salary > 5" is false, but both
    // "Salary <> 5" and "not Salary > 5" are true. Handling them here also means the comparisons
    // below get two non-null values.
    if (a.isNull() || b.isNull()) {
        const bool bothNull = a.isNull() && b.isNull();
        if (n.op == FilterNode::Eq)
            return bothNull;
        if (n.op == FilterNode::Ne)
            return !bothNull;
        return false;
    }
    const FieldType ta = type(n.left), tb = type(n.right);
    if (n.op == FilterNode::Like)
        return like(fieldvalue::toText(a, ta), fieldvalue::toText(b, tb), ci);
    // A text literal ending in "*" compared with a text field: starts with.
    if ((n.op == FilterNode::Eq || n.op == FilterNode::Ne) && !options.testFlag(foNoPartialCompare)
        && n.left.isField && !n.right.isField && isText(ta) && b.typeId() == QMetaType::QString
        && b.toString().endsWith(QLatin1Char('*'))) {
        // For 'Smi*' the prefix is "Smi", so "Smith" passes with "=" and fails with "<>".
        QString prefix = b.toString();
        prefix.chop(1);
        const bool starts = fieldvalue::toText(a, ta).startsWith(prefix, ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return n.op == FilterNode::Eq ? starts : !starts;
    }
    const int c = compare(a, ta, b, tb, ci);
    switch (n.op) {
    case FilterNode::Eq:
        return c == 0;
    case FilterNode::Ne:
        return c != 0;
    case FilterNode::Lt:
        return c < 0;
    case FilterNode::Gt:
        return c > 0;
    case FilterNode::Le:
        return c <= 0;
    case FilterNode::Ge:
        return c >= 0;
    // Like has already returned above; the case is here so that the switch covers the whole enum.
    case FilterNode::Like:
        break;
    }
    return false;
}

} } // namespace KESTRUM_UNITY_ID

// These are defaulted here and not in the header because destroying the vector's unique_ptr
// elements needs the complete Node type.
FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(FilterExpression &&) noexcept = default;
FilterExpression &FilterExpression::operator=(FilterExpression &&) noexcept = default;

FilterExpression FilterExpression::parse(const QString &text)
{
    FilterExpression e;
    // Blank text keeps the root at -1, which matches() reads as "no filter".
    if (text.trimmed().isEmpty())
        return e;
    KESTRUM_UNITY_ID::Parser parser(text, e.m_nodes);
    e.m_root = parser.parseAll();
    return e;
}

bool FilterExpression::isEmpty() const
{
    return m_root < 0;
}

// Looks each name up once, so that matching does no searching. Binding again to another dataset
// replaces the pointers; if a name is missing, operands visited before it already point at the new
// dataset.
void FilterExpression::bind(const Query &dataSet)
{
    for (auto &node : m_nodes) {
        for (Node::Operand *o : {&node->left, &node->right}) {
            if (!o->isField)
                continue;
            o->field = dataSet.findField(o->name);
            if (!o->field)
                throw DbError(QStringLiteral("Filter expression: field '%1' not found").arg(o->name));
        }
    }
}

bool FilterExpression::matches(FilterOptions options) const
{
    // An expression without a root passes any record and needs no bind().
    return m_root < 0 || KESTRUM_UNITY_ID::evaluate(m_nodes, m_root, options);
}
