#pragma once

#include "uAbsRun.h"

#include <QDialog>

class QTableWidget;

// "Change Details": the selection dialog of one list of the analysis window. It shows a
// copy of the list with its tick column; OK gives the edited ticks back.
class TfrmChaGrid : public QDialog
{
    Q_OBJECT
public:
    TfrmChaGrid(const QString &header, const QList<absrep::TickItem> &items, QWidget *parent = nullptr);

    QList<absrep::TickItem> items() const;
    // Ticks or unticks a row (as a click on its tick cell does).
    void setTicked(int row, bool ticked);

    QTableWidget *grdChange;

private:
    QList<absrep::TickItem> m_items;
};
