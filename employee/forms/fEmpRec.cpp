/*
 * Builds five read-only pages that show an employee's recruitment history from the queries of
 * dmEmpRec. Each constructor makes its data sources, lays out bound controls from a table of field
 * descriptions and ends with finishPage, which switches off the record commands and calls
 * createForm. The titles for the list columns are kept until the page is shown, because they can
 * be applied just to an open dataset. dmEmpRec must exist before a page is constructed, as the
 * constructors use it without a test.
 */
#include "fEmpRec.h"

#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "DBEdit.h"
#include "DBGrid.h"
#include "DBMemo.h"
#include "DataSource.h"
#include "Field.h"
#include "Query.h"
#include "WidgetFactory.h"
#include "d_EmpRec.h"
#include "forms/fMainForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kNeverUsable = 64;
}

// --- The page base ---------------------------------------------------------------------------------

TfrmEmpRecruitPage::TfrmEmpRecruitPage(QWidget *parent)
    : TfrmBaseHR(parent)
{
}

// The page is the parent of the source and deletes it, while the dataset stays with its data
// module.
DataSource *TfrmEmpRecruitPage::newSource(Query &dataSet, const char *name)
{
    auto *source = new DataSource(&dataSet, this);
    source->setObjectName(QLatin1String(name));
    return source;
}

// Turns each description into a bound control with a caption. The row counter belongs to the
// caller and is left at the next free row, so the caller can go on below the fields or give that
// row the spare height. All controls are set read only one by one, besides the tag of 12 they are
// given.
void TfrmEmpRecruitPage::addFields(QWidget *parent, QGridLayout *grid, int &row, DataSource *source, const QList<FieldSpec> &fields)
{
    for (const FieldSpec &spec : fields) {
        QWidget *control = nullptr;
        // There is no default case. A new Kind needs a case of its own here, or control stays null
        // and is handed to the caption and the layout as null.
        switch (spec.kind) {
        case Kind::Edit: {
            auto *edit = makeDataControl<DBEdit>(parent, spec.name, source, spec.field, 12);
            edit->setReadOnly(true);
            control = edit;
            break;
        }
        case Kind::Date: {
            auto *date = makeDataControl<DBDateEdit>(parent, spec.name, source, spec.field, 12);
            date->setReadOnly(true);
            control = date;
            break;
        }
        case Kind::Check: {
            auto *check = makeDataControl<DBCheckBox>(parent, spec.name, source, spec.field, 12);
            // The field holds its state as text, so the box has to be told which text means
            // ticked.
            check->setValueChecked(QStringLiteral("True"));
            check->setReadOnly(true);
            control = check;
            break;
        }
        case Kind::Memo: {
            auto *memo = makeDataControl<DBMemo>(parent, spec.name, source, spec.field, 12);
            memo->setReadOnly(true);
            control = memo;
            break;
        }
        }
        auto *caption = new QLabel(QLatin1String(spec.caption), parent);
        caption->setBuddy(control);
        // A suffix such as the % of StandardResult shares the second grid column with its control.
        // Both go into a small horizontal layout, and the stretch at its end keeps the suffix
        // right beside the control.
        if (spec.suffix) {
            auto *box = new QHBoxLayout;
            box->addWidget(control);
            box->addWidget(new QLabel(QLatin1String(spec.suffix), parent));
            box->addStretch();
            grid->addWidget(caption, row, 0);
            grid->addLayout(box, row, 1);
            ++row;
        } else {
            widgets::addGridRow(grid, row, caption, control);
        }
    }
}

// Makes and binds the grid but does not place it; the caller has to add it to a layout. No columns
// are chosen here.
DBGrid *TfrmEmpRecruitPage::newDetailGrid(QWidget *parent, const char *name, DataSource *source)
{
    auto *grid = widgets::make<DBGrid>(parent, name);
    grid->setDataSource(source);
    grid->setReadOnly(true);
    return grid;
}

// Must be the last step that sets up the page's datasets and controls: the tags, the navigator's
// source and the dataset list have to be in place when createForm runs. The first entry of
// dataSets should be the dataset behind main.
void TfrmEmpRecruitPage::finishPage(DataSource *main, const QList<Query *> &dataSets,
                                const QList<QPair<const char *, const char *>> &listColumns)
{
    // Browsing only: Tag 64 holds no bit of a form state, so the form state never enables them.
    for (QToolButton *button : {cmdAdd, cmdEdit, cmdDelete, cmdSave, cmdCancel})
        SetTag(button, kNeverUsable);
    for (QAction *item : {MenuRecordAdd, MenuRecordEdit, MenuRecordDelete, MenuRecordSave, MenuRecordCancel})
        SetTag(item, kNeverUsable);
    // Save and Cancel are left out here: they stay visible but cannot be used, because of their
    // tag.
    for (QToolButton *button : {cmdAdd, cmdEdit, cmdDelete})
        button->hide();
    for (QAction *item : {MenuRecordAdd, MenuRecordEdit, MenuRecordDelete})
        item->setVisible(false);
    cmdGlobalUp->hide();
    DBNavigator->setDataSource(main);
    DataSets << dataSets;
    // The columns are just remembered here. FormShow applies them once the base class has done its
    // own showing.
    m_listColumns = listColumns;
    createForm();
}

// Hides all the fields first, so a field that is not listed does not appear. A listed name the
// dataset does not have is skipped without an error, and a closed dataset is left alone. The
// visibility and title are set on the dataset's fields, not on one grid.
void TfrmEmpRecruitPage::showColumns(Query &dataSet, const QList<QPair<const char *, const char *>> &columns)
{
    if (!dataSet.active())
        return;
    for (int i = 0; i < dataSet.fieldCount(); ++i)
        dataSet.field(i).setVisible(false);
    for (const auto &[name, title] : columns) {
        if (Field *f = dataSet.findField(QLatin1String(name))) {
            f->setVisible(true);
            f->setDisplayLabel(QLatin1String(title));
        }
    }
}

// The base class must run first, because it shows the record buttons again and would undo the
// hiding done here. The column titles are set on each showing.
void TfrmEmpRecruitPage::FormShow()
{
    TfrmBaseHR::FormShow();
    // The base shows its record buttons by the user's rights; these pages never write.
    for (QToolButton *button : {cmdAdd, cmdEdit, cmdDelete})
        button->hide();
    cmdGlobalUp->hide();
    // Just the main dataset is narrowed to the listed columns. The assessment grids of the
    // interview and reference pages show their datasets' fields as those stand.
    if (Query *main = MainDataSet())
        showColumns(*main, m_listColumns);
}

// --- Aptitude -------------------------------------------------------------------------------------

TfrmEmpApt::TfrmEmpApt(QWidget *parent)
    : TfrmEmpRecruitPage(parent)
{
    setObjectName(QStringLiteral("frmEmpApt"));
    setWindowTitle(QStringLiteral("Employee Aptitude History"));
    Label2->setText(QStringLiteral("Employee Aptitude History"));
    dsEmpApt = newSource(dmEmpRec->qryEmpApt, "dsEmpApt");
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    // Names, fields and captions go in the order they appear on the page. An entry without a kind
    // is a plain edit, and the two results carry a % after the control.
    addFields(tbsEdit, grid, row, dsEmpApt,
              {{"dtpDateOfTest", "DateOfTest", "Date Tested", Kind::Date},
               {"edtNameOfTest", "NameOfTest", "Test Name"},
               {"edtBenchMark", "BenchMark", "Bench Mark"},
               {"edtStandardResult", "StandardResult", "Standard Result", Kind::Edit, "%"},
               {"edtApplicantResult", "ApplicantResult", "Applicant Result", Kind::Edit, "%"},
               {"chkCallForResit", "CallForResit", "Call for Resit ?", Kind::Check},
               {"memComments", "Comments", "Comments", Kind::Memo}});
    grid->setColumnStretch(1, 1);
    // The memo is the last field and takes the spare height. Seven fields fill rows 0 to 6 and
    // leave row at 7, so row - 1 is the memo's row 6. A field added after the memo would take that
    // stretch instead.
    grid->setRowStretch(row - 1, 1);
    // The list has the record key, which the details page lacks, and leaves out the comments.
    finishPage(dsEmpApt, {&dmEmpRec->qryEmpApt},
               {{"ApplicantResult", "Applicant Result"}, {"BenchMark", "Bench Mark"}, {"CallForResit", "Call for Resit"},
                {"DateOfTest", "Date of Test"}, {"IKey", "Key"}, {"NameOfTest", "Name of Test"}, {"StandardResult", "Standard Result"}});
}

// --- Progress -------------------------------------------------------------------------------------

TfrmEmpPrg::TfrmEmpPrg(QWidget *parent)
    : TfrmEmpRecruitPage(parent)
{
    setObjectName(QStringLiteral("frmEmpPrg"));
    setWindowTitle(QStringLiteral("Employee Progress Details"));
    Label2->setText(QStringLiteral("Employee Progress Details"));
    dsEmpPrg = newSource(dmEmpRec->qryEmpPrg, "dsEmpPrg");
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    addFields(tbsEdit, grid, row, dsEmpPrg,
              {{"dtpDDate", "DDate", "Date of Event", Kind::Date},
               {"edtTTime", "TTime", "Time of Event"},
               {"edtJobRef", "JobRef", "Job Reference"},
               {"edtAJobTitle", "AJobTitle", "Job Title"},
               {"edtAEvent", "AEvent", "Event"}});
    grid->setColumnStretch(1, 1);
    // There is no memo here, so the empty row after the last field takes the spare height and the
    // fields stay together at the top. With five fields that is row 5.
    grid->setRowStretch(row, 1);
    finishPage(dsEmpPrg, {&dmEmpRec->qryEmpPrg},
               {{"DDate", "Date"}, {"TTime", "Time"}, {"JobRef", "Job Reference"}, {"AJobTitle", "Job Title"}, {"AEvent", "Event"}});
}

// --- Interviews -----------------------------------------------------------------------------------

TfrmEmpInt::TfrmEmpInt(QWidget *parent)
    : TfrmEmpRecruitPage(parent)
{
    setObjectName(QStringLiteral("frmEmpInt"));
    setWindowTitle(QStringLiteral("Employee Interview Details"));
    Label2->setText(QStringLiteral("Employee Interview Details"));
    dsEmpInt = newSource(dmEmpRec->qryEmpInt, "dsEmpInt");
    // The assessments have a source of their own, which feeds the grid on the Assessment tab; the
    // other controls of the page use dsEmpInt.
    dsEmpIAs = newSource(dmEmpRec->qryEmpIAs, "dsEmpIAs");
    auto *outer = new QVBoxLayout(tbsEdit);
    auto *top = new QGridLayout;
    int row = 0;
    // The fields that identify the interview stay above the tabs, so they can be seen whichever
    // tab is open.
    addFields(tbsEdit, top, row, dsEmpInt,
              {{"dtpInterviewDate", "InterviewDate", "Date of Interview", Kind::Date},
               {"edtInterviewTime", "InterviewTime", "Time of Interview"},
               {"dtpFollowupdate", "Followupdate", "Follow Up Date", Kind::Date},
               {"edtJobRefNo", "JobRefNo", "Job Reference"},
               {"edtAJobTitle", "AJobTitle", "Job Title"}});
    top->setColumnStretch(1, 1);
    outer->addLayout(top);
    pgcInterview = widgets::make<QTabWidget>(tbsEdit, "pgcInterview");
    QWidget *tbsInterview = widgets::tabPage(pgcInterview, "tbsInterview", QStringLiteral("Interview"));
    auto *interview = new QGridLayout(tbsInterview);
    // The counter starts again because the tab has a grid layout of its own.
    row = 0;
    addFields(tbsInterview, interview, row, dsEmpInt,
              {{"edtInterviewType", "InterviewType", "Interview Type"},
               {"edtInterviewFormat", "InterviewFormat", "Interview Format"},
               {"edtInterviewLocation", "InterviewLocation", "Location"}});
    auto [group, people] = widgets::groupBox<QGridLayout>(tbsInterview, "grpInterviewers", QStringLiteral(" Interviewers "));
    // The group box needs a second counter: row still holds the place in the outer grid where the
    // box itself goes.
    int personRow = 0;
    addFields(group, people, personRow, dsEmpInt,
              {{"edtInterviewer1", "Interviewer1", "Interviewer 1"}, {"edtInterviewer2", "Interviewer2", "Interviewer 2"},
               {"edtInterviewer3", "Interviewer3", "Interviewer 3"}, {"edtInterviewer4", "Interviewer4", "Interviewer 4"},
               {"edtInterviewer5", "Interviewer5", "Interviewer 5"}, {"edtInterviewer6", "Interviewer6", "Interviewer 6"}});
    people->setColumnStretch(1, 1);
    // Three fields fill rows 0 to 2, so the group goes into row 3 across both columns, and the
    // empty row 4 below it takes the spare height.
    interview->addWidget(group, row, 0, 1, 2);
    interview->setColumnStretch(1, 1);
    interview->setRowStretch(row + 1, 1);
    QWidget *tbsAssessment = widgets::tabPage(pgcInterview, "tbsAssessment", QStringLiteral("Assessment"));
    grdAssess = newDetailGrid(tbsAssessment, "grdAssess", dsEmpIAs);
    (new QVBoxLayout(tbsAssessment))->addWidget(grdAssess);
    QWidget *tbsComments = widgets::tabPage(pgcInterview, "tbsComments", QStringLiteral("Comments"));
    auto *comments = new QGridLayout(tbsComments);
    row = 0;
    addFields(tbsComments, comments, row, dsEmpInt, {{"memComments", "Comments", "Comments", Kind::Memo}});
    // The stretch factor gives the tabs the height that the fields above them do not need.
    outer->addWidget(pgcInterview, 1);
    // The interviews come first as the main dataset, and the assessments follow them. The list has
    // the first three interviewers; all six are on the Interview tab.
    finishPage(dsEmpInt, {&dmEmpRec->qryEmpInt, &dmEmpRec->qryEmpIAs},
               {{"InterviewDate", "Date"}, {"InterviewTime", "Time"}, {"JobRefNo", "Job Reference"}, {"AJobTitle", "Job Title"},
                {"InterviewLocation", "Location"}, {"InterviewType", "Type"}, {"InterviewFormat", "Format"},
                {"Interviewer1", "Interviewer 1"}, {"Interviewer2", "Interviewer 2"}, {"Interviewer3", "Interviewer 3"},
                {"Followupdate", "Follow Up Date"}, {"Comments", "Comments"}});
}

// --- References -----------------------------------------------------------------------------------

TfrmEmpRef::TfrmEmpRef(QWidget *parent)
    : TfrmEmpRecruitPage(parent)
{
    setObjectName(QStringLiteral("frmEmpRef"));
    setWindowTitle(QStringLiteral("Employee Reference History"));
    Label2->setText(QStringLiteral("Employee Reference History"));
    dsEmpRef = newSource(dmEmpRec->qryEmpRef, "dsEmpRef");
    // As on the interview page, the assessments get a second source for their grid, and all the
    // other controls use the main one.
    dsEmpRAs = newSource(dmEmpRec->qryEmpRAs, "dsEmpRAs");
    auto *outer = new QVBoxLayout(tbsEdit);
    auto *top = new QGridLayout;
    int row = 0;
    // The second and third address lines have empty captions, so they read as a continuation of
    // the line captioned Address.
    addFields(tbsEdit, top, row, dsEmpRef,
              {{"edtJobrefNo", "JobrefNo", "Job Reference"},
               {"edtAJobTitle", "AJobTitle", "Job Title"},
               {"edtAName", "AName", "Referee Name"},
               {"edtCompanyName", "CompanyName", "Company Name"},
               {"edtContactNumber", "ContactNumber", "Contact Number"},
               {"edtAddress1", "Address1", "Address"},
               {"edtAddress2", "Address2", ""},
               {"edtAddress3", "Address3", ""},
               {"dtpDateContacted", "DateContacted", "Date Contacted", Kind::Date},
               {"edtAssociateType", "AssociateType", "Association Type"}});
    top->setColumnStretch(1, 1);
    outer->addLayout(top);
    pgcReference = widgets::make<QTabWidget>(tbsEdit, "pgcReference");
    QWidget *tbsAssessment = widgets::tabPage(pgcReference, "tbsAssessment", QStringLiteral("Assessment"));
    grdAssess = newDetailGrid(tbsAssessment, "grdAssess", dsEmpRAs);
    (new QVBoxLayout(tbsAssessment))->addWidget(grdAssess);
    QWidget *tbsComments = widgets::tabPage(pgcReference, "tbsComments", QStringLiteral("Comments"));
    auto *comments = new QGridLayout(tbsComments);
    // The Comments tab has its own grid layout, so its rows are counted from 0 again.
    row = 0;
    addFields(tbsComments, comments, row, dsEmpRef, {{"memComments", "Comments", "Comments", Kind::Memo}});
    outer->addWidget(pgcReference, 1);
    // The references are the main dataset and must stay ahead of their assessments.
    finishPage(dsEmpRef, {&dmEmpRec->qryEmpRef, &dmEmpRec->qryEmpRAs},
               {{"JobrefNo", "Job Reference"}, {"AJobTitle", "Job Title"}, {"AName", "Referee"}, {"DateContacted", "Date Contacted"},
                {"CompanyName", "Company"}, {"AssociateType", "Association Type"}, {"ContactNumber", "Contact Number"},
                {"Address1", "Address 1"}, {"Address2", "Address 2"}, {"Address3", "Address 3"}, {"Comments", "Comments"}});
}

// --- CVs --------------------------------------------------------------------------------------------

TfrmCVViewer::TfrmCVViewer(QWidget *parent)
    : TfrmEmpRecruitPage(parent)
{
    setObjectName(QStringLiteral("frmCVViewer"));
    setWindowTitle(QStringLiteral("CV Viewer"));
    Label2->setText(QStringLiteral("CV Viewer"));
    dsEmpCVImgs = newSource(dmEmpRec->qryEmpCVImgs, "dsEmpCVImgs");
    auto *grid = new QGridLayout(tbsEdit);
    int row = 0;
    // These controls are built although their tab is hidden below. Hiding a tab keeps its page in
    // the tab widget, so tbsEdit still exists for code that refers to it.
    addFields(tbsEdit, grid, row, dsEmpCVImgs,
              {{"dtpDDate", "DDate", "Date", Kind::Date}, {"edtCTiffFile", "CTiffFile", "Scanned CV"},
               {"edtCTextFile", "CTextFile", "Text File"}});
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(row, 1);
    finishPage(dsEmpCVImgs, {&dmEmpRec->qryEmpCVImgs}, {{"DDATE", "Date"}, {"CTIFFFILE", "Scanned CV"}, {"CTEXTFILE", "Text File"}});
    // The viewer is a list only.
    pgcDetails->setTabVisible(pgcDetails->indexOf(tbsEdit), false);
    // The list is brought to the front here, and again in FormShow after the base class has run.
    pgcDetails->setCurrentWidget(tbsBrowse);
}

void TfrmCVViewer::FormShow()
{
    TfrmEmpRecruitPage::FormShow();
    // The base brings its details page up when shown; this page has only its list.
    pgcDetails->setCurrentWidget(tbsBrowse);
}

// Pairs each tag and form name with a function that creates the page. Registering creates no page,
// so dmEmpRec is needed when a function is called and not yet at this point.
void RegisterRecruitmentPages()
{
    TfrmMainForm::RegisterScreen(880, QStringLiteral("frmEmpApt"), [] { return new TfrmEmpApt; });
    TfrmMainForm::RegisterScreen(890, QStringLiteral("frmCVViewer"), [] { return new TfrmCVViewer; });
    TfrmMainForm::RegisterScreen(900, QStringLiteral("frmEmpInt"), [] { return new TfrmEmpInt; });
    TfrmMainForm::RegisterScreen(910, QStringLiteral("frmEmpPrg"), [] { return new TfrmEmpPrg; });
    TfrmMainForm::RegisterScreen(920, QStringLiteral("frmEmpRef"), [] { return new TfrmEmpRef; });
}
