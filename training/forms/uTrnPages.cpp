/*
 * Gives the training pages their shared behaviour: limiting a page to the user's rights, going
 * back to the manager window, reading the current staff number and filling a Yes/No list. The
 * functions keep no state of their own and work through globals. ScreenOpenAllowed carries a
 * refusal out, OpenedFromTrainingManager decides whether a page returns, and dmEmpDts supplies the
 * employee row.
 */
#include "uTrnPages.h"

#include "Aliases.h"
#include "Common.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "UnityId.h"
#include "d_EmpDts.h"
#include "forms/fBaseHR.h"
#include "uConnections.h"
#include "uMainCommands.h"
#include "uMessages.h"
#include "uSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiSubWindow>
#include <QToolButton>

// Compares the trimmed right without regard to case. A word that matches no branch leaves the
// buttons alone but still gets the field rights at the end, since it is not Full.
void ApplyTrainingTableRights(TfrmBaseHR &page, const QString &table)
{
    QString rights;
    try {
        Database *central = SystemDatabase(aliases::CentralGlobal());
        if (!central || !ReadTableRights(*central, GetUserSecurityCode(), table, rights))
            return;
    } catch (const std::exception &) {
        return; // rights that cannot be read leave the page as designed
    }
    const QString right = rights.trimmed();
    if (right.compare(QStringLiteral("None"), Qt::CaseInsensitive) == 0) {
        dialogs::showInformation(MessageText(903));
        ScreenOpenAllowed = false;
    } else if (right.compare(QStringLiteral("Read Only"), Qt::CaseInsensitive) == 0) {
        for (QToolButton *b : {page.cmdAdd, page.cmdEdit, page.cmdSave, page.cmdCancel, page.cmdDelete, page.cmdGlobalUp}) {
            b->hide();
            TfrmBaseBasic::SetTag(b, 0);
        }
    } else if (right.compare(QStringLiteral("Update Only"), Qt::CaseInsensitive) == 0) {
        for (QToolButton *b : {page.cmdDelete, page.cmdGlobalUp})
            b->hide();
        TfrmBaseBasic::SetTag(page.cmdDelete, 0);
        TfrmBaseBasic::SetTag(page.cmdAdd, 0);
        page.cmdAdd->setEnabled(false);
    } else if (right.compare(QStringLiteral("Data Entry"), Qt::CaseInsensitive) == 0) {
        page.cmdDelete->hide();
        TfrmBaseBasic::SetTag(page.cmdDelete, 0);
    }
    // Below full rights, the fields the user may not see or change are hidden or frozen.
    if (ScreenOpenAllowed && right.compare(QStringLiteral("Full"), Qt::CaseInsensitive) != 0)
        page.ApplyFieldRights(page.MainDataSet(), table);
}

void ReturnToTrainingManager(QWidget *page)
{
    if (!OpenedFromTrainingManager)
        return;
    // The search also meets windows inside a sub-window frame, and that frame has to be shown too,
    // or its page would stay invisible.
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName().toUpper() != QLatin1String("FRMTRNMAN"))
            continue;
        if (auto *frame = qobject_cast<QMdiSubWindow *>(w->parentWidget())) {
            frame->show();
            frame->raise();
        }
        w->show();
        w->raise();
        w->activateWindow();
    }
    // The sub-window frame closes with its page.
    if (auto *frame = qobject_cast<QMdiSubWindow *>(page->parentWidget()))
        frame->close();
    else
        page->close();
}

QString CurrentEmployeeStaffNo()
{
    // The order matters: the module may not exist, and a closed or empty query has no current row
    // to read.
    if (!dmEmpDts || !dmEmpDts->qryEmpDts.active() || dmEmpDts->qryEmpDts.isEmpty())
        return QString();
    const Field *f = dmEmpDts->qryEmpDts.findField(QStringLiteral("StaffNo"));
    return f ? f->asString() : QString();
}

void FillCompletedList(QComboBox *combo)
{
    combo->clear();
    combo->addItems({TranslateMessage(QStringLiteral("Yes")), TranslateMessage(QStringLiteral("No"))});
    // Needed after addItems, because an empty combo box selects its first entry as soon as items
    // arrive.
    combo->setCurrentIndex(-1);
}
