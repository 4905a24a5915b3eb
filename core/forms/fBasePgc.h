#pragma once

#include "fBaseBas.h"

class DBGrid;
class QTabWidget;
class QWidget;

// The data-entry form with a page control: an edit page "Details" (tbsEdit, where a
// descendant places its controls) and a browse page "List" (tbsBrowse) with the read-only
// grid grdBrowse over the navigator's data source. While adding or editing the "List" tab is
// hidden.
class TfrmBasePgc : public TfrmBaseBasic
{
    Q_OBJECT
public:
    explicit TfrmBasePgc(QWidget *parent = nullptr);

    QTabWidget *pgcDetails;
    QWidget *tbsEdit;
    QWidget *tbsBrowse;
    DBGrid *grdBrowse;

    void FormCreate() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    virtual void grdBrowseDblClick();

protected:
    // The list's grid is bound to the navigator's data source when its tab first shows (or when
    // something asks the grid for its model or dataset) instead of at creation: a screen whose
    // list is wide and seldom opened is created without laying out and measuring it. A
    // descendant sets it before FormCreate when nothing of its own reads the grid's view first.
    bool BindListWhenShown = false;

private:
    void showListTab(bool visible);
};
