/*
 * Shows the system preferences on tabbed pages and saves them in two different ways. Most pages
 * are filled once by LoadPreferences and written together by SavePreferences when OK is pressed,
 * merged with what is stored at that moment. The Extra page works on its own: choosing a row loads
 * one preference, and each finished edit is written at once, so OK and Cancel have no say over it.
 * Two flags, m_extraLoaded and m_loadingExtra, keep its change signals from writing while a
 * preference is being loaded. Pages that do not apply are taken off the tab control, but their
 * widgets live on and are still read and filled.
 */
#include "fPreferences.h"

#include "Aliases.h"
#include "Database.h"
#include "DialogService.h"
#include "IniFile.h"
#include "WidgetFactory.h"
#include "forms/fHelp.h"
#include "forms/fTranslate.h"
#include "Common.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "WaitCursor.h"

TfrmPreferences::TfrmPreferences(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmPreferences"));
    setWindowTitle(QStringLiteral("Preferences"));
    resize(560, 460);
    auto *outer = new QVBoxLayout(this);
    pgcPreferences = widgets::make<QTabWidget>(this, "pgcPreferences");
    outer->addWidget(pgcPreferences);

    tbsSystemNumbers = widgets::tabPage(pgcPreferences, "tbsSystemNumbers", QStringLiteral("System Numbers"));
    {
        auto *l = new QVBoxLayout(tbsSystemNumbers);
        chkAppSys = widgets::checkBox(tbsSystemNumbers, "chkAppSys", QStringLiteral("Use System Number"));
        l->addWidget(chkAppSys);
        l->addWidget(new QLabel(QStringLiteral("Pad Number with Leading Zeros"), tbsSystemNumbers));
        trkAppPad = widgets::make<QSlider>(tbsSystemNumbers, "trkAppPad", Qt::Horizontal);
        trkAppPad->setRange(0, 10);
        trkAppPad->setTickPosition(QSlider::TicksBelow);
        l->addWidget(trkAppPad);
        lblAppEx = widgets::make<QLabel>(tbsSystemNumbers, "lblAppEx");
        l->addWidget(lblAppEx);
        auto *f = new QFormLayout;
        edtPrefix = widgets::lineEdit(tbsSystemNumbers, "edtPrefix");
        edtPrefix->setMaxLength(10);
        edtSuffix = widgets::lineEdit(tbsSystemNumbers, "edtSuffix");
        edtSuffix->setMaxLength(10);
        spScale = widgets::make<QSpinBox>(tbsSystemNumbers, "spScale");
        spScale->setRange(0, 1000);
        f->addRow(QStringLiteral("Prefix"), edtPrefix);
        f->addRow(QStringLiteral("Suffix"), edtSuffix);
        f->addRow(QStringLiteral("Scaling"), spScale);
        l->addLayout(f);
        l->addStretch();
        connect(trkAppPad, &QSlider::valueChanged, this, [this] { trkAppPadChange(); });
    }

    tbsOther = widgets::tabPage(pgcPreferences, "tbsOther", QStringLiteral("Other"));
    {
        auto *l = new QVBoxLayout(tbsOther);
        chkUsePayGrades = widgets::checkBox(tbsOther, "chkUsePayGrades", QStringLiteral("Use Pay Grades"));
        chkCheckMask = widgets::checkBox(tbsOther, "chkCheckMask", QStringLiteral("Check Fields Mask"));
        chkAutoAddJobTitles = widgets::checkBox(tbsOther, "chkAutoAddJobTitles", QStringLiteral("Enable Auto Add of Job Titles to Training Courses"));
        chkPartDayOn = widgets::checkBox(tbsOther, "chkPartDayOn", QStringLiteral("Enable Absence Part Day Checking"));
        chkCheckFrmPopups = widgets::checkBox(tbsOther, "chkCheckFrmPopups", QStringLiteral("Check Popup Lists on Form Creation (may slow form creation)"));
        chkCalcTrnCost = widgets::checkBox(tbsOther, "chkCalcTrnCost", QStringLiteral("Calculate Training Cost"));
        cbxLocation = widgets::checkBox(tbsOther, "cbxLocation", QStringLiteral("Use Location with Company Holiday Exceptions."));
        cbxIgnorePPSCheck = widgets::checkBox(tbsOther, "cbxIgnorePPSCheck", QStringLiteral("Ignore PPS / NI Number Check (No checking performed when on)"));
        chkPayHistWorkHours = widgets::checkBox(tbsOther, "chkPayHistWorkHours", QStringLiteral("Use Pay History to record Daily Work Hours"));
        cbxHol = widgets::checkBox(tbsOther, "cbxHol", QStringLiteral("View only on Holiday/absence screen"));
        cbxArchive = widgets::checkBox(tbsOther, "cbxArchive", QStringLiteral("Archive ex-employees on startup"));
        cbxOverlap = widgets::checkBox(tbsOther, "cbxOverlap", QStringLiteral("Prevent overlapping Absences"));
        chkChanges = widgets::checkBox(tbsOther, "chkChanges", QStringLiteral("Enable the Changes Report"));
        chkHay = widgets::checkBox(tbsOther, "chkHay", QStringLiteral("Enable Hay Job Evaluation"));
        for (QCheckBox *box : {chkUsePayGrades, chkCheckMask, chkAutoAddJobTitles, chkPartDayOn, chkCheckFrmPopups,
                               chkCalcTrnCost, cbxLocation, cbxIgnorePPSCheck, chkPayHistWorkHours, cbxHol,
                               cbxArchive, cbxOverlap, chkChanges, chkHay})
            l->addWidget(box);
        l->addStretch();
    }

    tbsDiary = widgets::tabPage(pgcPreferences, "tbsDiary", QStringLiteral("Diary"));
    {
        auto *l = new QVBoxLayout(tbsDiary);
        auto [group, gl] = widgets::groupBox<QHBoxLayout>(tbsDiary, "rbxDiary");
        rbxDiaryOwn = widgets::make<QRadioButton>(group, "rbxDiaryOwn", QStringLiteral("Pelmora Diary"));
        rbxDiaryOutlook = widgets::make<QRadioButton>(group, "rbxDiaryOutlook", QStringLiteral("Outlook"));
        gl->addWidget(rbxDiaryOwn);
        gl->addWidget(rbxDiaryOutlook);
        l->addWidget(group);
        lblEmails = widgets::label(tbsDiary, "lblEmails", QStringLiteral("Please set the Email Addresses for each User"));
        lblEmailHint = widgets::label(tbsDiary, "lblEmailHint", QStringLiteral("Hint : Double Click a User to Edit..."));
        lvwEmails = widgets::make<QTreeWidget>(tbsDiary, "lvwEmails");
        lvwEmails->setHeaderLabels({QStringLiteral("User"), QStringLiteral("Email Address")});
        lvwEmails->setRootIsDecorated(false);
        l->addWidget(lblEmails);
        l->addWidget(lvwEmails, 1);
        l->addWidget(lblEmailHint);
        cbx2007 = widgets::checkBox(tbsDiary, "cbx2007", QStringLiteral("Outlook 2007+"));
        l->addWidget(cbx2007);
        // The two buttons exclude each other inside their group box, so switching either way
        // toggles this one and a single connection is enough.
        connect(rbxDiaryOwn, &QRadioButton::toggled, this, [this] { showDiaryEmails(); });
        connect(lvwEmails, &QTreeWidget::itemDoubleClicked, this, [this] { runCommand([this] { lvwEmailsDblClick(); }); });
    }

    tbsSecurity = widgets::tabPage(pgcPreferences, "tbsSecurity", QStringLiteral("Security"));
    {
        auto *l = new QVBoxLayout(tbsSecurity);
        auto [group, gl] = widgets::groupBox<QHBoxLayout>(
            tbsSecurity, "rbxSecurity", QStringLiteral("Do you wish to restrict users from seeing new employees?"));
        rbxSecurityYes = widgets::make<QRadioButton>(group, "rbxSecurityYes", QStringLiteral("Yes"));
        rbxSecurityNo = widgets::make<QRadioButton>(group, "rbxSecurityNo", QStringLiteral("No"));
        gl->addWidget(rbxSecurityYes);
        gl->addWidget(rbxSecurityNo);
        l->addWidget(group);
        l->addStretch();
    }

    tbsDateFormat = widgets::tabPage(pgcPreferences, "tbsDateFormat", QStringLiteral("Date Format"));
    {
        auto *l = new QVBoxLayout(tbsDateFormat);
        auto [group, gl] = widgets::groupBox<QVBoxLayout>(tbsDateFormat, "rdgDateFormat");
        const QString captions[3] = {QStringLiteral("  DD/MM/YYYY - Day/Month/Year"), QStringLiteral("  MM/YYYY        - Month/Year   "),
                                     QStringLiteral("  YYYY                - Year")};
        // A button's index is the stored value itself: 0 for the full date, 1 for month and year,
        // 2 for the year. LoadPreferences indexes this array with it and SavePreferences derives
        // it again, so the captions cannot be reordered on their own.
        for (int i = 0; i < 3; ++i) {
            rdgDateFormat[i] = new QRadioButton(captions[i], group);
            rdgDateFormat[i]->setObjectName(QStringLiteral("rdgDateFormat%1").arg(i));
            gl->addWidget(rdgDateFormat[i]);
        }
        l->addWidget(group);
        l->addStretch();
    }

    tbsService = widgets::tabPage(pgcPreferences, "tbsService", QStringLiteral("Service"));
    {
        auto *l = new QVBoxLayout(tbsService);
        auto *f = new QFormLayout;
        cboDateFields = widgets::make<QComboBox>(tbsService, "cboDateFields");
        f->addRow(QStringLiteral("Date Field"), cboDateFields);
        l->addLayout(f);
        chkServDysCurrent = widgets::checkBox(tbsService, "chkServDysCurrent", QStringLiteral("Keep Service Days Current"));
        l->addWidget(chkServDysCurrent);
        l->addStretch();
    }

    tbsBio = widgets::tabPage(pgcPreferences, "tbsBio", QStringLiteral("Biometric Units"));
    {
        auto *l = new QVBoxLayout(tbsBio);
        auto [group, gl] = widgets::groupBox<QVBoxLayout>(tbsBio, "rdgBioUnit");
        rdgBioT50 = widgets::make<QRadioButton>(group, "rdgBioT50", QStringLiteral("T50 Unit"));
        rdgBioA12 = widgets::make<QRadioButton>(group, "rdgBioA12", QStringLiteral("A12 Unit"));
        gl->addWidget(rdgBioT50);
        gl->addWidget(rdgBioA12);
        l->addWidget(group);
        l->addStretch();
    }

    tbsWordProc = widgets::tabPage(pgcPreferences, "tbsWordProc", QStringLiteral("Word Processor"));
    {
        auto *l = new QVBoxLayout(tbsWordProc);
        // Gets no layout or buttons here; LoadPreferences adds both once it knows the list of word
        // processors.
        grpWordProc = widgets::make<QGroupBox>(tbsWordProc, "grpWordProc");
        grpWordProc->setMinimumHeight(120);
        l->addWidget(grpWordProc);
        l->addStretch();
    }

    tbsExtra = widgets::tabPage(pgcPreferences, "tbsExtra", QStringLiteral("Extra"));
    {
        auto *l = new QHBoxLayout(tbsExtra);
        lstExtra = widgets::make<QListWidget>(tbsExtra, "lstExtra");
        lstExtra->setMaximumWidth(180);
        l->addWidget(lstExtra);
        auto *r = new QVBoxLayout;
        lblQuestion = widgets::make<QLabel>(tbsExtra, "lblQuestion");
        lblQuestion->setWordWrap(true);
        lblHeader = widgets::make<QLabel>(tbsExtra, "lblHeader");
        edtExtra = widgets::lineEdit(tbsExtra, "edtExtra");
        rgExtraBool = widgets::make<QGroupBox>(tbsExtra, "rgExtraBool");
        auto *bl = new QHBoxLayout(rgExtraBool);
        rbExtraYes = widgets::make<QRadioButton>(rgExtraBool, "rbExtraYes", QStringLiteral("Yes"));
        rbExtraNo = widgets::make<QRadioButton>(rgExtraBool, "rbExtraNo", QStringLiteral("No"));
        bl->addWidget(rbExtraYes);
        bl->addWidget(rbExtraNo);
        cboExtra = widgets::make<QComboBox>(tbsExtra, "cboExtra");
        // Being editable, it can show a stored value that is not among the choices. A list-only
        // combo box would ignore setCurrentText for such a value.
        cboExtra->setEditable(true);
        for (QWidget *w : {static_cast<QWidget *>(lblQuestion), static_cast<QWidget *>(lblHeader), static_cast<QWidget *>(edtExtra),
                           static_cast<QWidget *>(rgExtraBool), static_cast<QWidget *>(cboExtra)})
            r->addWidget(w);
        r->addStretch();
        l->addLayout(r, 1);
        connect(lstExtra, &QListWidget::currentRowChanged, this, [this](int row) { runCommand([this, row] { LoadExtraPreference(row); }); });
        // textEdited is raised by typing and not by setText, so the correction made in
        // numberFilter does not call it again.
        connect(edtExtra, &QLineEdit::textEdited, this, [this] { numberFilter(); });
        connect(edtExtra, &QLineEdit::editingFinished, this, [this] { runCommand([this] { SaveExtraPreference(); }); });
        // clicked comes from the user alone, while setChecked raises only toggled. Setting the
        // buttons during a load therefore writes nothing.
        connect(rbExtraYes, &QRadioButton::clicked, this, [this] { runCommand([this] { SaveExtraPreference(); }); });
        connect(rbExtraNo, &QRadioButton::clicked, this, [this] { runCommand([this] { SaveExtraPreference(); }); });
        // This signal also fires when code clears or fills the list, so here m_loadingExtra has to
        // stop the write. While the user types, every change of the text is saved.
        connect(cboExtra, &QComboBox::currentTextChanged, this, [this] { runCommand([this] { SaveExtraPreference(); }); });
        // The first preference is loaded when the page is first opened, by selecting row 0. On
        // later visits a row is already current and the selection is left alone.
        connect(pgcPreferences, &QTabWidget::currentChanged, this, [this] {
            if (pgcPreferences->currentWidget() == tbsExtra && lstExtra->currentRow() < 0 && lstExtra->count() > 0)
                lstExtra->setCurrentRow(0);
        });
    }

    auto *buttons = new QHBoxLayout;
    cmdHelp = widgets::pushButton(this, "cmdHelp", QStringLiteral("Help"));
    cmdHelp->hide();
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdCancel = widgets::pushButton(this, "cmdCancel", QStringLiteral("Cancel"));
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    outer->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, [this] { runCommand([this] { cmdOKClick(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    createForm();
}

// removeTab takes a page off the tab control without deleting it, so LoadPreferences and
// SavePreferences can go on using the controls of removed pages. The date fields are fetched
// before LoadPreferences, which fills the combo box from them.
void TfrmPreferences::FormCreate()
{
    // The biometric page belongs to the time-and-attendance product's settings file only.
    if (m_settingsFile.compare(QStringLiteral("Reraru.Ini"), Qt::CaseInsensitive) == 0)
        pgcPreferences->removeTab(pgcPreferences->indexOf(tbsBio));
    pgcPreferences->removeTab(pgcPreferences->indexOf(tbsWordProc)); // kept, never shown
    InstallFormHelp(this);
    if (Database *globalHR = SystemDatabase(aliases::VezozaVU()))
        m_dateFields = ServiceDateFields(*globalHR);
    LoadPreferences();
}

void TfrmPreferences::LoadPreferences()
{
    QStringList users;
    // Without this database the user list stays empty, and the e-mail list then has no rows.
    if (Database *central = SystemDatabase(aliases::CentralGlobal()))
        users = DiaryUsers(*central);
    const SystemPreferences p = LoadSystemPreferences(users);
    // Kept as the baseline for SavePreferences, which compares against it to tell what this user
    // changed.
    m_read = p;
    (p.restrictNewEmployee ? rbxSecurityYes : rbxSecurityNo)->setChecked(true);
    // Used directly as an array index, so the loaded value has to be 0, 1 or 2.
    rdgDateFormat[p.educationDateFormat]->setChecked(true);
    // The group box gets its layout and buttons here, and earlier ones are not removed, so this
    // method is meant to run once for each dialog.
    auto *wl = new QVBoxLayout(grpWordProc);
    // Word processors are numbered from 1 and the number goes into the object name: the third
    // becomes "WPType3", from which SavePreferences reads 3 back.
    for (int n = 1; n <= p.wordProcessors.size(); ++n) {
        auto *b = new QRadioButton(p.wordProcessors.at(n - 1), grpWordProc);
        b->setObjectName(QStringLiteral("WPType%1").arg(n));
        b->setChecked(n == p.wordProcessor);
        wl->addWidget(b);
        wordProcButtons << b;
    }
    (p.reminderType == 1 ? rbxDiaryOutlook : rbxDiaryOwn)->setChecked(true);
    lvwEmails->clear();
    for (const QString &user : users)
        new QTreeWidgetItem(lvwEmails, {user, p.userEmails.value(user)});
    // Called outright because the signal may not come: when neither button was checked before,
    // choosing Outlook does not toggle rbxDiaryOwn.
    showDiaryEmails();
    spScale->setValue(p.scaling);
    chkAppSys->setChecked(p.generateStaffNo);
    trkAppPad->setValue(p.staffNoPadding);
    // setValue raises no signal when the value stays the same. With a stored padding of 0 the
    // slider does not move, and the example label would stay empty without this call.
    trkAppPadChange();
    edtPrefix->setText(p.prefix);
    edtSuffix->setText(p.suffix);
    chkUsePayGrades->setChecked(p.usePayGrades);
    chkCheckMask->setChecked(p.maskEnabled);
    chkAutoAddJobTitles->setChecked(p.autoAddJobTitles);
    chkPartDayOn->setChecked(p.absencePartDay);
    chkCheckFrmPopups->setChecked(p.checkFormPopups);
    chkCalcTrnCost->setChecked(p.calcTrainingCost);
    cbxLocation->setChecked(p.useLocation);
    cbxIgnorePPSCheck->setChecked(p.ignorePPSCheck);
    chkPayHistWorkHours->setChecked(p.payHistWorkHours);
    cbxHol->setChecked(p.allowHol);
    cbxArchive->setChecked(p.archiveEmp);
    cbxOverlap->setChecked(p.overlap);
    chkChanges->setChecked(p.changesReport);
    chkHay->setChecked(p.jobEvaluation);
    cbx2007->setChecked(p.outlook2007);
    chkServDysCurrent->setChecked(p.serviceDaysCurrent);
    cboDateFields->clear();
    for (const DateField &f : m_dateFields)
        cboDateFields->addItem(f.caption);
    // A stored field that is not listed shows no field (and is kept only if chosen again).
    cboDateFields->setCurrentIndex(DateFieldIndexOfName(m_dateFields, p.serviceDateField));
    // A stored 1 selects T50 and any other value selects A12, which SavePreferences writes as 2.
    m_bioUnit = p.bioUnit;
    (p.bioUnit == 1 ? rdgBioT50 : rdgBioA12)->setChecked(true);
}

void TfrmPreferences::FormShow()
{
    TranslateFormOrReport(this, LanguageCode);
    lstExtra->clear();
    // Filled after the translation, so the rows hold the names exactly as ExtraPreferenceNames
    // gives them. LoadExtraPreference looks a preference up by this text, so a changed row text
    // would break the lookup.
    lstExtra->addItems(ExtraPreferenceNames());
    // The Extra page is shown only when the setting is switched on and there is something to list;
    // a missing setting counts as off.
    const bool showExtra = IniFile(GlobalIniFileName()).readBool(QStringLiteral("General"), QStringLiteral("ShowExtraTab"), false);
    if (!showExtra || lstExtra->count() == 0)
        pgcPreferences->removeTab(pgcPreferences->indexOf(tbsExtra));
    pgcPreferences->setCurrentWidget(tbsSystemNumbers);
    WaitCursor::restoreAll();
}

void TfrmPreferences::showDiaryEmails()
{
    const bool outlook = rbxDiaryOutlook->isChecked();
    lblEmails->setVisible(outlook);
    lblEmailHint->setVisible(outlook);
    lvwEmails->setVisible(outlook);
}

void TfrmPreferences::trkAppPadChange()
{
    lblAppEx->setText(PaddingExample(trkAppPad->value()));
}

// Changes only the text in the list; the address is stored when OK runs SavePreferences.
// Cancelling the input box leaves the row as it was.
void TfrmPreferences::lvwEmailsDblClick()
{
    QTreeWidgetItem *item = lvwEmails->currentItem();
    if (!item)
        return;
    QString address = item->text(1);
    if (DialogService::instance().inputQuery(dialogs::productCaption(), QStringLiteral("Please Enter the Email Address for User : ") + item->text(0), address))
        item->setText(1, address);
}

// Collects a full set of preferences from the widgets, pages that are not shown included, and
// hands it over to be merged with the stored set. A preference added to LoadPreferences needs its
// counterpart here, or p keeps its default, which the merge can take for a change made by this
// user.
void TfrmPreferences::SavePreferences()
{
    SystemPreferences p;
    p.scaling = spScale->value();
    p.archiveEmp = cbxArchive->isChecked();
    p.allowHol = cbxHol->isChecked();
    p.overlap = cbxOverlap->isChecked();
    p.changesReport = chkChanges->isChecked();
    p.jobEvaluation = chkHay->isChecked();
    p.outlook2007 = cbx2007->isChecked();
    p.generateStaffNo = chkAppSys->isChecked();
    p.staffNoPadding = trkAppPad->value();
    p.prefix = edtPrefix->text();
    p.suffix = edtSuffix->text();
    p.usePayGrades = chkUsePayGrades->isChecked();
    p.autoAddJobTitles = chkAutoAddJobTitles->isChecked();
    p.useLocation = cbxLocation->isChecked();
    p.ignorePPSCheck = cbxIgnorePPSCheck->isChecked();
    p.payHistWorkHours = chkPayHistWorkHours->isChecked();
    // Stands when no button is checked, as when the list of word processors is empty.
    p.wordProcessor = 1;
    for (QRadioButton *b : wordProcButtons) {
        // "WPType" is six characters long, so mid(6) of "WPType12" leaves "12".
        if (b->isChecked())
            p.wordProcessor = b->objectName().mid(6).toInt(); // "WPType<n>", also past nine
    }
    p.restrictNewEmployee = rbxSecurityYes->isChecked();
    p.maskEnabled = chkCheckMask->isChecked();
    p.absencePartDay = chkPartDayOn->isChecked();
    p.checkFormPopups = chkCheckFrmPopups->isChecked();
    p.calcTrainingCost = chkCalcTrnCost->isChecked();
    p.serviceDaysCurrent = chkServDysCurrent->isChecked();
    // Falls back to 0, the full date, unless one of the other two buttons is checked.
    p.educationDateFormat = rdgDateFormat[1]->isChecked() ? 1 : rdgDateFormat[2]->isChecked() ? 2 : 0;
    p.serviceDateField = DateFieldNameOfCaption(m_dateFields, cboDateFields->currentText());
    p.bioUnit = rdgBioA12->isChecked() ? 2 : 1;
    p.reminderType = rbxDiaryOutlook->isChecked() ? 1 : 0;
    // The list is only hidden while Outlook is not chosen, never emptied, so the addresses survive
    // a switch to the other diary. The users collected here also serve as the keys for reading the
    // stored set again, so both sides of the merge cover the same users. If scaling was read as 5
    // and left at 5 while another user stored 8, the 8 stays.
    for (int i = 0; i < lvwEmails->topLevelItemCount(); ++i)
        p.userEmails.insert(lvwEmails->topLevelItem(i)->text(0), lvwEmails->topLevelItem(i)->text(1));
    // Another user may have saved preferences since this dialog read them: what this user left
    // as read is not written back over theirs.
    SaveSystemPreferences(KeepOtherUsersChanges(p, m_read, LoadSystemPreferences(p.userEmails.keys())));
}

void TfrmPreferences::cmdOKClick()
{
    // Saved first: if this throws, neither the result nor the close is reached, and the user's
    // entries remain on screen.
    SavePreferences();
    setModalResult(mrOk);
    close();
}

// Drops what SavePreferences would have written. Values already edited on the Extra page were
// written at the time and stay.
void TfrmPreferences::cmdCancelClick()
{
    setModalResult(mrCancel);
    close();
}

void TfrmPreferences::LoadExtraPreference(int row)
{
    // Cleared before anything can fail, so that an invalid row, or an error while reading the
    // preference, leaves SaveExtraPreference with nothing it may write.
    m_extraLoaded = false;
    if (row < 0 || row >= lstExtra->count())
        return;
    // From here on the controls are changed by code, and SaveExtraPreference ignores their signals
    // until the flag is cleared.
    m_loadingExtra = true;
    m_extra = ::LoadExtraPreference(lstExtra->item(row)->text());
    lblQuestion->setText(m_extra.question);
    lblHeader->setText(m_extra.header);
    const QString value = ReadPreferenceValue(m_extra);
    // The edit is shared by several types. A date mask left from the previous preference would
    // force the next value into its pattern.
    edtExtra->setInputMask(QString());
    edtExtra->setMaxLength(1000);
    // All three inputs are hidden and then one is shown. SaveExtraPreference decides where to read
    // the value from by which one is showing, so exactly one may be left visible.
    edtExtra->setVisible(false);
    rgExtraBool->setVisible(false);
    cboExtra->setVisible(false);
    const QString &type = m_extra.type;
    if (type == QLatin1String("BOOLEAN")) {
        rgExtraBool->setVisible(true);
        // A stored text that is no boolean raises an error, yet the user must still be able to
        // replace it by clicking Yes or No. Both flags are therefore set as after a normal load
        // before the error goes on, because the lines at the end of the method are skipped.
        try {
            (PreferenceBoolean(value) ? rbExtraYes : rbExtraNo)->setChecked(true);
        } catch (...) {
            m_loadingExtra = false;
            m_extraLoaded = true;
            throw; // shown by the standard error box; the choice keeps its state
        }
    } else if (type == QLatin1String("SET")) {
        cboExtra->setVisible(true);
        cboExtra->clear();
        cboExtra->addItems(m_extra.choices);
        cboExtra->setCurrentText(value);
    } else {
        // ALPHA, NUMBER and DATE use the edit; an unknown type is shown as ALPHA.
        edtExtra->setVisible(true);
        // The mask goes in before the text so that the value is laid into it. In a mask 9 is a
        // required digit and 0 an optional one, so a day or month can be entered with a single
        // digit.
        if (type == QLatin1String("DATE"))
            edtExtra->setInputMask(QStringLiteral("09/09/0000;_"));
        edtExtra->setMaxLength(type == QLatin1String("DATE") ? 10 : 1000);
        edtExtra->setText(value);
    }
    m_loadingExtra = false;
    m_extraLoaded = true;
}

// Acts for NUMBER alone and tests just the last character, removing it unless it is a digit or a
// point: "12a" becomes "12" and "12." stays. A minus sign is removed too.
void TfrmPreferences::numberFilter()
{
    if (m_extra.type != QLatin1String("NUMBER"))
        return;
    const QString text = edtExtra->text();
    if (!text.isEmpty() && !text.back().isDigit() && text.back() != QLatin1Char('.')) {
        edtExtra->setText(text.left(text.size() - 1));
        edtExtra->end(false);
    }
}

// Writes the value of the loaded preference and returns true, or returns false with the stored
// value untouched when no preference is ready or a date is not accepted.
bool TfrmPreferences::SaveExtraPreference()
{
    if (!m_extraLoaded || m_loadingExtra)
        return false;
    QString value;
    // isVisibleTo asks whether the control is shown within its page, whatever tab is in front.
    // Plain isVisible would be false once the user has moved to another tab, and the edit's final
    // signal can arrive at just that moment.
    if (rgExtraBool->isVisibleTo(tbsExtra)) {
        value = rbExtraYes->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    } else if (cboExtra->isVisibleTo(tbsExtra)) {
        value = cboExtra->currentText();
    } else {
        value = edtExtra->text();
        if (m_extra.type == QLatin1String("DATE")) {
            // Called only for its exception; the result is not used, and the text is stored as
            // typed.
            try {
                PreferenceDate(value);
            } catch (const std::exception &e) {
                DialogService::instance().messageBox(dialogs::productCaption(), QString::fromUtf8(e.what()), DialogService::Critical, DialogService::Ok);
                edtExtra->setFocus();
                return false;
            }
        }
    }
    WritePreferenceValue(m_extra, value);
    return true;
}

// Recolours the service days field in each open window named frmEmpDts, so that those windows
// match the settings without being reopened. Yellow means the figures are kept current or were
// updated today, and red means neither.
void TfrmPreferences::FormClose()
{
    // Asks these functions rather than the check box, so a tick that was cancelled does not affect
    // the colour.
    const bool current = GetServiceDaysCurrent() || ServiceDaysUpdatedToday();
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName() != QLatin1String("frmEmpDts"))
            continue;
        // A window without this field is passed over.
        if (auto *edit = w->findChild<QWidget *>(QStringLiteral("edtServiceDays"))) {
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, current ? QColor(Qt::yellow) : QColor(Qt::red));
            edit->setPalette(palette);
            edit->setToolTip(MessageText(current ? 859 : 860));
        }
    }
}
