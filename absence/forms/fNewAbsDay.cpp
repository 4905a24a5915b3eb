/*
 * Runs the entry dialog for one absence, from building its controls to saving or deleting through
 * the rules object m_rules. The controls hold the state: a handler takes a snapshot with Entry,
 * lets a method of m_rules change it and writes it back with ShowEntry. Leaving a date box is
 * caught by eventFilter, which runs the matching exit step, and cmdOkClick forces that step before
 * its final check. ShowAbsenceDetailEntry is the way in: it finds the employee, takes the lock for
 * an existing absence, sets the dialog's inputs and only then loads and shows it.
 */
#include "fNewAbsDay.h"

#include "Aliases.h"
#include "Clock.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpHst.h"
#include "forms/fGlobalUpUi.h"
#include "uAbsScheme.h"
#include "uHolSch.h"
#include "uEmpAbs.h"
#include "uLeave.h"
#include "uBaseHR.h"
#include "uBaseBas.h"
#include "uTableRights.h"
#include "Common.h"
#include "DBDateEdit.h"
#include "forms/Superlab.h"
#include "uConnections.h"
#include "uLocks.h"
#include "uSettings.h"
#include "uMessages.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHash>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The data modules dmEmpHst, dmEmpDts and dmEmpCom are dereferenced here, so they must exist
// before the dialog is made. The public members are initialised from m_rules, which therefore has
// to be declared ahead of them in the class.
TfrmNewAbsDay::TfrmNewAbsDay(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
    , m_rules(std::make_unique<TNewAbsDay>(dmEmpHst->qryEmpAbs, dmEmpHst->QryEmpAbsD, dmEmpDts->qryEmpDts, dmEmpDts->qryEmpCFo,
                                           *dmEmpCom->dbsEmp, *dmEmpCom->zqLogFile))
    , EmployeeNo(m_rules->EmployeeNo)
    , AbsenceKey(m_rules->AbsenceKey)
    , UserRights(m_rules->UserRights)
    , AbsenceDeleted(m_rules->AbsenceDeleted)
{
    setObjectName(QStringLiteral("frmNewAbsDay"));
    setWindowTitle(QStringLiteral("Absence Detail Entry"));
    // The rules ask for the pay confirmation through this callback. The dialog works on the
    // caller's model by reference, and only its OK answers true.
    m_rules->rules.dialogs.confirmPay = [this](vasselin::TAbsConfModel &model,
                                               const QList<vasselin::GlobalUpdateUi::EarlierAbsence> &earlier, const QString &units) {
        vasselin::TfrmAbsConf dialog(model, earlier, this, units);
        return dialog.exec() == QDialog::Accepted;
    };
    m_rules->Prepare();

    auto *page = new QVBoxLayout(this);
    lblHeading = new QLabel(QStringLiteral("Please Enter Absence Details"), this);
    QFont bold = lblHeading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    lblHeading->setFont(bold);
    page->addWidget(lblHeading);
    auto *columns = new QHBoxLayout;
    page->addLayout(columns, 1);
    auto *left = new QGridLayout;
    columns->addLayout(left, 3);
    int row = 0;
    // The captions of the absence's columns are relabelable labels, named by the LABEL rows of
    // table Absence; the others keep their texts.
    const auto fieldCaption = [this](const QString &caption) -> QLabel * {
        // "Start Date" gives a TSuperLabel named lblStartDate whose dataField property is
        // StartDate, which loadFieldCaptions reads back later. "% On Cost" is not in the table and
        // becomes a plain QLabel.
        static const QHash<QString, QString> columns{{QStringLiteral("Type"), QStringLiteral("AAbsType")},
                                                     {QStringLiteral("Category"), QStringLiteral("ACategory")},
                                                     {QStringLiteral("Start Date"), QStringLiteral("StartDate")},
                                                     {QStringLiteral("End Date"), QStringLiteral("EndDate")},
                                                     {QStringLiteral("Reason"), QStringLiteral("AReason")}};
        if (!columns.contains(caption))
            return new QLabel(caption, this);
        auto *label = new TSuperLabel(caption, this);
        label->setObjectName(QStringLiteral("lbl") + columns.value(caption));
        label->setProperty("dataField", columns.value(caption));
        return label;
    };
    // The caption goes in first because adding the control moves the shared row counter on; both
    // must land on the same grid row.
    const auto line = [&](const QString &caption, QWidget *control, QWidget *more = nullptr) {
        left->addWidget(fieldCaption(caption), row, 0);
        if (more) {
            auto *box = new QHBoxLayout;
            box->addWidget(control, 1);
            box->addWidget(more);
            left->addLayout(box, row++, 1);
        } else {
            left->addWidget(control, row++, 1);
        }
    };
    const auto combo = [this](const char *name) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        // Editable with NoInsert: any typed text is accepted as the value, but pressing Enter does
        // not add it to the list.
        box->setEditable(true);
        box->setInsertPolicy(QComboBox::NoInsert);
        return box;
    };
    cboType = combo("cboType");
    line(QStringLiteral("Type"), cboType);
    cboCategory = combo("cboCategory");
    line(QStringLiteral("Category"), cboCategory);
    // Date boxes that take a date typed as a whole ("11/3/2025"), keeping the time of day
    // the dialog gives them.
    const auto picker = [this](const char *name) {
        auto *edit = new DBDateEdit(this);
        edit->setObjectName(QLatin1String(name));
        // Lets eventFilter see the box lose focus, which is what starts its exit step.
        edit->installEventFilter(this);
        return edit;
    };
    dtpStart = picker("dtpStart");
    line(QStringLiteral("Start Date"), dtpStart);
    dtpEnd = picker("dtpEnd");
    line(QStringLiteral("End Date"), dtpEnd);
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    edtDuration = edit("edtDuration");
    lblUnits = new QLabel(m_rules->Units(), this);
    lblUnits->setObjectName(QStringLiteral("lblUnits"));
    edtOther = edit("edtOther");
    // The second box shows the unit the scheme does not use: days beside an hours scheme, hours
    // beside the others.
    lblUnitsOther = new QLabel(m_rules->HoursScheme() ? QStringLiteral("Days") : QStringLiteral("Hours"), this);
    lblUnitsOther->setObjectName(QStringLiteral("lblUnitsOther"));
    auto *durations = new QHBoxLayout;
    durations->addWidget(edtDuration);
    durations->addWidget(lblUnits);
    durations->addSpacing(12);
    durations->addWidget(edtOther);
    durations->addWidget(lblUnitsOther);
    left->addWidget(new QLabel(QStringLiteral("Duration"), this), row, 0);
    left->addLayout(durations, row++, 1);
    edtDays = edit("edtDays");
    edtHours = edit("edtHours");
    // These two boxes are not shown or laid out; they carry the days and hours between Entry and
    // ShowEntry, so the rules get back what they last set.
    edtDays->hide();
    edtHours->hide();
    cboReason = combo("cboReason");
    line(QStringLiteral("Reason"), cboReason);
    const auto spin = [this](const char *name) {
        auto *s = new QDoubleSpinBox(this);
        s->setObjectName(QLatin1String(name));
        // A QDoubleSpinBox runs from 0 to 99.99 unless told otherwise and setValue clamps
        // silently, so without this range an additional cost of 250 would turn into 99.99 as soon
        // as ShowEntry put it in.
        s->setRange(-1e9, 1e9);
        s->setDecimals(2);
        s->setSingleStep(0.1);
        return s;
    };
    edtPerCost = spin("edtPerCost");
    line(QStringLiteral("% On Cost"), edtPerCost);
    edtAddCost = spin("edtAddCost");
    line(QStringLiteral("Additional Cost"), edtAddCost);
    const auto tick = [this](const char *name, const QString &text) {
        auto *box = new QCheckBox(text, this);
        box->setObjectName(QLatin1String(name));
        return box;
    };
    cbxLeave = tick("cbxLeave", QStringLiteral("Deduct from Leave Allowance"));
    cbxService = tick("cbxService", QStringLiteral("Deduct from Service Days"));
    cbxTimeBank = tick("cbxTimeBank", QStringLiteral("Deduct from Time Bank"));
    left->addWidget(cbxLeave, row++, 1);
    left->addWidget(cbxService, row++, 1);
    left->addWidget(cbxTimeBank, row++, 1);
    memNotes = new QPlainTextEdit(this);
    memNotes->setObjectName(QStringLiteral("memNotes"));
    left->addWidget(new QLabel(QStringLiteral("Notes"), this), row, 0, Qt::AlignTop);
    left->addWidget(memNotes, row++, 1);
    // The counter already stands one past the notes, so row - 1 is the notes row, which takes the
    // spare height.
    left->setRowStretch(row - 1, 1);
    left->setColumnStretch(1, 1);

    auto *right = new QVBoxLayout;
    columns->addLayout(right, 2);
    gbHoliday = new QGroupBox(QStringLiteral("Holiday Allowance"), this);
    gbHoliday->setObjectName(QStringLiteral("gbHoliday"));
    auto *holiday = new QGridLayout(gbHoliday);
    int h = 0;
    // The order matters: ShowSchemeSummary fills these boxes by position, from the scheme's name
    // at 0 to the remaining leave at 5.
    for (const char *caption : {"Holiday Scheme", "Extra Days", "Carried Forward", "Allowance", "Taken", "Remaining"}) {
        auto *value = new QLineEdit(gbHoliday);
        value->setReadOnly(true);
        holiday->addWidget(new QLabel(QLatin1String(caption), gbHoliday), h, 0);
        holiday->addWidget(value, h++, 1);
        holidayValues << value;
    }
    gbAbsence = new QGroupBox(QStringLiteral("Absence"), this);
    gbAbsence->setObjectName(QStringLiteral("gbAbsence"));
    auto *absence = new QGridLayout(gbAbsence);
    // Captions and values both start empty, as they change with the category; ShowSchemeSummary
    // fills them by index.
    for (int i = 0; i < 6; ++i) {
        auto *caption = new QLabel(gbAbsence);
        auto *value = new QLineEdit(gbAbsence);
        value->setReadOnly(true);
        absence->addWidget(caption, i, 0);
        absence->addWidget(value, i, 1);
        absenceCaptions << caption;
        absenceValues << value;
    }
    right->addWidget(gbHoliday);
    right->addWidget(gbAbsence);
    right->addStretch();
    gbAbsence->hide();

    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    cmdOk->setObjectName(QStringLiteral("cmdOk"));
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdDelete = new QPushButton(QStringLiteral("Delete"), this);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    cmdDelete->hide();
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter in a text box would
    // then press one of them.
    for (QPushButton *b : {cmdOk, cmdCancel, cmdDelete})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    page->addLayout(buttons);

    // Finds the labels with findChildren, so it has to come after all of them have been made.
    loadFieldCaptions();
    connect(cmdOk, &QPushButton::clicked, this, &TfrmNewAbsDay::cmdOkClick);
    connect(cmdCancel, &QPushButton::clicked, this, [this] { done(Cancelled); });
    connect(cmdDelete, &QPushButton::clicked, this, &TfrmNewAbsDay::cmdDeleteClick);
    // activated, like textEdited and clicked below, comes from the user's input and not from
    // setCurrentText or setChecked. ShowEntry and fillList can therefore change the controls
    // without starting these handlers again.
    connect(cboType, &QComboBox::activated, this, &TfrmNewAbsDay::cboTypeChange);
    connect(cboCategory, &QComboBox::activated, this, &TfrmNewAbsDay::cboCategoryChange);
    // The lists take typed text too: a type or category typed by the user counts as chosen.
    connect(cboType->lineEdit(), &QLineEdit::textEdited, this, &TfrmNewAbsDay::cboTypeChange);
    connect(cboCategory->lineEdit(), &QLineEdit::textEdited, this, &TfrmNewAbsDay::cboCategoryChange);
    connect(cbxLeave, &QCheckBox::clicked, this, &TfrmNewAbsDay::cbxLeaveClick);
    // A duration typed by hand brings the other unit with it: half a day is half a day's hours.
    connect(edtDuration, &QLineEdit::textEdited, this, [this](const QString &text) {
        // An empty answer leaves the other box alone. setText does not emit textEdited, so the two
        // boxes cannot set each other off.
        if (const QString other = m_rules->OtherUnitOf(text); !other.isEmpty())
            edtOther->setText(other);
    });
    const QDateTime today(wallclock::today(), QTime(0, 0));
    dtpStart->setDateTime(today);
    dtpEnd->setDateTime(today);
    edtDays->setText(QStringLiteral("0"));
    edtHours->setText(QStringLiteral("0"));
    resize(820, 560);
}

TfrmNewAbsDay::~TfrmNewAbsDay() = default;

// Presets a one-day absence, with start and end both at midnight of the day. The exit steps hang
// on the focus, so none of them runs here.
void TfrmNewAbsDay::SetDay(const QDate &day)
{
    dtpStart->setDateTime(QDateTime(day, QTime(0, 0)));
    dtpEnd->setDateTime(QDateTime(day, QTime(0, 0)));
}

// The texts are taken as typed, unparsed and untrimmed; judging them is left to the rules.
AbsenceDayEntry TfrmNewAbsDay::Entry() const
{
    AbsenceDayEntry e;
    e.type = cboType->currentText();
    e.category = cboCategory->currentText();
    e.reason = cboReason->currentText();
    e.start = dtpStart->dateTime();
    e.end = dtpEnd->dateTime();
    e.duration = edtDuration->text();
    e.other = edtOther->text();
    e.days = edtDays->text();
    e.hours = edtHours->text();
    e.perCost = edtPerCost->value();
    e.addCost = edtAddCost->value();
    e.leave = cbxLeave->isChecked();
    e.service = cbxService->isChecked();
    e.timeBank = cbxTimeBank->isChecked();
    e.notes = memNotes->toPlainText();
    return e;
}

// Writes every field that Entry reads. The two must stay in step: a field missing from one of them
// would be lost or reset on the next round trip through the rules.
void TfrmNewAbsDay::ShowEntry(const AbsenceDayEntry &e)
{
    cboType->setCurrentText(e.type);
    cboCategory->setCurrentText(e.category);
    cboReason->setCurrentText(e.reason);
    // Neither date box sends change signals while both are set, so nobody is told of a new start
    // next to an old end.
    const QSignalBlocker startBlock(dtpStart), endBlock(dtpEnd);
    dtpStart->setDateTime(e.start);
    dtpEnd->setDateTime(e.end);
    edtDuration->setText(e.duration);
    edtOther->setText(e.other);
    edtDays->setText(e.days);
    edtHours->setText(e.hours);
    edtPerCost->setValue(e.perCost);
    edtAddCost->setValue(e.addCost);
    cbxLeave->setChecked(e.leave);
    cbxService->setChecked(e.service);
    cbxTimeBank->setChecked(e.timeBank);
    // setPlainText throws away the cursor position and the undo history, so it is called only when
    // the notes really differ.
    if (memNotes->toPlainText() != e.notes)
        memNotes->setPlainText(e.notes);
}

// Works in two passes: the first gives each label its field number, the second fetches the
// captions of all the numbers with one call and sets them. Both sides go through LabelFieldKey, so
// the numbers compare in the same form.
void TfrmNewAbsDay::loadFieldCaptions()
{
    Database *vezoza = SystemDatabase(aliases::VezozaVU());
    const QList<TSuperLabel *> labels = findChildren<TSuperLabel *>();
    QVariantList numbers;
    for (TSuperLabel *label : labels) {
        label->IniFile = QStringLiteral("Reraru.Ini");
        label->PreventChange = LabelCaptionsLocked;
        try {
            // Without a database the number is 0 and the label gets no FieldNo, just as when no
            // number is found for the column.
            if (const int number = vezoza ? FieldNumberOf(*vezoza, label->property("dataField").toString(), QStringLiteral("Absence")) : 0) {
                label->FieldNo = QString::number(number);
                numbers << LabelFieldKey(label->FieldNo);
            }
        } catch (const DbError &) {
            return; // without the data dictionary the design-time captions stay
        }
    }
    // Also guards the dereference below: with a null vezoza no number was collected, so the method
    // ends here.
    if (numbers.isEmpty())
        return;
    QHash<QString, QString> captions;
    try {
        for (const DictionaryField &row : DictionaryCaptions(*vezoza, DictionaryRows::byFieldNumbers(numbers), LanguageCode))
            captions.insert(row.fieldNo, row.caption);
    } catch (const DbError &) {
        return; // the design-time captions stay
    }
    for (TSuperLabel *label : labels) {
        const auto found = captions.constFind(LabelFieldKey(label->FieldNo).toString());
        // A label keeps its text when it has no field number, when the dictionary returned no row
        // for it, or when the caption there is empty.
        if (!label->FieldNo.isEmpty() && found != captions.constEnd() && !found->isEmpty())
            label->setText(*found);
    }
}

// Starts from the current contents of the controls, so whatever the rules do not fill in stays as
// shown. No key is passed, so AbsenceKey has to be set first.
void TfrmNewAbsDay::LoadAbsence()
{
    AbsenceDayEntry e = Entry();
    m_rules->LoadAbsence(e);
    ShowEntry(e);
}

// clear also empties the edit line and addItems may select the first entry, so the text is saved
// and put back. As the box is editable, a text that is not among the new entries survives too.
void TfrmNewAbsDay::fillList(QComboBox *box, const QStringList &entries)
{
    const QString text = box->currentText();
    box->clear();
    box->addItems(entries);
    box->setCurrentText(text);
}

void TfrmNewAbsDay::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window gets another show event when it is restored after being minimised; the lists and
    // the summary are to be set up only once.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Runs after LoadAbsence when an absence is edited, and fillList keeps the loaded texts. The types
// come before the categories because the category list is asked for with the type's text.
void TfrmNewAbsDay::FormShow()
{
    try {
        fillList(cboType, TNewAbsDay::PickList(QStringLiteral("Absence Type")));
        fillList(cboCategory, TNewAbsDay::CategoriesFor(cboType->currentText()));
        fillList(cboReason, TNewAbsDay::PickList(QStringLiteral("Absence Reason")));
    } catch (const std::exception &) {
        // Without the pick lists the boxes take typed text.
    }
    // Asked for here rather than in the constructor, because the key and the user's rights are set
    // between the two.
    cmdDelete->setVisible(m_rules->CanDelete());
    ShowSchemeSummary();
}

// Runs on each typed character as well as on a choice. The category text stays even if the new
// type's list does not contain it.
void TfrmNewAbsDay::cboTypeChange()
{
    if (TNewAbsDay::CategoriesDependOnType())
        fillList(cboCategory, TNewAbsDay::CategoriesFor(cboType->currentText()));
}

void TfrmNewAbsDay::cboCategoryChange()
{
    AbsenceDayEntry e = Entry();
    // False means there is nothing to take over, and the controls are left untouched. The summary
    // is refreshed either way, since it depends on the category's text.
    if (m_rules->CategoryDefaults(e))
        ShowEntry(e);
    ShowSchemeSummary();
}

void TfrmNewAbsDay::cbxLeaveClick()
{
    ShowSchemeSummary();
}

void TfrmNewAbsDay::ShowSchemeSummary()
{
    SchemeSummary summary;
    try {
        // The leading :: picks the free function; without it the name would find this method,
        // which takes no arguments.
        summary = ::ShowSchemeSummary(cboCategory->currentText(), EmployeeNo, cbxLeave->isChecked());
    } catch (const std::exception &) {
        // The holiday figures stay.
    }
    gbAbsence->setVisible(summary.showSummary);
    gbHoliday->setVisible(!summary.showSummary);
    // value(i) gives an empty text past the end of a list, so a summary with four entries blanks
    // the last two lines instead of keeping old ones.
    for (int i = 0; i < absenceCaptions.size(); ++i) {
        absenceCaptions.at(i)->setText(summary.captions.value(i));
        absenceValues.at(i)->setText(summary.values.value(i));
    }
    const Query &master = dmEmpDts->qryEmpDts;
    if (!master.active() || master.isEmpty())
        return;
    auto value = [&master](const char *field) {
        // A column that the query does not have gives an empty box instead of an error.
        const Field *f = master.findField(QLatin1String(field));
        return f ? f->asString() : QString();
    };
    const Field *scheme = master.findField(QStringLiteral("ISchemeId"));
    QString schemeName;
    try {
        // An employee without a scheme has a null here, and the lookup is skipped.
        if (scheme && !scheme->isNull())
            schemeName = HolidaySchemeName(RequireSystemDatabase(aliases::VezozaVU()), scheme->asInteger());
    } catch (const std::exception &) {
        // The name stays empty.
    }
    // Same order as the captions given to the holiday box in the constructor; a change to one list
    // needs the same change in the other.
    const QStringList values{schemeName, value("nExtraDays"), value("LeaveCF"), value("LeaveAllowance"), value("LeaveTaken"),
                             value("LeaveRemaining")};
    for (int i = 0; i < holidayValues.size(); ++i)
        holidayValues.at(i)->setText(values.value(i));
}

bool TfrmNewAbsDay::eventFilter(QObject *watched, QEvent *event)
{
    // Opening a box's calendar pop-up is not leaving the box: its exit step runs when it is left.
    if (event->type() == QEvent::FocusOut && (watched == dtpStart || watched == dtpEnd)
        && TEmpAbsRules::FocusMoveCounts(static_cast<QFocusEvent *>(event)->reason())) {
        // The picker takes the date being typed first; its exit step then measures that date.
        watched->removeEventFilter(this);
        // The filter is taken off first because sendEvent would otherwise come straight back into
        // this method, without end.
        QCoreApplication::sendEvent(watched, event);
        watched->installEventFilter(this);
        if (watched == dtpStart)
            dtpStartExit();
        else
            dtpEndExit();
        // The box has already had the event, so it is stopped here; passing it on would deliver
        // the focus loss twice.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Reads the entry afresh, so StartExit sees the date the box has just taken over from the typed
// text, and shows whatever the rule changed.
void TfrmNewAbsDay::dtpStartExit()
{
    AbsenceDayEntry e = Entry();
    m_rules->StartExit(e);
    ShowEntry(e);
}

void TfrmNewAbsDay::dtpEndExit()
{
    AbsenceDayEntry e = Entry();
    m_rules->EndExit(e);
    ShowEntry(e);
}

// Checks twice. Clearing the focus can run a date box's exit step, which writes the duration boxes
// again through ShowEntry, so a faulty typed duration is reported before that could replace it.
// Other problems found by the first check are passed over and come up in the second if they still
// exist.
void TfrmNewAbsDay::cmdOkClick()
{
    QString control;
    AbsenceDayEntry e = Entry();
    if (const QString problem = m_rules->Check(e, &control); control == QLatin1String("duration") && !problem.isEmpty()
        && problem.startsWith(QLatin1String("Duration"))) {
        dialogs::showMessage(problem);
        return;
    }
    // The exit step of the control being left runs first.
    if (QWidget *focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
    // Read again, because the exit step may have changed the controls since the first snapshot.
    e = Entry();
    if (const QString problem = m_rules->Check(e, &control); !problem.isEmpty()) {
        dialogs::showMessage(problem);
        if (control == QLatin1String("category"))
            cboCategory->setFocus();
        else if (control == QLatin1String("duration"))
            edtDuration->setFocus();
        return;
    }
    // When Save answers false the dialog stays open with everything the user entered.
    if (m_rules->Save(e))
        done(Saved);
}

// A deletion closes with Saved as well; the caller tells the two apart by AbsenceDeleted.
void TfrmNewAbsDay::cmdDeleteClick()
{
    if (!m_rules->CanDelete())
        return;
    if (DialogService::instance().messageBox(dialogs::productCaption(), QStringLiteral("Are you sure you wish to remove this absence?"),
                                             DialogService::Question, DialogService::Yes | DialogService::No)
        == DialogService::No)
        return;
    if (m_rules->Delete())
        done(Saved);
}

// Escape and the window's close button come through here and answer Closed, while the Cancel
// button calls done(Cancelled) directly.
void TfrmNewAbsDay::reject()
{
    done(Closed);
}

// Answers with the dialog's result, or Cancelled when the employee is not found or the lock is
// refused. In those two cases the dialog does not run and deleted is left unwritten, so the caller
// should initialise it.
int ShowAbsenceDetailEntry(QWidget *parent, const QString &staffNo, const QDate &day, int absenceKey, const QString &userRights,
                           const QString &category, bool *deleted)
{
    Query &list = dmEmpDts->qryEmpDts;
    // locate also moves the shared query to the employee's row, which the title and the holiday
    // figures are then read from.
    if (!list.active() || !list.locate(QStringLiteral("StaffNo"), staffNo.trimmed(), loCaseInsensitive)) {
        dialogs::showMessage(MessageHeading(27) + MessageText(27));
        return TfrmNewAbsDay::Cancelled;
    }
    // The stored spelling is used from here on: " ab12 " finds the row "AB12", and the lock and
    // the dialog both get "AB12".
    const QString employeeNo = list.fieldByName(QStringLiteral("StaffNo")).asString();
    // Changing a stored absence holds the employee's absence lock, as the absence screen's
    // edit does, so two users never change the same employee's absences at once; the lock
    // taken here, and only that one, is given back however the dialog ends.
    const EmployeeScreenLockIds ids = EmployeeScreenLocks(QStringLiteral("frmEmpAbs"));
    // Declared before the dialog and so destroyed after it: the lock is held until the dialog is
    // gone. An empty record means that no lock was taken here.
    struct HeldLock
    {
        QString record, id;
        ~HeldLock()
        {
            if (!record.isEmpty())
                UnlockEmployeeRecord(record, id);
        }
    } held;
    // Key 0 books a new absence, which takes no lock.
    if (absenceKey != 0) {
        QString holder;
        // The lock is tried only if the test finds none. It can still fail when another user gets
        // in between, so its own answer counts too, and both calls can name the holder.
        if (IsEmployeeRecordLocked(employeeNo, ids.lockTestId, holder)
            || !LockEmployeeRecord(employeeNo, ids.lockId, CurrentUserName(), &holder)) {
            if (holder.isEmpty())
                dialogs::showMessage(MessageHeading(24) + MessageText(24));
            else
                dialogs::showMessage(MessageHeading(792) + MessageText(792) + QLatin1Char(' ') + holder);
            return TfrmNewAbsDay::Cancelled;
        }
        // Filled in only after the lock was obtained; setting it earlier would release a lock held
        // by somebody else.
        held.record = employeeNo;
        held.id = ids.lockId;
    }
    TfrmNewAbsDay dialog(parent);
    // The employee, key and rights come before the steps below, which already call on the rules.
    dialog.EmployeeNo = employeeNo;
    dialog.AbsenceKey = absenceKey;
    dialog.UserRights = userRights;
    dialog.setWindowTitle(QStringList{dialog.EmployeeNo, list.fieldByName(QStringLiteral("Forenames")).asString(),
                                      list.fieldByName(QStringLiteral("Surname")).asString()}
                              .join(QLatin1Char(' ')));
    dialog.SetDay(day);
    if (!category.isEmpty()) {
        dialog.cboCategory->setCurrentText(category);
        // setCurrentText does not emit activated or textEdited, so the step that follows a user's
        // choice is called by hand.
        dialog.cboCategoryChange();
    }
    // Runs last, so that what it loads goes over the preset day and category and not the other way
    // round.
    if (absenceKey != 0)
        dialog.LoadAbsence();
    const int result = dialog.exec();
    if (deleted)
        *deleted = dialog.AbsenceDeleted;
    return result;
}
