/*
 * Builds the SQL by which a translation editor reads and saves texts in the tables lang and LABEL.
 * Nothing is kept between calls: a function that touches translations first turns the language
 * code into a column through LangColumn or LabelColumn. Column names go into the SQL text, since
 * they cannot be bound, whereas keys and texts are bound as parameters. Without a column, reads
 * give empty translations and saves return 0 without touching the table.
 */
#include "uTranslateEditor.h"

#include "Database.h"
#include "IniFile.h"
#include "SqlDialect.h"
#include "uTranslate.h"

#include <QSet>
#include <QStringList>

namespace translateedit {

namespace {

// A LIKE pattern matching the text as it stands ("\" escapes the wildcards).
QString likeLiteral(const QString &text)
{
    QString out;
    for (const QChar c : text) {
        // The backslash is escaped too, as it would otherwise act on the character after it. btn_1
        // becomes btn\_1.
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QList<TextRow> readTexts(Database &lang, const QString &code, const QString &where, const QVariantMap &params)
{
    const QString column = LangColumn(lang, code);
    // Without a column the query still runs and selects a constant empty text under the same
    // alias, so keys and English texts are listed all the same. The where argument is pasted in as
    // SQL: pass fixed text there and put its values in params.
    const QString target = column.isEmpty() ? QStringLiteral("''") : lang.dialect().quoteIdentifier(column);
    const ResultSet rows = lang.select(QStringLiteral("select Objeto, EN, ") + target + QStringLiteral(" as TARGETTEXT from lang where ") + where
                                           + QStringLiteral(" order by Objeto"),
                                       params);
    QList<TextRow> out;
    for (int i = 0; i < rows.rows.size(); ++i)
        out << TextRow{rows.value(i, QStringLiteral("Objeto")).toString(), rows.value(i, QStringLiteral("EN")).toString(),
                       rows.value(i, QStringLiteral("TARGETTEXT")).toString()};
    return out;
}

// The key from its first "." on, in upper case, as a LIKE pattern after "%".
QString correspondingPattern(const QString &objeto)
{
    // frmA.btn_Ok.Caption gives %.BTN\_OK.CAPTION; a key without a dot is used whole. The pattern
    // only works against upper(Objeto) and with the escape clause.
    const int dot = objeto.indexOf(QLatin1Char('.'));
    return QStringLiteral("%") + likeLiteral((dot < 0 ? objeto : objeto.mid(dot)).toUpper());
}

} // namespace

Target ReadTarget()
{
    IniFile ini(QStringLiteral("Reraru.Ini"));
    Target target{ini.readString(QStringLiteral("General"), QStringLiteral("ToLang")).trimmed(),
                  ini.readString(QStringLiteral("General"), QStringLiteral("ToLangDescription")).trimmed()};
    // A missing ToLang already leaves the code empty, so only the description needs a test. The
    // description may still be filled when the code is empty: test the code.
    if (target.description.isEmpty())
        target.code.clear();
    return target;
}

QString LangColumn(Database &lang, const QString &code)
{
    const QString upper = code.toUpper();
    // The language list is asked first, so text that is no language code reaches neither the
    // catalogue lookup nor, through the result, a statement.
    if (!IsLanguageCode(upper) || !lang.fieldExists(QStringLiteral("lang"), upper))
        return {};
    return upper;
}

QString LabelColumn(Database &label, const QString &code)
{
    const QString column = QStringLiteral("CAPTION") + code.toUpper();
    // The empty code needs its own test: it would give plain CAPTION, the English column, and
    // saving a translation would then overwrite the English caption.
    if (code.isEmpty() || !SqlDialect::isIdentifier(column) || !label.fieldExists(QStringLiteral("LABEL"), column))
        return {};
    return column;
}

QString TextKind(const QString &objeto)
{
    // The order decides when a key fits several kinds: frmA.cboType.Hint2 is a Hint, but
    // frmA.cboType.Title2 is a Combo Box Item, as that test comes before Title. Case matters here.
    if (objeto.contains(QStringLiteral(".Hint")))
        return QStringLiteral("Hint");
    if (objeto.contains(QStringLiteral(".Caption")))
        return QStringLiteral("Caption");
    if (objeto.contains(QStringLiteral(".cbo")) && !objeto.isEmpty() && objeto.back().isDigit())
        return QStringLiteral("Combo Box Item");
    if (objeto.contains(QStringLiteral(".Title")))
        return QStringLiteral("Title");
    if (objeto.contains(QStringLiteral(".DisplayLabel")))
        return QStringLiteral("Display Label");
    return QStringLiteral("Unknown");
}

int CaptureTexts(Database &lang, const QString &form, const QList<QPair<QString, QString>> &texts)
{
    // The table's widths: longer keys cannot be stored, longer texts are cut.
    constexpr int keyWidth = 150, textWidth = 500;
    QSet<QString> stored;
    const ResultSet rows = lang.select(QStringLiteral("select Objeto from lang where upper(Form) = :f"), {{QStringLiteral("f"), form.toUpper()}});
    for (int i = 0; i < rows.rows.size(); ++i)
        stored.insert(rows.value(i, QStringLiteral("Objeto")).toString());
    QList<QVariantMap> missing;
    for (const auto &[objeto, english] : texts) {
        // A key that is too long is skipped, not cut, because a cut key would be a different key.
        // Skipped keys are not in the returned number.
        if (objeto.size() > keyWidth || stored.contains(objeto))
            continue;
        // Noting the key at once keeps one that is listed twice in texts from being inserted
        // twice; its first English text is kept.
        stored.insert(objeto);
        missing << QVariantMap{{QStringLiteral("f"), form}, {QStringLiteral("o"), objeto}, {QStringLiteral("e"), english.left(textWidth)}};
    }
    if (!missing.isEmpty())
        lang.executeEach(QStringLiteral("insert into lang (Form, Objeto, EN) values (:f, :o, :e)"), missing);
    return int(missing.size());
}

QList<TextRow> ComponentTexts(Database &lang, const QString &code, const QString &owner, const QString &component)
{
    // The closing dot belongs to the prefix, so that btnOk does not also bring btnOk2. The % is
    // added after the escaping because it is meant to work as a wildcard.
    return readTexts(lang, code, QStringLiteral("upper(Objeto) like :tsItem escape '\\'"),
                     {{QStringLiteral("tsItem"), likeLiteral((owner + QLatin1Char('.') + component + QLatin1Char('.')).toUpper()) + QLatin1Char('%')}});
}

QList<TextRow> FormTexts(Database &lang, const QString &code, const QString &form)
{
    return readTexts(lang, code, QStringLiteral("upper(Form) = :tsItem"), {{QStringLiteral("tsItem"), form.toUpper()}});
}

QString StoredText(Database &lang, const QString &code, const QString &objeto)
{
    const QString column = LangColumn(lang, code);
    if (column.isEmpty())
        return {};
    return lang.scalar(QStringLiteral("select ") + lang.dialect().quoteIdentifier(column) + QStringLiteral(" from lang where Objeto = :o"),
                       {{QStringLiteral("o"), objeto}})
        .toString();
}

QList<LabelRow> LabelRows(Database &label, const QString &code, const QList<int> &fields)
{
    QList<LabelRow> out;
    if (fields.isEmpty())
        return out;
    const QString column = LabelColumn(label, code);
    const QString target = column.isEmpty() ? QStringLiteral("''") : label.dialect().quoteIdentifier(column);
    QStringList marks;
    QVariantMap params;
    // Fields 12 and 40 give in (:f0, :f1) with f0 = 12 and f1 = 40.
    for (int i = 0; i < fields.size(); ++i) {
        marks << QStringLiteral(":f%1").arg(i);
        params.insert(QStringLiteral("f%1").arg(i), fields.at(i));
    }
    const ResultSet rows = label.select(QStringLiteral("select AFIELD, CAPTION, ") + target + QStringLiteral(" as TARGETTEXT from LABEL where AFIELD in (")
                                            + marks.join(QStringLiteral(", ")) + QStringLiteral(") order by AFIELD"),
                                        params);
    for (int i = 0; i < rows.rows.size(); ++i)
        out << LabelRow{rows.value(i, QStringLiteral("AFIELD")).toInt(), rows.value(i, QStringLiteral("CAPTION")).toString(),
                        rows.value(i, QStringLiteral("TARGETTEXT")).toString()};
    return out;
}

QList<int> BlankLabelFields(Database &label, const QString &code, const QList<int> &fields)
{
    QList<int> blank;
    const QList<LabelRow> rows = LabelRows(label, code, fields);
    // The outer loop over the given list keeps the caller's order, as LabelRows sorts by AFIELD. A
    // field without a row is not reported, one asked for twice is reported once, and a caption of
    // blanks counts as empty. When the code has no column, the fields that have a row are all
    // reported.
    for (const int field : fields) {
        for (const LabelRow &row : rows) {
            if (row.field == field && row.translation.trimmed().isEmpty() && !blank.contains(field))
                blank << field;
        }
    }
    return blank;
}

QString StoredLabelText(Database &label, const QString &code, const QString &caption)
{
    const QString column = LabelColumn(label, code);
    if (column.isEmpty())
        return {};
    const ResultSet rows = label.select(QStringLiteral("select ") + label.dialect().quoteIdentifier(column)
                                            + QStringLiteral(" as TARGETTEXT from LABEL where CAPTION = :c order by AFIELD"),
                                        {{QStringLiteral("c"), caption}});
    // Several fields can share an English caption; the lowest field number is taken, even when its
    // translation is empty.
    return rows.isEmpty() ? QString() : rows.value(0, QStringLiteral("TARGETTEXT")).toString();
}

int SaveText(Database &lang, const QString &code, const QString &objeto, const QString &text)
{
    const QString column = LangColumn(lang, code);
    if (column.isEmpty() || objeto.isEmpty())
        return 0;
    return lang.execute(QStringLiteral("update lang set ") + lang.dialect().quoteIdentifier(column) + QStringLiteral(" = :t where Objeto = :o"),
                        {{QStringLiteral("t"), text}, {QStringLiteral("o"), objeto}});
}

int SaveLabel(Database &label, const QString &code, int field, const QString &text)
{
    const QString column = LabelColumn(label, code);
    if (column.isEmpty())
        return 0;
    return label.execute(QStringLiteral("update LABEL set ") + label.dialect().quoteIdentifier(column) + QStringLiteral(" = :t where AFIELD = :f"),
                         {{QStringLiteral("t"), text}, {QStringLiteral("f"), field}});
}

int CorrespondingCount(Database &lang, const QString &objeto, const QString &english)
{
    // Comparing EN as well keeps apart two captions of the same component name whose English
    // differs, such as Close and Cancel.
    return lang
        .scalar(QStringLiteral("select count(*) from lang where upper(Objeto) like :p escape '\\' and upper(EN) = :e"),
                {{QStringLiteral("p"), correspondingPattern(objeto)}, {QStringLiteral("e"), english.toUpper()}})
        .toInt();
}

QString UpdateCaption(int count)
{
    if (count < 2)
        return {};
    return QStringLiteral("Update all %1 corresponding Captions...").arg(count - 1);
}

int UpdateCorresponding(Database &lang, const QString &code, const QString &objeto, const QString &english, const QString &text)
{
    const QString column = LangColumn(lang, code);
    if (column.isEmpty())
        return 0;
    // The condition must stay the same as in CorrespondingCount, or the number offered would
    // differ from the rows written. The row of objeto is written too, provided english is its
    // stored EN text.
    return lang.execute(QStringLiteral("update lang set ") + lang.dialect().quoteIdentifier(column)
                            + QStringLiteral(" = :t where upper(Objeto) like :p escape '\\' and upper(EN) = :e"),
                        {{QStringLiteral("t"), text}, {QStringLiteral("p"), correspondingPattern(objeto)}, {QStringLiteral("e"), english.toUpper()}});
}

} // namespace translateedit
