/*
 * Opens a modal pick list from a small button and works out which list that is. A click runs
 * Execute, which prepares the list window from the button's fields, stores the choice in ValueOut
 * and then calls OnClick. For a button that depends on another, DependentPickListTable builds a
 * list name from the master field's current value; it only returns the name, and the caller has to
 * put it into Table before the click.
 */
#include "Popuplist.h"

#include "DBDataLink.h"
#include "Aliases.h"
#include "Database.h"
#include "Field.h"
#include "List.h"
#include "Query.h"
#include "Superlab.h"
#include "uBaseCmp.h"
#include "uConnections.h"

#include <QFont>

TKOPopUpList::TKOPopUpList(QWidget *parent)
    : QPushButton(parent)
{
    setText(QStringLiteral("..."));
    QFont f = font();
    f.setBold(true);
    setFont(f);
    setFixedSize(22, 22);
    setFocusPolicy(Qt::TabFocus);
    // In a dialog, an auto-default button that has the focus would be pressed by Enter.
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [this] { DBDataLink::run([this] { Execute(); }); });
}

QStringList TKOPopUpList::ColumnNames(const QString &iniFile)
{
    // The settings files of this program and of its sibling products keep the "A" columns.
    static const QStringList ownFiles{QStringLiteral("RERARU.INI"), QStringLiteral("DRAVOLT.INI"),
                                      QStringLiteral("PERSON.INI"), QStringLiteral("RECRUIT.INI"),
                                      QStringLiteral("SOLLUND.INI"), QStringLiteral("MIRROLT.INI"),
                                      QStringLiteral("BRANNIC.INI")};
    // Compared trimmed and in upper case, so "Reraru.Ini" matches and gives AType and AEntry; a
    // name not listed gives Type and Entry.
    if (ownFiles.contains(iniFile.trimmed().toUpper()))
        return {QStringLiteral("AType"), QStringLiteral("AEntry")};
    return {QStringLiteral("Type"), QStringLiteral("Entry")};
}

int TKOPopUpList::runList(TfrmGenList &list)
{
    return list.exec();
}

void TKOPopUpList::Execute()
{
    {
        TfrmGenList list(this);
        const QStringList columns = ColumnNames(IniFile);
        list.TypeColumn = columns.at(0);
        list.EntryColumn = columns.at(1);
        list.DatabaseName = Database.trimmed();
        list.ListName = Table;
        QString caption = Title;
        if (!FieldNo.isEmpty()) {
            ::Database *db = nullptr;
            if (!Database.trimmed().isEmpty())
                db = SystemDatabase(Database);
            // Reached with no alias set, or with one that yields no connection: the settings file
            // then picks the database.
            if (!db)
                db = &SuperLabelSystemDatabase(IniFile);
            const ResultSet rs = db->select(QStringLiteral("SELECT CAPTION, IFIELDSIZE FROM LABEL WHERE AFIELD = :afield"),
                                            {{QStringLiteral("afield"), LabelFieldKey(FieldNo)}});
            // A field number without a label row empties the caption, Title included, and resets
            // the entry length left by an earlier click.
            if (rs.isEmpty()) {
                caption.clear();
                m_fieldSize = 0;
            } else {
                caption = rs.value(0, QStringLiteral("CAPTION")).toString() + QStringLiteral(" List");
                m_fieldSize = rs.value(0, QStringLiteral("IFIELDSIZE")).toInt();
            }
        }
        list.setWindowTitle(caption);
        list.bbnAdd->setVisible(!PreventChange);
        list.bbnDelete->setVisible(!PreventChange);
        list.MaxEntryLength = m_fieldSize;
        runList(list);
        if (!list.Result.isEmpty())
            ValueOut = list.Result;
    }
    // Runs after the block above has destroyed the list window, and also when nothing was chosen;
    // ValueOut then still holds its earlier entry.
    if (OnClick)
        OnClick(this);
}

TKOPopUpList *NewPickListButton(QWidget *parent, const char *name, const QString &table, const QString &title,
                                const QString &fieldNo, bool preventChange)
{
    auto *button = new TKOPopUpList(parent);
    button->setObjectName(QLatin1String(name));
    button->Table = table;
    button->Title = title;
    button->FieldNo = fieldNo;
    button->IniFile = QStringLiteral("Reraru.Ini");
    button->PreventChange = preventChange;
    return button;
}

namespace { namespace KESTRUM_UNITY_ID {

const char *const kOwnTable = "ownPickListTable";

} } // namespace KESTRUM_UNITY_ID

QString OwnPickListTable(const TKOPopUpList *button)
{
    // Until the first dependent lookup the property is not set, and Table is taken as the button's
    // own list.
    const QVariant own = button->property(KESTRUM_UNITY_ID::kOwnTable);
    return own.isValid() ? own.toString() : button->Table;
}

QString DependentPickListTable(QWidget *screen, const QString &buttonName, const Query *data, const QString &fallback)
{
    // The button's own list is kept before the first dependent name replaces its Table.
    auto *slave = screen->findChild<TKOPopUpList *>(buttonName);
    // Stored once only: by a second call Table may already hold a dependent name, which would then
    // be kept as the button's own list.
    if (slave && !slave->property(KESTRUM_UNITY_ID::kOwnTable).isValid())
        slave->setProperty(KESTRUM_UNITY_ID::kOwnTable, slave->Table);
    Database &vezoza = RequireSystemDatabase(aliases::VezozaVU());
    QString master;
    if (!DependentPickListMaster(vezoza, screen->windowTitle(), buttonName, master))
        return fallback;
    for (TKOPopUpList *button : screen->findChildren<TKOPopUpList *>()) {
        if (button->objectName() != master)
            continue;
        const QString fieldName = DictionaryFieldName(vezoza, LabelFieldKey(button->FieldNo));
        const Field *field = data && data->active() && !fieldName.isEmpty() ? data->findField(fieldName) : nullptr;
        const QString masterValue = field ? field->asString() : QString();
        // Nothing chosen in the master field: the button's own list, not one named "<button>_".
        if (masterValue.isEmpty())
            return slave ? OwnPickListTable(slave) : fallback;
        // For a button btnTown and the master value North the list is "btnTown_North".
        return buttonName + QLatin1Char('_') + masterValue;
    }
    // The button has a master, but no pick-list button on the screen bears that name.
    return QString();
}
