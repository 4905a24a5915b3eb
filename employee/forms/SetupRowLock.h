#pragma once

class Query;
class TfrmBaseCompany;

// The lock a set-up screen takes on the current row of `rows` (the first ten characters of
// its first field) for an edit that runs outside the base form's own (a wizard); another
// user's lock is shown in message 503. The lock, when taken, goes when this does, on every
// path, a failed write included.
class SetupRowLock
{
public:
    SetupRowLock(TfrmBaseCompany &screen, const Query &rows);
    ~SetupRowLock();
    SetupRowLock(const SetupRowLock &) = delete;
    SetupRowLock &operator=(const SetupRowLock &) = delete;

    bool taken() const { return m_taken; }

private:
    TfrmBaseCompany &m_screen;
    bool m_taken = false;
};

// A wizard's row that is not to be written: its edit cancelled, the cached changes dropped.
void DiscardSetupRow(Query &rows);
