/*
 * Turns the text typed for each field into an SQL condition with bound parameters and sets it as
 * the dataset's filter. execute copies the kept values and options into the widgets; OK copies
 * them back with takeInput and calls applyFilter, which gets its condition from buildCondition and
 * termSql. The values live in m_values and not in the table, so a program can set them and apply
 * the filter without showing the dialog. What the user types travels as parameters; the SQL text
 * itself holds column names, fixed keywords and operators from a fixed list.
 */
#include "FilterDialog.h"

#include "DBDataLink.h"
#include "DataSource.h"
#include "Database.h"
#include "Field.h"
#include "Query.h"
#include "SqlDialect.h"
#include "UnityId.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

// Splits at a joining word ("or", "and") standing between blanks, without regard to case.
QStringList splitWord(const QString &text, const QString &word)
{
    // Blanks are required on both sides, so "Oregon or Iowa" gives "Oregon" and "Iowa" and the
    // "Or" inside the name is left alone. The word goes into the expression unescaped and must be
    // plain letters.
    const QRegularExpression re(QStringLiteral("\\s+%1\\s+").arg(word), QRegularExpression::CaseInsensitiveOption);
    QStringList parts = text.split(re);
    for (QString &p : parts)
        p = p.trimmed();
    return parts;
}

// A LIKE pattern from the user's text: "%" stays a wildcard, "_" and "\" are literal.
QString likePattern(QString text)
{
    // The backslash goes first: done second, it would double the backslashes just put before "_".
    // The text a_b becomes a\_b.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    text.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return text;
}

// An operator in front of a term; returns the term without it.
QString filterOperator(const QString &term, QString &op)
{
    // Two-character operators stand first; otherwise "<=5" would match "<" and leave "=5" as the
    // value.
    static const QStringList ops{QStringLiteral("<="), QStringLiteral(">="), QStringLiteral("<>"),
                                 QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("=")};
    for (const QString &candidate : ops) {
        if (term.startsWith(candidate)) {
            op = candidate;
            return term.mid(candidate.size()).trimmed();
        }
    }
    // A term without an operator means equality, so op is set on each path.
    op = QStringLiteral("=");
    return term;
}

bool isNumber(FieldType type)
{
    return type == ftInteger || type == ftLargeint || type == ftFloat || type == ftBCD;
}

bool isDate(FieldType type)
{
    return type == ftDate || type == ftDateTime || type == ftTime;
}

} } // namespace KESTRUM_UNITY_ID

FilterDialog::FilterDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlgFilter"));
    setWindowTitle(QStringLiteral("Filter by What..."));
    auto *layout = new QVBoxLayout(this);
    m_table = new QTableWidget(0, 2, this);
    m_table->setObjectName(QStringLiteral("grdFields"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Field"), QStringLiteral("Value")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->verticalHeader()->hide();
    layout->addWidget(m_table);

    auto *options = new QHBoxLayout;
    auto *matchBox = new QGroupBox(QStringLiteral("Match"), this);
    auto *matchLayout = new QVBoxLayout(matchBox);
    // A button's index is its match type: takeInput casts it to MatchType and execute uses m_match
    // to pick the button, so both arrays follow that enum.
    const char *const matchNames[3] = {"rbnMatchStart", "rbnMatchExact", "rbnMatchAnywhere"};
    const char *const matchTexts[3] = {"&Start of value", "&Exact", "&Anywhere in value"};
    for (int i = 0; i < 3; ++i) {
        m_matchButtons[i] = new QRadioButton(QString::fromLatin1(matchTexts[i]), matchBox);
        m_matchButtons[i]->setObjectName(QString::fromLatin1(matchNames[i]));
        matchLayout->addWidget(m_matchButtons[i]);
    }
    m_caseBox = new QCheckBox(QStringLiteral("&Case sensitive"), matchBox);
    m_caseBox->setObjectName(QStringLiteral("chkCaseSensitive"));
    matchLayout->addWidget(m_caseBox);
    options->addWidget(matchBox);
    auto *joinBox = new QGroupBox(QStringLiteral("Records"), this);
    auto *joinLayout = new QVBoxLayout(joinBox);
    // Radio buttons exclude one another within one parent, so this pair needs a box of its own to
    // stay independent of the match buttons.
    m_allButton = new QRadioButton(QStringLiteral("Matching a&ll values"), joinBox);
    m_allButton->setObjectName(QStringLiteral("rbnMatchAll"));
    m_anyButton = new QRadioButton(QStringLiteral("Matching an&y value"), joinBox);
    m_anyButton->setObjectName(QStringLiteral("rbnMatchAny"));
    joinLayout->addWidget(m_allButton);
    joinLayout->addWidget(m_anyButton);
    joinLayout->addStretch();
    options->addWidget(joinBox);
    layout->addLayout(options);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    // The reset role neither accepts nor rejects: Clear empties the cells, and the dataset keeps
    // its filter until OK.
    QPushButton *clear = buttons->addButton(QStringLiteral("C&lear"), QDialogButtonBox::ResetRole);
    clear->setObjectName(QStringLiteral("cmdClear"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The input is taken before the filter is tried. When that fails, the dialog stays open
        // with the text still in its cells.
        takeInput();
        if (DBDataLink::run([this] { applyFilter(); }))
            accept();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        for (int row = 0; row < m_table->rowCount(); ++row)
            m_table->item(row, 1)->setText(QString());
    });
    resize(420, 360);
}

void FilterDialog::setDataSource(DataSource *source)
{
    m_source = source;
}

Query *FilterDialog::dataSet() const
{
    return m_source ? m_source->dataSet() : nullptr;
}

void FilterDialog::setFields(const QStringList &fieldNames)
{
    m_fields = fieldNames;
}

void FilterDialog::setFieldValue(const QString &fieldName, const QString &value)
{
    // Names are upper-cased in each access, so "City" and "CITY" are one entry. Blank text removes
    // the entry, which means no condition on that field.
    if (value.trimmed().isEmpty())
        m_values.remove(fieldName.toUpper());
    else
        m_values.insert(fieldName.toUpper(), value.trimmed());
}

QString FilterDialog::fieldValue(const QString &fieldName) const
{
    return m_values.value(fieldName.toUpper());
}

void FilterDialog::clearFieldValues()
{
    m_values.clear();
}

// Makes one comparison from one term and adds its parameters to values. The counter is the
// caller's and runs on over all terms and fields, so names such as flt0 and flt1 do not repeat
// within a condition. Throws DbError for a date that cannot be read.
QString FilterDialog::termSql(const Field &field, const QString &column, const QString &term, int &counter,
                              QVariantMap &values) const
{
    // Tested before the field's type, so null and not null work on numbers and dates as well as on
    // text.
    if (term.compare(QStringLiteral("null"), Qt::CaseInsensitive) == 0)
        return column + QStringLiteral(" IS NULL");
    if (term.compare(QStringLiteral("not null"), Qt::CaseInsensitive) == 0)
        return column + QStringLiteral(" IS NOT NULL");
    auto param = [&](const QVariant &value) {
        const QString name = QStringLiteral("flt%1").arg(counter++);
        values.insert(name, value);
        return QLatin1Char(':') + name;
    };
    const FieldType type = field.dataType();
    if (KESTRUM_UNITY_ID::isNumber(type)) {
        QString op;
        const QString text = KESTRUM_UNITY_ID::filterOperator(term, op);
        const double number = fieldvalue::parseNumber(text);
        // A whole number is bound as an integer for integer fields. With 2.5 the cast gives 2, the
        // two differ, and 2.5 is bound as it is instead of being cut.
        const QVariant value = (type == ftInteger || type == ftLargeint) && number == qint64(number)
            ? QVariant(qint64(number))
            : QVariant(number);
        return QStringLiteral("%1 %2 %3").arg(column, op, param(value));
    }
    if (KESTRUM_UNITY_ID::isDate(type)) {
        QString op;
        const QString text = KESTRUM_UNITY_ID::filterOperator(term, op);
        const QDateTime when = fieldvalue::parseDateTime(text);
        if (!when.isValid())
            throw DbError(QStringLiteral("'%1' is not a valid date").arg(text));
        // A date stands for its whole day and a typed time is dropped. "=" on 5 March becomes from
        // 5 March 00:00 up to, but not including, 6 March 00:00, which also finds values with a
        // time of day.
        const QDateTime day(when.date(), QTime(0, 0));
        const QDateTime nextDay = day.addDays(1);
        if (op == QLatin1String("="))
            return QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(column, param(day), param(nextDay));
        if (op == QLatin1String("<>"))
            return QStringLiteral("(%1 < %2 OR %1 >= %3)").arg(column, param(day), param(nextDay));
        if (op == QLatin1String("<"))
            return QStringLiteral("%1 < %2").arg(column, param(day));
        // The bound is the next midnight, so that records from later on the day itself are
        // included; ">" starts at that same midnight to leave them out.
        if (op == QLatin1String("<="))
            return QStringLiteral("%1 < %2").arg(column, param(nextDay));
        if (op == QLatin1String(">"))
            return QStringLiteral("%1 >= %2").arg(column, param(nextDay));
        // Only ">=" is left at this point.
        return QStringLiteral("%1 >= %2").arg(column, param(day));
    }
    // Text.
    QString pattern;
    bool like = true;
    // A "%" typed by the user takes over from the match setting: "Sm%th" is used as it stands,
    // even under MatchExact.
    if (term.contains(QLatin1Char('%'))) {
        pattern = KESTRUM_UNITY_ID::likePattern(term);
    } else {
        switch (m_match) {
        case MatchStart:
            pattern = KESTRUM_UNITY_ID::likePattern(term) + QLatin1Char('%');
            break;
        case MatchAnywhere:
            pattern = QLatin1Char('%') + KESTRUM_UNITY_ID::likePattern(term) + QLatin1Char('%');
            break;
        case MatchExact:
            // Compared with "=", where "_" and the backslash have no special meaning, so the term
            // must not be escaped.
            pattern = term;
            like = false;
            break;
        }
    }
    // Without case, the database folds both sides with its own upper(), so column and value follow
    // the same rules.
    const QString lhs = m_caseSensitive ? column : QStringLiteral("upper(%1)").arg(column);
    const QString rhs = m_caseSensitive ? param(pattern) : QStringLiteral("upper(%1)").arg(param(pattern));
    if (!like)
        return QStringLiteral("%1 = %2").arg(lhs, rhs);
    // ESCAPE names the backslash that likePattern puts before literal characters.
    return QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(lhs, rhs);
}

// Splits each value at "or" first and then at "and", so "and" binds tighter: "a or b and c"
// becomes (a OR (b AND c)), each letter standing for its comparison. With no dataset or no usable
// value the SQL is empty.
FilterDialog::Condition FilterDialog::buildCondition() const
{
    Condition result;
    Query *q = dataSet();
    if (!q)
        return result;
    QStringList parts;
    int counter = 0;
    for (auto it = m_values.constBegin(); it != m_values.constEnd(); ++it) {
        const Field *f = q->findField(it.key());
        // A value that cannot be used is passed over here but stays in m_values.
        if (!f || f->isCalculated() || f->dataType() == ftBlob)
            continue;
        if (!SqlDialect::isIdentifier(f->fieldName()))
            continue; // not a plain column name: it cannot be put in the WHERE clause
        const Database *db = q->database();
        const QString column = db ? db->dialect().quoteIdentifier(f->fieldName()) : f->fieldName();
        QStringList alternatives;
        for (const QString &either : KESTRUM_UNITY_ID::splitWord(it.value(), QStringLiteral("or"))) {
            QStringList all;
            for (const QString &term : KESTRUM_UNITY_ID::splitWord(either, QStringLiteral("and"))) {
                if (!term.isEmpty())
                    all << termSql(*f, column, term, counter, result.values);
            }
            if (!all.isEmpty())
                alternatives << (all.size() == 1 ? all.first() : QLatin1Char('(') + all.join(QStringLiteral(" AND ")) + QLatin1Char(')'));
        }
        // The parentheses keep one field's OR from mixing with the AND that may join it to the
        // next field.
        if (!alternatives.isEmpty())
            parts << QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    result.sql = parts.join(m_matchAll ? QStringLiteral(" AND ") : QStringLiteral(" OR "));
    return result;
}

void FilterDialog::applyFilter()
{
    Query *q = dataSet();
    if (!q)
        return;
    // Built before the dataset is touched: a bad date throws here and leaves the former filter in
    // place.
    const Condition condition = buildCondition();
    q->setSqlFilter(condition.sql, condition.values);
    q->open();
}

// Only the dataset's filter goes; the values stay in m_values and are offered again by the next
// execute.
void FilterDialog::clearFilter()
{
    if (Query *q = dataSet())
        q->clearSqlFilter();
}

bool FilterDialog::filterActive() const
{
    const Query *q = dataSet();
    return q && !q->sqlFilter().trimmed().isEmpty();
}

void FilterDialog::fillTable()
{
    m_table->setRowCount(0);
    Query *q = dataSet();
    if (!q)
        return;
    QStringList names = m_fields;
    // With no list set, the dataset's own fields are offered in the order it gives them.
    if (names.isEmpty())
        names = q->fieldNames();
    for (const QString &name : std::as_const(names)) {
        const Field *f = q->findField(name);
        if (!f || f->isCalculated() || f->dataType() == ftBlob)
            continue;
        const int row = m_table->rowCount();
        m_table->insertRow(row);
        auto *label = new QTableWidgetItem(f->displayLabel());
        label->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        // The label shown can differ from the field's name, so takeInput reads the name from here.
        label->setData(Qt::UserRole, f->fieldName());
        m_table->setItem(row, 0, label);
        m_table->setItem(row, 1, new QTableWidgetItem(fieldValue(f->fieldName())));
    }
    m_table->resizeColumnToContents(0);
}

// The table replaces all kept values: one set earlier for a field that has no row is dropped.
void FilterDialog::takeInput()
{
    m_values.clear();
    for (int row = 0; row < m_table->rowCount(); ++row)
        setFieldValue(m_table->item(row, 0)->data(Qt::UserRole).toString(), m_table->item(row, 1)->text());
    for (int i = 0; i < 3; ++i) {
        if (m_matchButtons[i]->isChecked())
            m_match = MatchType(i);
    }
    m_caseSensitive = m_caseBox->isChecked();
    m_matchAll = m_allButton->isChecked();
}

// The widgets are filled from the members at each call, so text typed before a Cancel does not
// come back.
bool FilterDialog::execute()
{
    fillTable();
    m_matchButtons[m_match]->setChecked(true);
    m_caseBox->setChecked(m_caseSensitive);
    (m_matchAll ? m_allButton : m_anyButton)->setChecked(true);
    return exec() == QDialog::Accepted;
}
