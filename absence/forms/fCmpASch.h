#pragma once

#include "Query.h"
#include "fBaseSch.h"
#include "uAbsSchemes.h"

class DBCheckBox;
class DBComboBox;
class DBDateEdit;
class DBEdit;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

// "Absence Schemes": the company's absence schemes (tCmpASch) with their service bands
// (tCmpAAll) and the absence values they count (tCmpAValues). The criteria grid is written
// with the scheme by Save, in the scheme's transaction; the bands are written at once by
// their own buttons. A deleted scheme takes its bands and criteria values with it.
class TfrmCmpASch : public TfrmBaseScheme
{
    Q_OBJECT
public:
    explicit TfrmCmpASch(QWidget *parent = nullptr);
    ~TfrmCmpASch() override;

    QTabWidget *pgcScheme;
    QWidget *tbsOptions;
    QWidget *tbsAllowances;
    QWidget *tbs1stYear;
    DBEdit *edtSchemeName;
    DBComboBox *cboAbsenceType;
    DBCheckBox *chkCarryOver;
    DBEdit *spnCarryForward;
    QLabel *lblCarryUnit;
    QRadioButton *rb1;
    QRadioButton *rb2;
    DBEdit *edtLength;
    DBComboBox *cboPeriodType;
    DBDateEdit *dtpStartDate;
    DBDateEdit *dtpEndDate;
    QComboBox *cboCaption;
    QComboBox *cboField; // hidden: the field names beside the captions
    QTableWidget *grdField;
    QTableWidget *grdAllowances;
    QPushButton *cmdAddAll;
    QPushButton *cmdEditAll;
    QPushButton *cmdDelAllow;
    DBEdit *spnAllowPerMth;
    QLabel *lblAllowPerMth;
    QLabel *lblUnits;
    DBCheckBox *cbxAnnual;
    DBEdit *spnDaysHours;
    QComboBox *cboType;
    DBCheckBox *chkRounding;
    QComboBox *cboRounding;
    DBCheckBox *cbxFull;
    DBCheckBox *cmdAllowance;

    void FormShow() override;
    void cmdAddClick() override;
    void cmdEditClick() override;
    void cmdSaveClick() override;
    void cmdCancelClick() override;
    void cmdDeleteClick() override;

    // After each move in the scheme list: what the scheme shows.
    void ShowScheme();
    // The radio buttons: the scheme's period kind and which controls it enables.
    void PeriodKindRule();
    // Rebuilds the criteria grid for the chosen field (nothing is written).
    void FillCriteriaGrid();
    // The criteria grid as rows.
    QList<CriteriaRow> CriteriaRows() const;
    void cmdAddAllClick();
    void cmdEditAllClick();
    void cmdDelAllowClick();
    void FillBandGrid();

protected:
    // A save writes the criteria grid with the scheme, a deletion the scheme's bands and
    // values with it, each in the one transaction of the base's write.
    void applyUpdates() override;

private:
    struct Pending
    {
        enum Kind { None, Save, Delete };
        Kind kind = None;
        int schemeId = 0;
        QList<CriteriaRow> rows;
        int firstKey = 0;
    };
    Pending m_pending;
    bool editing() const;
    int currentSchemeId() const;
    void hookRefresh(bool on);
};
