#include "uEmpDtsCensus.h"

#include "DBDataLink.h"
#include "DBEdit.h"
#include "DataSetTypes.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "dCensus.h"
#include "fEmpDts.h"
#include "fEmpSelect.h"
#include "logfile.h"
#include "uCensus.h"

#include <QApplication>
#include <QCoreApplication>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QStackedWidget>

namespace {

Query *masterOf(TfrmEmpDts &screen)
{
    return screen.MainDataSet();
}

bool masterHas(Query &master, const QString &column)
{
    return !column.isEmpty() && master.findField(column) != nullptr;
}

Database &censusDatabase()
{
    // The census module is made at its first use and kept for the rest of the run: the
    // program makes it nowhere else, and Site Switches can turn the census on at any time.
    if (!dmCensus)
        new TdmCensus(QCoreApplication::instance());
    if (!dmCensus->dbCensus.connected())
        dmCensus->dbCensus.open();
    return dmCensus->dbCensus;
}

// The drop-down takes the edit's place: its cell of the page (or of the row it shares with its
// pick-list button), its caption and its turn in the tab order; and it shows the column of the
// employee the list stands on, as the edit did.
void placeInsteadOf(QComboBox *combo, DBEdit *edit)
{
    QWidget *page = edit->parentWidget();
    DataSource *source = edit->dataSource();
    const QString column = edit->dataField();
    if (page && page->layout()) {
        combo->setParent(page);
        delete page->layout()->replaceWidget(edit, combo);
        for (QLabel *label : page->findChildren<QLabel *>())
            if (label->buddy() == edit)
                label->setBuddy(combo);
        QWidget::setTabOrder(edit, combo);
    }
    // The drop-down now holds the column: the hidden edit must not write its text back.
    edit->setDataSource(nullptr);
    edit->hide();
    combo->show();
    TfrmEmpDts::SetTag(combo, TfrmEmpDts::Tag(edit)); // usable while adding or editing, as the edit was
    auto *link = new DBDataLink(combo);
    link->setDataSource(source);
    link->setDataField(column);
    link->onLoad = [combo, link] {
        const Field *f = link->field();
        const QString code = f && !f->isNull() ? f->asString() : QString();
        const int index = code.isEmpty() ? -1 : combo->findText(code);
        // A code the census no longer lists is still shown. The placeholder goes first: emptied
        // while no item is current, it makes the first item current.
        combo->setPlaceholderText(index < 0 ? code : QString());
        combo->setCurrentIndex(index);
    };
}

} // namespace

void SetUpCensusCode(TfrmEmpDts &screen)
{
    const census::Settings settings = census::ReadSettings();
    if (!settings.on || settings.mainField.isEmpty() || settings.groupField.isEmpty() || settings.titleField.isEmpty())
        return;
    // The pages holding the columns the link changes are built now, whichever they are.
    for (int page = 0; page < TfrmEmpDts::PageCount; ++page) {
        const QStringList columns = TfrmEmpDts::PageColumns(page);
        for (const QString &column : {settings.mainField, settings.groupField, settings.titleField})
            if (columns.contains(column, Qt::CaseInsensitive))
                screen.ensurePage(page);
    }
    for (DBEdit *edit : screen.findChildren<DBEdit *>()) {
        const QString field = edit->dataField();
        const QString pickName = QStringLiteral("pop") + edit->objectName().mid(3);
        if (field.compare(settings.groupField, Qt::CaseInsensitive) == 0 || field.compare(settings.titleField, Qt::CaseInsensitive) == 0) {
            // Derived from the job code: shown, never typed.
            edit->setReadOnly(true);
            edit->setStyleSheet(QStringLiteral("background-color: #ffff00; color: black;"));
            edit->setFocusPolicy(Qt::NoFocus);
            if (QWidget *pick = screen.findChild<QWidget *>(pickName))
                pick->hide();
        } else if (field.compare(settings.mainField, Qt::CaseInsensitive) == 0) {
            placeInsteadOf(screen.cboCensus, edit);
            if (QWidget *pick = screen.findChild<QWidget *>(pickName))
                pick->hide();
        }
    }
    screen.cboCensus->setProperty("CensusField", settings.mainField);
    screen.cboCensus->clear();
    for (const QVariantList &row : censusDatabase().select(QStringLiteral("select ajobcode from tccode order by ajobcode")).rows)
        screen.cboCensus->addItem(row.value(0).toString());
    // The employee's own code, now that the list holds the codes.
    if (auto *link = screen.cboCensus->findChild<DBDataLink *>(QString(), Qt::FindDirectChildrenOnly); link && link->onLoad)
        link->onLoad();
    else
        screen.cboCensus->setCurrentIndex(-1);
}

void CensusCodeChanged(TfrmEmpDts &screen)
{
    Query *master = masterOf(screen);
    if (!master || (master->state() != dsEdit && master->state() != dsInsert))
        return;
    const census::Settings settings = census::ReadSettings();
    const QString code = screen.cboCensus->currentText();
    if (masterHas(*master, settings.mainField))
        master->fieldByName(settings.mainField).setAsString(code);
    const census::JobCode job = census::ReadJobCode(censusDatabase(), code);
    if (!job.found)
        return;
    if (masterHas(*master, settings.titleField))
        master->fieldByName(settings.titleField).setAsString(job.name);
    if (masterHas(*master, settings.groupField))
        master->fieldByName(settings.groupField).setAsString(job.groupDesc);
}

void RegisterCensusPost(TfrmEmpDts &screen)
{
    if (screen.cboCensus->isHidden() || !dmCensus || !dmEmpCom || !dmEmpCom->zqLogFile)
        return;
    Query *master = masterOf(screen);
    if (!master || !master->active() || master->isEmpty())
        return;
    const census::Settings settings = census::ReadSettings();
    census::MasterValues values;
    for (int i = 0; i < master->fieldCount(); ++i)
        values.insert(master->field(i).fieldName().toUpper(), master->field(i).value());
    censusDatabase();
    TLogFile &log = *dmEmpCom->zqLogFile;
    // The post number reaches the employee's job-number column before the census commits:
    // when that write fails (another user changed the column) the census stays unchanged.
    const census::Result result = census::RegisterCensusPost(
        *dmCensus, log, settings, master->fieldByName(QStringLiteral("StaffNo")).asString(), master->fieldByName(settings.mainField).asString(),
        values, [&](const QString &postNumber) { census::StoreJobNumber(log, *master, settings.jobNoField, postNumber); });
    if (result.missingReported && settings.reportMissing)
        dialogs::showMessage(QStringLiteral("Unable to match Job in census module. Please contact your census administrator with this "
                                            "employees details."));
}

void SetUpManagerButton(TfrmEmpDts &screen)
{
    const census::ManagerSettings settings = census::ReadManagerSettings();
    if (!settings.on)
        return;
    QPushButton *button = screen.cmdManager;
    if (!settings.caption.isEmpty())
        button->setText(settings.caption);
    if (settings.placed()) {
        // Placed by Global.ini: out of the button row, onto the named page when the screen
        // has a page of that name, at the given position and size (design values otherwise).
        QWidget *parent = button->parentWidget();
        if (!settings.parent.isEmpty()) {
            for (QWidget *page : screen.findChildren<QWidget *>()) {
                if (qobject_cast<QStackedWidget *>(page->parentWidget()) && page->objectName().compare(settings.parent, Qt::CaseInsensitive) == 0) {
                    parent = page;
                    break;
                }
            }
        }
        const QSize design = button->sizeHint().expandedTo(QSize(75, 25));
        button->setParent(nullptr); // leaves the button row's layout
        button->setParent(parent);
        button->setGeometry(settings.left >= 0 ? settings.left : 8, settings.top >= 0 ? settings.top : 8,
                            settings.width >= 0 ? settings.width : design.width(), settings.height >= 0 ? settings.height : design.height());
        button->raise();
    }
    button->show();
    if (!settings.update.isEmpty()) {
        // The column is filled from the picked person: its pick-list button is hidden.
        for (DBEdit *edit : screen.findChildren<DBEdit *>()) {
            if (edit->dataField().compare(settings.update, Qt::CaseInsensitive) != 0)
                continue;
            if (QWidget *pick = screen.findChild<QWidget *>(QStringLiteral("pop") + edit->objectName().mid(3)))
                pick->hide();
        }
    }
    TfrmEmpDts::SetTag(screen.cmdManager, 12); // usable only while adding or editing
}

void ManagerClicked(TfrmEmpDts &screen)
{
    Query *master = masterOf(screen);
    if (!master || (master->state() != dsEdit && master->state() != dsInsert))
        return;
    const census::ManagerSettings settings = census::ReadManagerSettings();
    TfrmEmpSelect picker(&screen);
    if (picker.exec() != QDialog::Accepted) {
        picker.Lookup.Close();
        return;
    }
    QMap<QString, QVariant> picked;
    for (const QString &column : {settings.updateFrom, settings.updateFrom1, settings.updateFrom2})
        if (!column.isEmpty())
            picked.insert(column, picker.FieldValue(column));
    QStringList columns;
    for (int i = 0; i < master->fieldCount(); ++i)
        columns << master->field(i).fieldName();
    const QMap<QString, QString> values =
        census::ManagerValues(settings, picked, picker.SelectedForename() + QLatin1Char(' ') + picker.SelectedSurname(), columns);
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        master->fieldByName(it.key()).setAsString(it.value());
    picker.Lookup.Close();
}
