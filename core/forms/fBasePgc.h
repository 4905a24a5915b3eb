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
    // Null on a screen that makes its list's grid later (see the protected constructor) until
    // it is made: ListGrid() makes it.
    DBGrid *grdBrowse = nullptr;
    DBGrid *ListGrid();

    void FormCreate() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    virtual void grdBrowseDblClick();

protected:
    // listGridLater: the list's grid is made when its tab first shows (or when ListGrid() asks
    // for it) instead of with the screen, for a screen whose list is seldom opened and that
    // reads nothing of the grid before; a screen that binds the list at once
    // (BindListWhenShown false) makes it at creation.
    TfrmBasePgc(QWidget *parent, bool listGridLater);
    // The list's grid is bound to the navigator's data source when its tab first shows (or when
    // something asks the grid for its model or dataset) instead of at creation: a screen whose
    // list is wide and seldom opened is created without laying out and measuring it. A
    // descendant sets it before FormCreate when nothing of its own reads the grid's view first.
    bool BindListWhenShown = false;

private:
    void showListTab(bool visible);
    void makeListGrid();
    bool m_listSourceGiven = false;
};
