#pragma once

#include "forms/fBasDialog.h"

#include <QPair>

class QTableWidget;

// "Select a Report to Load": the saved report definitions by name.
class TfrmSelRep : public TfrmBasDialog
{
    Q_OBJECT
public:
    TfrmSelRep(const QList<QPair<QString, QString>> &reports, QWidget *parent = nullptr);
    QTableWidget *grdReports;
    // The chosen definition's file; empty when none is chosen.
    QString SelectedPath() const;
};
