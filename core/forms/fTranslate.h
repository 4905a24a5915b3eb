#pragma once

#include <QList>
#include <QPair>
#include <QString>

class Database;
class LangEntries;
class QObject;
class QWidget;

// Translation of a form's texts from table lang (see uTranslate.h). Components are found by
// objectName; names beginning "qt_" (Qt's own parts) and names containing "CHART" in any
// case are skipped. A text without a translation keeps its design value.
//
// Keys and what they set, "<form>.<name>." followed by:
//  - "Caption": the form's window title (name = the form's own name), a label's, button's or
//    action's text, a group box's or menu's title, a dock's title, the tab of a page of a
//    tab widget or tool box, or a "Caption" property;
//  - "Hint": the tool tip of a widget or action (characters 21 and 22 become LF and CR);
//  - "Title": a "Title" property;
//  - "DisplayLabel": a field's column label, the name being the query's name followed by the
//    field name (qryEmpDtsSurname);
//  - a line index: the lines of plain memos (not data-aware ones) and the items of a tree
//    (outline), depth first;
//  - an item index: list widgets, and data-aware combo boxes (DBComboBox, or a combo box
//    with the property TranslateItems), which also take further entries appended in order;
//  - a page or tab index: tab widgets, tool boxes, tab bars and navigation item lists.

// Translates with the texts of one language read from lang on the given connection.
// Throws DbError; callers show message 10 through the numbered error box.
void TranslateForm(Database &globalProd, QWidget *form, const QString &language);
// The same on the registered Global-Prod connection.
void TranslateForm(QWidget *form, const QString &language);
// The same, with errors shown as message 10; false when one was shown.
bool TranslateFormOrReport(QWidget *form, const QString &language);
// The walk over the form with texts already read.
void TranslateForm(const LangEntries &texts, QWidget *form);

// The texts a translator can give a form, as TranslateForm reads them back: pairs of key
// ("<form>.<name>.Caption" or ".Hint") and the text the form shows now, for the form itself
// and every named component with a caption or a hint (field captions with a field number are
// left out: their texts are the data dictionary's).
QList<QPair<QString, QString>> CaptureFormTexts(QWidget *form);

// Sets a string property (declared or dynamic) only when the value is not empty and the
// component has a name and the property.
void SetStringProperty(QObject *component, const char *name, const QString &value);
bool HasPublishedProperty(const QObject *component, const char *name);
