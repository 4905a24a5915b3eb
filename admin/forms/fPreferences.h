#pragma once

#include "forms/fBaseBlk.h"
#include "uPreferences.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QTreeWidget;

// "Preferences": the site-wide switches of Global.ini, the diary choice, the biometric unit,
// this workstation's scaling and the extra preferences defined in Global.ini. The fixed pages
// are written by OK; an extra preference is written as soon as its editor is left.
class TfrmPreferences : public TfrmBaseBlank
{
    Q_OBJECT
public:
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };
    explicit TfrmPreferences(QWidget *parent = nullptr);

    QTabWidget *pgcPreferences;
    QWidget *tbsSystemNumbers, *tbsOther, *tbsDiary, *tbsSecurity, *tbsDateFormat, *tbsService, *tbsBio, *tbsWordProc, *tbsExtra;
    // System Numbers
    QCheckBox *chkAppSys;
    QSlider *trkAppPad;
    QLabel *lblAppEx;
    QLineEdit *edtPrefix;
    QLineEdit *edtSuffix;
    QSpinBox *spScale;
    // Other
    QCheckBox *chkUsePayGrades, *chkCheckMask, *chkAutoAddJobTitles, *chkPartDayOn, *chkCheckFrmPopups, *chkCalcTrnCost,
        *cbxLocation, *cbxIgnorePPSCheck, *chkPayHistWorkHours, *cbxHol, *cbxArchive, *cbxOverlap, *chkChanges, *chkHay;
    // Diary
    QRadioButton *rbxDiaryOwn, *rbxDiaryOutlook;
    QLabel *lblEmails, *lblEmailHint;
    QTreeWidget *lvwEmails;
    QCheckBox *cbx2007;
    // Security
    QRadioButton *rbxSecurityYes, *rbxSecurityNo;
    // Date Format
    QRadioButton *rdgDateFormat[3];
    // Service
    QComboBox *cboDateFields;
    QCheckBox *chkServDysCurrent;
    // Biometric Units
    QRadioButton *rdgBioT50, *rdgBioA12;
    // Word Processor
    QGroupBox *grpWordProc;
    QList<QRadioButton *> wordProcButtons;
    // Extra
    QListWidget *lstExtra;
    QLabel *lblQuestion, *lblHeader;
    QLineEdit *edtExtra;
    QGroupBox *rgExtraBool;
    QRadioButton *rbExtraYes, *rbExtraNo;
    QComboBox *cboExtra;

    QPushButton *cmdOK, *cmdCancel, *cmdHelp;

    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    void LoadPreferences();
    void SavePreferences();
    void cmdOKClick();
    void cmdCancelClick();
    void trkAppPadChange();
    // Double click on a user of the diary list: asks for the address.
    void lvwEmailsDblClick();
    void LoadExtraPreference(int row);
    // Writes the current extra editor's value; false when it was refused (invalid date).
    bool SaveExtraPreference();

private:
    void showDiaryEmails();
    void numberFilter();

    QList<DateField> m_dateFields;
    QString m_settingsFile = QStringLiteral("Reraru.Ini");
    ExtraPreference m_extra;
    bool m_extraLoaded = false;
    bool m_loadingExtra = false;
    int m_bioUnit = 1;
    SystemPreferences m_read; // as read when the dialog was made
};
