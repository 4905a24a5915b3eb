/*
 * Holds the designer's fixed tables of object kinds and properties, and writes placed controls and
 * property settings to the database. Kind and property numbers are positions in these tables, and
 * the lookup functions translate between them and the texts shown or stored. StoreControl adds the
 * row of a placed control, and StoreProperty updates or adds one setting of it. The last functions
 * only return the SQL texts that read those tables back and list the user-defined screens.
 */
#include "uScreenDesign.h"

#include "Database.h"

namespace screendesign {

namespace {

// The position of a text is its Kind number, so the order must match the enum; a new kind goes at
// the end of both.
const QStringList &kindTexts()
{
    static const QStringList texts{QStringLiteral("TDbEdit"), QStringLiteral("TDbMemo"), QStringLiteral("TDbCheckBox"), QStringLiteral("TLabel"),
                                   QStringLiteral("TpageControl"), QStringLiteral("TRadioButton"), QStringLiteral("TControl"),
                                   QStringLiteral("TKOPopupList")};
    return texts;
}

// One row of the property table: the name shown, the name stored (empty when nothing is stored)
// and the kinds that list it.
struct PropertyInfo
{
    const char *listed;
    const char *stored;
    QList<int> kinds; // empty: every kind
};

// Rows are addressed by Property number, so they must follow the enum's order and number exactly
// pCount. The stored names, including "Heigth", are part of the key by which StoreProperty finds
// existing rows; with another spelling, those rows would no longer be matched.
const QList<PropertyInfo> &properties()
{
    static const QList<PropertyInfo> list{
        {"Alignment", "", {kLabel}},
        {"Caption", "Caption", {kLabel}},
        {"Colour", "Color", {}},
        {"DataField", "DataField", {kEdit, kMemo, kCheckBox}},
        {"Datasource", "DataSource", {kEdit, kMemo, kCheckBox}},
        {"Enabled", "Enabled", {}},
        {"Field No", "FieldNo", {kPopupList}},
        {"Font", "", {}},
        {"Height", "Heigth", {}},
        {"Hint", "Hint", {}},
        {"Left", "Left", {}},
        {"Object Name", "Name", {}},
        {"Object Type", "", {}},
        {"Pages", "", {kPageControl}},
        {"Parent", "Parent", {}},
        {"ReadOnly", "", {kEdit, kMemo, kCheckBox, kRadioButton}},
        {"Table", "Table", {kPopupList}},
        {"TabOrder", "TabOrder", {kEdit, kMemo, kCheckBox, kRadioButton}},
        {"TabsPerRox", "", {kPageControl}},
        {"TabStop", "TabStop", {kEdit, kMemo, kCheckBox, kRadioButton}},
        {"Title", "Title", {kPopupList}},
        {"Top", "Top", {}},
        {"Visible", "Visible", {}},
        {"Width", "Width", {}},
    };
    return list;
}

} // namespace

QString KindText(int kind)
{
    // value() returns an empty text for a number outside the list, where at() would not allow one.
    return kindTexts().value(kind);
}

int KindNumber(const QString &text, int previous)
{
    // The match is exact, including case.
    const int found = kindTexts().indexOf(text);
    return found < 0 ? previous : found;
}

QString ListedName(int property)
{
    return property >= 0 && property < pCount ? QString::fromLatin1(properties().at(property).listed) : QString();
}

QString StoredName(int property)
{
    return property >= 0 && property < pCount ? QString::fromLatin1(properties().at(property).stored) : QString();
}

// A row without kinds applies to all of them. TControl is named by no row and so gets just the 12
// general properties, while a label gets 14: those plus Alignment and Caption.
QList<int> PropertiesOf(int kind)
{
    QList<int> out;
    for (int p = 0; p < pCount; ++p) {
        const QList<int> &kinds = properties().at(p).kinds;
        if (kinds.isEmpty() || kinds.contains(kind))
            out << p;
    }
    return out;
}

bool ChosenWithButton(int property)
{
    return property == pAlignment || property == pColour || property == pFont || property == pPages;
}

QString Entry(const QString &name, const QString &kindText)
{
    return name + QStringLiteral(": ") + kindText;
}

QString EntryName(const QString &entry)
{
    // The first colon separates the parts, so an object name must not contain one. In "Edit1:
    // TDbEdit" it is at index 5: the name is the 5 characters before it and the kind starts at 7,
    // past the blank.
    const int colon = entry.indexOf(QLatin1Char(':'));
    return colon < 0 ? entry : entry.left(colon);
}

QString EntryKind(const QString &entry)
{
    const int colon = entry.indexOf(QLatin1Char(':'));
    return colon < 0 ? QString() : entry.mid(colon + 2);
}

// Gaps are filled again: with "Edit1" and "edit3" in use, "Edit" gives "Edit2". The loop ends
// because the list of used names is finite.
QString NextName(const QString &prefix, const QStringList &used)
{
    for (int n = 1;; ++n) {
        const QString name = prefix + QString::number(n);
        if (!used.contains(name, Qt::CaseInsensitive))
            return name;
    }
}

QString ScreenKey(const QString &formName, const QString &caption)
{
    // User-defined screens share the form name frmEmpDv, so only the caption tells their rows
    // apart.
    return formName == QLatin1String("frmEmpDv") ? caption : formName;
}

QString ColourValue(int red, int green, int blue)
{
    // Red is the lowest byte: (0, 128, 255) gives 128 * 256 + 255 * 65536 = 16744448. The parts
    // are expected to be 0 to 255; a larger one would spill into the next.
    return QString::number(qint64(red) + qint64(green) * 256 + qint64(blue) * 65536);
}

// Tries the update first and inserts only when no row matched, both in one transaction that joins
// one already open. The property should be one with a stored name, as that name is part of the
// row's key.
void StoreProperty(Database &db, const QString &screen, const QString &object, const QString &kindText, int property,
                   const QString &value)
{
    const QString name = StoredName(property);
    TransactionGuard transaction(db, TransactionGuard::JoinOpen);
    const QVariantMap key{{QStringLiteral("s"), screen.toUpper()}, {QStringLiteral("o"), object.toUpper()}, {QStringLiteral("p"), name.toUpper()}};
    const QVariantMap values{{QStringLiteral("screen"), screen}, {QStringLiteral("object"), object}, {QStringLiteral("kind"), kindText},
                             {QStringLiteral("idx"), property}, {QStringLiteral("prop"), name}, {QStringLiteral("value"), value}};
    // The row keeps the screen and object names it was stored under.
    QVariantMap both = key;
    // The update needs the key and the new values together, but has no placeholder for the screen
    // and object names as typed.
    both.insert(values);
    both.remove(QStringLiteral("screen"));
    both.remove(QStringLiteral("object"));
    const int changed = db.execute(QStringLiteral("update tdvprop set AOBJECTTYPE = :kind, NPROPINDEX = :idx, "
                                                  "APROPERTY = :prop, APROPVALUE = :value where upper(ASCREEN) = :s and upper(AOBJECTNAME) = :o "
                                                  "and upper(APROPERTY) = :p"),
                                   both);
    // Zero changed rows means the setting is new; the insert then stores the names as given, not
    // in the capitals used for the search.
    if (changed == 0)
        db.execute(QStringLiteral("insert into tdvprop (ASCREEN, AOBJECTNAME, AOBJECTTYPE, NPROPINDEX, APROPERTY, APROPVALUE) "
                                  "values (:screen, :object, :kind, :idx, :prop, :value)"),
                   values);
    transaction.commit();
}

// Inserts without looking for an existing row, so the object name should be new on the screen, as
// NextName supplies it.
void StoreControl(Database &db, const QString &screen, const QString &object, const QString &kindText, int left, int top)
{
    TransactionGuard transaction(db, TransactionGuard::JoinOpen);
    // On an empty table max() is null, which toInt() turns into 0, so the first control gets order
    // 1. Numbering runs over all screens, so the orders within one screen can have gaps.
    const int order = db.scalar(QStringLiteral("select max(IORDER) from tdvcomp")).toInt();
    db.execute(QStringLiteral("insert into tdvcomp (ASCREEN, AOBJECTNAME, AOBJECTTYPE, NLEFT, NTOP, IORDER, APARENT) "
                              "values (:screen, :object, :kind, :left, :top, :ord, '')"),
               {{QStringLiteral("screen"), screen}, {QStringLiteral("object"), object}, {QStringLiteral("kind"), kindText},
                {QStringLiteral("left"), left}, {QStringLiteral("top"), top}, {QStringLiteral("ord"), order + 1}});
    transaction.commit();
}

QString ViewPropertiesSql()
{
    return QStringLiteral("select AOBJECTNAME, APROPERTY, APROPVALUE, AOBJECTTYPE, NPROPINDEX, ASCREEN from tdvprop where ascreen = :tsScreen "
                          "order by aObjectName");
}

QString ViewControlsSql()
{
    // Creation order comes first, and the name settles the sequence of rows with equal order.
    return QStringLiteral("select AOBJECTNAME, NLEFT, NTOP, IORDER, APARENT, AOBJECTTYPE, ASCREEN from tdvcomp where upper(ascreen) = upper(:tsScreen) "
                          "order by IOrder, aObjectName");
}

QString ViewScreensSql()
{
    return QStringLiteral("select ASCREENCAPTION, ATABLENAME, AORDERBY from tdvscrn order by aScreenCaption");
}

} // namespace screendesign
