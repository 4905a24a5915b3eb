/*
 * Ties a record lock to the lifetime of an object, and drops a row's unsaved changes.
 */
#include "forms/SetupRowLock.h"

#include "DataSetTypes.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "forms/fBaseCmp.h"
#include "uMessages.h"
#include "uSettings.h"

SetupRowLock::SetupRowLock(TfrmBaseCompany &screen, const Query &rows)
    : m_screen(screen)
{
    const QString key = rows.field(0).asString().left(10);
    QString holder;
    m_taken = screen.session().lock(key, screen.LockID, screen.LockID, CurrentUserName(), holder) == RecordSession::LockOutcome::Taken;
    if (!m_taken)
        dialogs::showMessage(MessageHeading(503) + MessageText(503) + QLatin1Char(' ') + holder);
}

SetupRowLock::~SetupRowLock()
{
    // Only a lock this object took is given back.
    if (m_taken)
        m_screen.session().releaseLock();
}

void DiscardSetupRow(Query &rows)
{
    // An open insert or edit is ended before the cached updates are dropped.
    if (rows.state() == dsInsert || rows.state() == dsEdit)
        rows.cancel();
    rows.cancelUpdates();
}
