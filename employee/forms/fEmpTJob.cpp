/*
 * Offers the training a new job title calls for and plans the part the user leaves ticked. The
 * constructor builds the widgets and fills the tree from m_needed; a row stores its index into
 * that list, and OK turns ticked rows back into records through that index and hands them to
 * PlanRequiredTraining with today's date. When planning returns normally the dialog is accepted;
 * when it throws, the error is shown and the dialog stays open.
 */
#include "forms/fEmpTJob.h"

#include "Clock.h"
#include "Database.h"
#include "DialogService.h"
#include "WidgetFactory.h"
#include "uMessages.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include "WaitCursor.h"

// The planner, log and database are kept as references, so they must outlive the dialog. The
// needed list is held by value, so the row indexes stay valid whatever the caller does with its
// own list.
TfrmEmpTJob::TfrmEmpTJob(const QString &staffNo, const QString &jobTitle, const QList<RequiredTraining> &needed, Query &planner,
                         TLogFile &log, Database &employeeDb, QWidget *parent)
    : QDialog(parent)
    , m_staffNo(staffNo)
    , m_needed(needed)
    , m_planner(planner)
    , m_log(log)
    , m_employeeDb(employeeDb)
{
    setObjectName(QStringLiteral("frmEmpTJob"));
    setWindowTitle(QStringLiteral("Job Training Required"));
    resize(560, 400);
    auto *layout = new QVBoxLayout(this);
    lblComment = widgets::label(this, "lblComment",
                                QStringLiteral("This employee has been given a job title that requires he/she undergoes the training listed below."));
    lblComment->setWordWrap(true);
    lblTraining = widgets::label(this, "lblTraining", QStringLiteral("Training requirements for the job of "));
    lblJobTitle = widgets::label(this, "lblJobTitle", jobTitle);
    QFont bold = lblJobTitle->font();
    bold.setBold(true);
    lblJobTitle->setFont(bold);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(lblTraining);
    titleRow->addWidget(lblJobTitle, 1);
    lstTraining = widgets::make<QTreeWidget>(this, "lstTraining");
    lstTraining->setHeaderLabels({QStringLiteral("Add to Planner"), QStringLiteral("Course"), QStringLiteral("Subject"), QStringLiteral("Course Id")});
    lstTraining->setRootIsDecorated(false);
    lstTraining->setColumnHidden(3, true);
    lstTraining->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    Label1 = widgets::label(this, "Label1", QStringLiteral("Do you want to add these courses to his/her training planner?"));
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdCANCEL = widgets::pushButton(this, "cmdCANCEL", QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCANCEL);
    layout->addWidget(lblComment);
    layout->addLayout(titleRow);
    layout->addWidget(lstTraining);
    layout->addWidget(Label1);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &TfrmEmpTJob::cmdOKClick);
    connect(cmdCANCEL, &QPushButton::clicked, this, &TfrmEmpTJob::cmdCANCELClick);
    // Runs last because it fills lstTraining, which has to exist with its columns set up.
    FillRequiredTraining();
}

void TfrmEmpTJob::FillRequiredTraining()
{
    lstTraining->setUpdatesEnabled(false);
    lstTraining->clear();
    for (int i = 0; i < m_needed.size(); ++i) {
        const RequiredTraining &r = m_needed.at(i);
        auto *item = new QTreeWidgetItem(lstTraining, {QString(), r.course, r.subject, QString::number(r.courseId)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, Qt::Checked);
        // The row remembers its position in m_needed, not the course id: the row built with i = 2
        // leads cmdOKClick to m_needed.at(2), the whole record. m_needed must therefore not be
        // reordered or shortened while the tree shows it.
        item->setData(0, Qt::UserRole, i);
    }
    lstTraining->resizeColumnToContents(0);
    lstTraining->resizeColumnToContents(1);
    lstTraining->setUpdatesEnabled(true);
}

void TfrmEmpTJob::cmdOKClick()
{
    QList<RequiredTraining> chosen;
    for (int i = 0; i < lstTraining->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lstTraining->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            chosen << m_needed.at(item->data(0, Qt::UserRole).toInt());
    }
    WaitCursor wait;
    try {
        // With nothing ticked, chosen is empty and is still passed on; unless that throws, the
        // dialog is accepted as with any other OK.
        PlanRequiredTraining(m_planner, m_log, m_employeeDb, m_staffNo, chosen, wallclock::today());
    } catch (const std::exception &error) {
        // The normal cursor has to be back before the modal message, or the user would answer it
        // under the wait cursor.
        wait.restore();
        // The pointer cast gives null for an exception that is not a DbError; the text of what()
        // is then shown, read as UTF-8.
        const auto *db = dynamic_cast<const DbError *>(&error);
        dialogs::showMessage(MessageHeading(508) + MessageText(508) + QStringLiteral("\n\r")
                             + (db ? db->message() : QString::fromUtf8(error.what())));
        return; // the rows stay in the planner's cache: OK may be pressed again
    }
    wait.restore();
    accept();
}

void TfrmEmpTJob::cmdCANCELClick()
{
    reject();
}
