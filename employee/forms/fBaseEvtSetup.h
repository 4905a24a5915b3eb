#pragma once

#include "forms/fBaseCmp.h"

#include <QList>
#include <functional>
#include <utility>

class DBCheckBox;
class DataSource;
class QGridLayout;

// What names an event set-up screen: its component name, caption and heading, and the list's
// columns (field, caption).
struct EventSetupSpec
{
    const char *name;
    const char *caption;
    const char *heading;
    QList<std::pair<const char *, const char *>> columns;
};

// The base of the event set-up screens (career events, diary reminders), whose Add and Edit
// run a wizard. The edit page is a grid of captioned rows of the set-up rows' data source,
// ending with the Trigger box; the list shows the screen's declared columns, each as wide as its texts,
// also for the rows the wizard adds or changes after the list was first shown.
class TfrmBaseEventSetup : public TfrmBaseCompany
{
    Q_OBJECT
public:
    TfrmBaseEventSetup(const EventSetupSpec &spec, DataSource &rows, QWidget *parent = nullptr);

    DBCheckBox *cbxTrigger = nullptr;

    void FormShow() override;

protected:
    // The set-up rows' data source.
    DataSource *rowsSource() const { return &m_source; }
    // The next row of the edit page: the caption and the control.
    void addRow(QWidget *caption, QWidget *control);
    // Ends the edit page with the Trigger box and builds the screen.
    void finishRows();
    // A new set-up row, its Trigger on, handed to `wizard`.
    void insertForWizard(const std::function<void(Query &rows)> &wizard);
    // The current set-up row in edit, handed to `wizard` under this screen's lock on it (its
    // first field's first ten characters); another user's lock is shown in message 503. The
    // lock goes on every path, a failed write included.
    void editForWizard(const std::function<void(Query &rows)> &wizard);
    // A row the wizard's work is not to write: its edit cancelled, the cached changes dropped.
    static void discardRow(Query &rows);

private:
    DataSource &m_source;
    Query &m_rows;
    QList<std::pair<const char *, const char *>> m_columns;
    QGridLayout *m_grid = nullptr;
    int m_row = 0;
};
