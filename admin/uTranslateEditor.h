#pragma once

#include <QList>
#include <QPair>
#include <QString>

class Database;

// The rules of the screen-text translation editor that need no window: which rows it edits
// in lang (Global-Prod, where the screens read their texts) and Label (Vezoza-VU), how it
// names a text's kind, and how it saves one text or every corresponding one. The target
// language's column names only ever come from the language list and the table's catalogue.
namespace translateedit {

// One text of lang: its key, the English text and the target language's text.
struct TextRow
{
    QString objeto;
    QString english;
    QString translation;
};

// One field label of Label: the field number, the English caption and the target caption.
struct LabelRow
{
    int field = 0;
    QString caption;
    QString translation;
};

// The target language from Reraru.Ini [General] ToLang and ToLangDescription; empty code
// when either is missing.
struct Target
{
    QString code;
    QString description;
};
Target ReadTarget();

// The column of lang holding the code's texts: the code when it is one of the language
// columns and the table has it, else empty (nothing is then read or written).
QString LangColumn(Database &lang, const QString &code);
// The caption column of Label for the code ("Caption" + code) when the table has it, else empty.
QString LabelColumn(Database &label, const QString &code);

// The kind of a text by its key: "Hint", "Caption", "Combo Box Item", "Title",
// "Display Label" or "Unknown" (first that fits).
QString TextKind(const QString &objeto);

// Adds a lang row (Form, Objeto, EN) for every text of the form whose key has no row yet, so
// that a screen's texts can be translated on a site whose table does not hold them; rows there
// stay as they are. The texts are pairs of key and English text. Returns the rows added.
int CaptureTexts(Database &lang, const QString &form, const QList<QPair<QString, QString>> &texts);

// The texts of one component: keys beginning "<owner>.<component>." (case ignored).
QList<TextRow> ComponentTexts(Database &lang, const QString &code, const QString &owner, const QString &component);
// The texts of a whole form (case ignored).
QList<TextRow> FormTexts(Database &lang, const QString &code, const QString &form);
// The stored target text of a key (exact), empty when none.
QString StoredText(Database &lang, const QString &code, const QString &objeto);

// The rows of the given field numbers, in field order.
QList<LabelRow> LabelRows(Database &label, const QString &code, const QList<int> &fields);
// Of the field numbers, those whose row has an empty target caption, in the given order.
QList<int> BlankLabelFields(Database &label, const QString &code, const QList<int> &fields);
// The stored target caption of the first row with that English caption.
QString StoredLabelText(Database &label, const QString &code, const QString &caption);

// Saves the target text of the row with exactly that key; no row is not an error. Returns
// the rows written.
int SaveText(Database &lang, const QString &code, const QString &objeto, const QString &text);
// Saves the target caption of the field's row. Returns the rows written.
int SaveLabel(Database &label, const QString &code, int field, const QString &text);

// The number of texts that correspond to the key: same component and property under any
// form ("%" + the key after its first "."), same English text, case ignored; the row itself
// included.
int CorrespondingCount(Database &lang, const QString &objeto, const QString &english);
// The caption of the update label for a count: "Update all " + (count - 1) + " corresponding
// Captions..."; empty when fewer than 2 (no update offered).
QString UpdateCaption(int count);
// Writes the translation into every corresponding text (the key from its first "." on, so a
// component name that merely ends the same way is not taken). Returns the rows written.
int UpdateCorresponding(Database &lang, const QString &code, const QString &objeto, const QString &english, const QString &text);

} // namespace translateedit
