/*
 * Asks which courses of a list the user wants and gives their ids back. The opener fills the list
 * with AddCourse() before showing the dialog, and reads CheckedCourseIds() after it closes. Cancel
 * leaves the ticks as they are, so the opener must look at the dialog's result before using the
 * ids.
 */
#include "forms/fAddCmpTCrs.h"

#include "WidgetFactory.h"
#include "forms/fBaseBlk.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAddCmpTCrs::TfrmAddCmpTCrs(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAddCmpTCrs"));
    setWindowTitle(QStringLiteral("Add Job Title"));
    resize(520, 400);
    auto *layout = new QVBoxLayout(this);
    lblMessage = widgets::label(this, "lblMessage", {});
    lblMessage->setWordWrap(true);
    lblMessage1 = widgets::label(this, "lblMessage1", QStringLiteral("If yes, please tick courses you wish to add to and press OK, otherwise press Cancel"));
    lblMessage1->setWordWrap(true);
    lblMessage2 = widgets::label(this, "lblMessage2", QStringLiteral("NOTE: Right click on the Courses list to Select/Unselect all Courses"));
    lblMessage2->setWordWrap(true);
    lstCourses = widgets::make<QListWidget>(this, "lstCourses");
    // With this policy Qt builds the right-click menu from the list's own actions, so the two
    // actions have to be added to lstCourses, not to the dialog.
    lstCourses->setContextMenuPolicy(Qt::ActionsContextMenu);
    popSelectAll = new QAction(QStringLiteral("Select All"), lstCourses);
    popSelectAll->setObjectName(QStringLiteral("popSelectAll"));
    popUnselectAll = new QAction(QStringLiteral("Unselect All"), lstCourses);
    popUnselectAll->setObjectName(QStringLiteral("popUnselectAll"));
    lstCourses->addAction(popSelectAll);
    lstCourses->addAction(popUnselectAll);
    cmdHelp = widgets::pushButton(this, "cmdHelp", QStringLiteral("Help"));
    cmdOK = widgets::pushButton(this, "cmdOK", QStringLiteral("OK"));
    cmdCANCEL = widgets::pushButton(this, "cmdCANCEL", QStringLiteral("Cancel"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdHelp);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCANCEL);
    layout->addWidget(lblMessage);
    layout->addWidget(lblMessage1);
    layout->addWidget(lblMessage2);
    layout->addWidget(lstCourses);
    layout->addLayout(buttons);
    // Both actions share one method, which tells them apart by the pointer passed.
    connect(popSelectAll, &QAction::triggered, this, [this] { popSelectAllClick(popSelectAll); });
    connect(popUnselectAll, &QAction::triggered, this, [this] { popSelectAllClick(popUnselectAll); });
    connect(cmdHelp, &QPushButton::clicked, this, [this] { TfrmBaseBlank::ShowHelpContext(this, 0); });
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCANCEL, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmAddCmpTCrs::popSelectAllClick(QAction *sender)
{
    for (int i = 0; i < lstCourses->count(); ++i)
        lstCourses->item(i)->setCheckState(sender == popSelectAll ? Qt::Checked : Qt::Unchecked);
}

void TfrmAddCmpTCrs::AddCourse(int courseId, const QString &course)
{
    // Giving the list as parent appends the item and hands its ownership to the list.
    auto *item = new QListWidgetItem(course, lstCourses);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // A list item shows a check box only once it has a check state, so the unticked state has to
    // be set as well.
    item->setCheckState(Qt::Unchecked);
    item->setData(Qt::UserRole, courseId);
}

QList<int> TfrmAddCmpTCrs::CheckedCourseIds() const
{
    // The ids come back in list order: with courses 4, 9 and 12 and the last two ticked, the
    // result is 9, 12.
    QList<int> ids;
    for (int i = 0; i < lstCourses->count(); ++i) {
        if (lstCourses->item(i)->checkState() == Qt::Checked)
            ids << lstCourses->item(i)->data(Qt::UserRole).toInt();
    }
    return ids;
}
