#pragma once

#include "Database.h"
#include "fBaseHay.h"

#include <functional>
class WaitCursor;

class DBEdit;
class TKOPopUpList;
class TfrmPrint;
struct HayReport;

// "Hay Points & Categories": the Hay point scores (haypoint of Vezoza-VU). A saved point is
// pushed into every job evaluation and every employee evaluation of its score, in every
// employee database of the list; the databases that could not be updated are named.
class TfrmCmpHay : public TfrmBaseHay
{
    Q_OBJECT
public:
    explicit TfrmCmpHay(QWidget *parent = nullptr);

    DBEdit *edtPoint;
    TKOPopUpList *popCategory;
    TKOPopUpList *popGrade;
    // The page's own connection for the push into every employee database.
    Database updEmp{this};

    void FormShow() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void cmdPrintClick();

    // The database list the push goes through (the site's shared list by default).
    static std::function<Database *()> DatabaseList;

    // The point box: writable only while a point is added.
    void SetPointBoxWritable(bool writable);
};

// Shows a report in the grid print dialog (filled, then shown modally through ShowPrint).
void ShowHayReport(QWidget *parent, const HayReport &report, WaitCursor &wait);
void FillPrintGrid(TfrmPrint &dialog, const HayReport &report);
