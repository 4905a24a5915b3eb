#pragma once

#include "fBasDia.h"
#include "uAbsRun.h"

class QTableWidget;

// "Change Details": the selection dialog of one list of the analysis window. It shows a
// copy of the list with its tick column (right click: Select All, Deselect All); OK gives
// the edited ticks back.
class TfrmChaGrid : public TfrmBasDia
{
    Q_OBJECT
public:
    TfrmChaGrid(const QString &header, const QList<absrep::TickItem> &items, QWidget *parent = nullptr);

    QList<absrep::TickItem> items() const;
    // Ticks or unticks a row (as a click on its tick cell does).
    void setTicked(int row, bool ticked);
    void setAllTicked(bool ticked);

    QTableWidget *grdChange;

private:
    QList<absrep::TickItem> m_items;
};
