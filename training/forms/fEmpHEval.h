#pragma once

#include "forms/fBaseHR.h"

class DBDateEdit;
class DBEdit;
class DBMemo;
class DataSource;
class Query;
class QPushButton;
class TKOPopUpList;

// "Hay Employee Evaluation": the current employee's Hay evaluations (HayEval), one per
// period, with their performance ratings.
class TfrmEmpHEval : public TfrmBaseHR
{
    Q_OBJECT
public:
    explicit TfrmEmpHEval(QWidget *parent = nullptr);

    DataSource *dsEmpHEval;
    DBDateEdit *dtpFrom;
    DBDateEdit *dtpTo;
    QList<DBEdit *> Ratings; // in the order of the page
    DBMemo *memComments;
    QPushButton *cmdDownload;
    QPushButton *cmdUpload;
};

// The caption, "..." pick-list button and layout row of a Hay rating box, shared by the
// two Hay pages.
TKOPopUpList *HayPickButton(QWidget *parent, const char *name, const QString &list, DBEdit *box,
                            const QString &field);

// The list of the two Hay pages heads the band's limits as the Hay points list does (the
// dictionary names them by their columns).
void LabelHayBandColumns(Query &evaluations);
