#include "UnityId.h"
#include "fEmpDv.h"

#include "forms/Popuplist.h"

#include "Aliases.h"
#include "Common.h"
#include "DBControl.h"
#include "DBEdit.h"
#include "DBNavigator.h"
#include "DataSource.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UpdateSql.h"
#include "d_EmpCom.h"
#include "uBaseBas.h"
#include "d_EmpHst.h"
#include "logfile.h"
#include "uConnections.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <algorithm>

TfrmEmpDv *TfrmEmpDv::Create(const QString &caption)
{
    if (!dmEmpHst)
        return nullptr;
    Query &query = dmEmpHst->qryEmpDv;
    try {
        userscreen::ScreenRow row;
        if (!userscreen::FindScreen(RequireSystemDatabase(aliases::GlobalProd()), caption, row))
            throw std::invalid_argument(QStringLiteral("No screen is defined as \"%1\".").arg(caption).toStdString());
        query.close();
        query.setSql(userscreen::SelectSql(query.database()->dialect(), row));
        query.paramByName(QStringLiteral("EMPNO")).setAsString(QString());
        // Opened once to learn the table's fields.
        query.open();
        const QStringList fields = query.fieldNames();
        query.close();
        if (!fields.contains(QStringLiteral("StaffNo"), Qt::CaseInsensitive) || !fields.contains(QStringLiteral("iKey"), Qt::CaseInsensitive))
            throw std::invalid_argument(QStringLiteral("The table %1 has no StaffNo and iKey.").arg(row.table).toStdString());
        auto update = std::make_unique<UpdateSql>(userscreen::ModifySql(row.table, fields), userscreen::InsertSql(row.table, fields),
                                                  userscreen::DeleteSql(row.table));
        return new TfrmEmpDv(row, std::move(update));
    } catch (const DbError &error) {
        query.close();
        dialogs::showError(error.message());
    } catch (const std::exception &error) {
        query.close();
        dialogs::showError(QString::fromUtf8(error.what()));
    }
    return nullptr;
}

TfrmEmpDv::TfrmEmpDv(const userscreen::ScreenRow &screen, std::unique_ptr<UpdateSql> update)
    : TfrmBaseHR(nullptr)
    , Screen(screen)
    , updEmpDv(std::move(update))
{
    setObjectName(QStringLiteral("frmEmpDv"));
    setWindowTitle(screen.caption);
    Label2->setText(screen.caption);
    Query &query = dmEmpHst->qryEmpDv;
    query.setUpdateObject(updEmpDv.get());
    if (dmEmpCom && dmEmpCom->zqLogFile)
        AttachChangeLog(query, *dmEmpCom->zqLogFile);
    dsEmpDv = new DataSource(&query, this);
    dsEmpDv->setObjectName(QStringLiteral("dsEmpDv"));
    DBNavigator->setDataSource(dsEmpDv);
    DataSets = {&query};
    // The query serves every user-defined screen: the headings another screen gave its fields go.
    for (Field *field : query.fields())
        field->setDisplayLabel(QString());
    ApplyUserScreen();
    pairPickLists();
    createForm();
    nameListColumns();
}

TfrmEmpDv::~TfrmEmpDv()
{
    // The query outlives the screen; its statements go with the screen, unless a screen opened
    // since (the one that replaced this one before it was freed) has put its own in place.
    if (dmEmpHst && dmEmpHst->qryEmpDv.updateObject() == updEmpDv.get())
        dmEmpHst->qryEmpDv.setUpdateObject(nullptr);
}

QString TfrmEmpDv::UserScreenName() const
{
    return Screen.caption;
}

QString TfrmEmpDv::UserScreenTableName() const
{
    return Screen.table;
}

void TfrmEmpDv::ApplyUserDefinedScreen()
{
    // Already built by the constructor.
}

namespace { namespace KESTRUM_UNITY_ID {

bool fieldPlaced(const QList<userscreen::PlacedField> &fields, const QString &column)
{
    return std::any_of(fields.cbegin(), fields.cend(), [&](const userscreen::PlacedField &f) { return f.field.compare(column, Qt::CaseInsensitive) == 0; });
}

} } // namespace KESTRUM_UNITY_ID

void TfrmEmpDv::nameListColumns()
{
    Query &query = dmEmpHst->qryEmpDv;
    QList<userscreen::PlacedCaption> captions;
    QList<userscreen::PlacedField> fields;
    QHash<QString, QString> ownCaptions; // a check box carries its own
    for (QWidget *w : tbsEdit->findChildren<QWidget *>()) {
        if (auto *label = qobject_cast<QLabel *>(w)) {
            captions << userscreen::PlacedCaption{label->parentWidget(), label->geometry(), label->text()};
        } else if (auto *control = dynamic_cast<DBControl *>(w); control && !control->dataField().isEmpty()) {
            fields << userscreen::PlacedField{w->parentWidget(), w->geometry(), control->dataField()};
            auto *box = qobject_cast<QCheckBox *>(w);
            if (box && !box->text().remove(QLatin1Char('&')).trimmed().isEmpty())
                ownCaptions.insert(control->dataField().toUpper(), box->text().remove(QLatin1Char('&')).trimmed());
        }
    }
    QStringList unnamed;
    for (const Field *field : query.fields()) {
        if (field->displayLabel() == field->fieldName())
            unnamed << field->fieldName();
    }
    // The column names as the table was created (a server gives them in capitals): as the
    // program declares the table, as the screen's order names them and as the dictionary lists
    // the table's fields.
    QStringList spellings = userscreen::OrderColumns(Screen.orderBy);
    for (const QString &column : std::as_const(unnamed))
        spellings << DeclaredColumnName(Screen.table, column);
    // The employee's number is headed as the employee list heads it.
    QString staffHeading;
    try {
        if (Database *vezoza = SystemDatabase(aliases::VezozaVU())) {
            for (const DictionaryField &row : DictionaryCaptions(*vezoza, DictionaryRows::ofDataSet(QStringLiteral("qryEmpDts")), LanguageCode)) {
                if (row.fieldName.compare(QLatin1String("StaffNo"), Qt::CaseInsensitive) == 0)
                    staffHeading = QString(row.caption).replace(QStringLiteral("&&"), QStringLiteral("&"));
            }
            for (const DictionaryField &row : DictionaryCaptions(*vezoza, DictionaryRows::ofTable(Screen.table), LanguageCode))
                spellings << row.fieldName.trimmed();
        }
    } catch (const DbError &) {
        // Without the dictionary the number is headed by its words.
    }
    const QHash<QString, QString> headings = userscreen::FieldHeadings(captions, fields, unnamed, spellings);
    for (const QString &column : unnamed) {
        QString heading = ownCaptions.value(column.toUpper(), headings.value(column));
        if (!staffHeading.isEmpty() && column.compare(QLatin1String("StaffNo"), Qt::CaseInsensitive) == 0 && !KESTRUM_UNITY_ID::fieldPlaced(fields, column))
            heading = staffHeading;
        query.fieldByName(column).setDisplayLabel(heading);
    }
}

void TfrmEmpDv::pairPickLists()
{
    for (TKOPopUpList *button : tbsEdit->findChildren<TKOPopUpList *>()) {
        button->IniFile = QStringLiteral("Reraru.Ini");
        button->PreventChange = PickListsLocked;
        auto *edit = findChild<DBEdit *>(userscreen::PairedEditName(button->objectName()));
        if (!edit)
            continue;
        button->OnClick = [this, edit](TKOPopUpList *sender) {
            if (sender->ValueOut.isEmpty())
                return;
            edit->setText(sender->ValueOut);
            try {
                Query &query = dmEmpHst->qryEmpDv;
                query.fieldByName(edit->dataField()).setAsString(sender->ValueOut);
            } catch (const std::exception &) {
                // No such field or not being edited: the edit only shows the value.
            }
            edit->setFocus();
        };
    }
}
