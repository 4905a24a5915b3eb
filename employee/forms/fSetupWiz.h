#pragma once

#include "forms/fBaseBlk.h"
#include "uEvtSetup.h"

class QComboBox;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class Query;

// The base of the event set-up wizards (career events, diary reminders): pages of a heading
// and their texts over Back, Next and Cancel; the last page's Next says Finish. Back turns a
// page back, Cancel asks (message 219) and closes with 2. The wizard edits the current row
// of `events` (in insert or edit).
class TfrmSetupWizard : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmSetupWizard(Query &events, QWidget *parent = nullptr);

    QStackedWidget *pgcWizard = nullptr;
    QPushButton *cmdBack = nullptr;
    QPushButton *cmdNext = nullptr;
    QPushButton *cmdCancel = nullptr;

    virtual void cmdNextClick() = 0;
    void cmdBackClick();
    void cmdCancelClick();

protected:
    // The wizard's window: its pages above, the buttons below (addButtons).
    QVBoxLayout *startPages();
    // A page of a bold heading and its texts (each wrapped); the page's further rows go into
    // the layout returned.
    QVBoxLayout *addPage(const char *name, const QString &heading, const QStringList &texts);
    // Back, Next (the default) and Cancel, under the pages.
    void addButtons(QVBoxLayout *layout);
    // Shows `page` of `pageCount`: Back from the second on, Finish on the last.
    void turnTo(int page, int pageCount);
    virtual void showPage(int page) = 0;
    // A page's refusal: message `number` in an error box.
    static void showError(int number);
    // The employee tables in `box`, none chosen; an event being edited starts on its own.
    void fillTables(QComboBox *box);

    Query &m_events;
    QList<SetupTable> m_tables;
};
