#pragma once

#include "uHayFiles.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableWidget;

// The translation grid of the Hay dialogs: two columns, edited in place, with an empty row at
// the end that takes a new pair.
void LoadHayTranslationGrid(QTableWidget &grid, const QList<QStringList> &rows);
QList<QStringList> HayTranslationRows(const QTableWidget &grid);
QTableWidget *NewHayTranslationGrid(QWidget *parent);

// "Hay Evaluation Download" and its two other variants: writes evaluations (or, for new
// evaluations, the master columns) of the listed employees into a copy of a template workbook.
class TfrmHEDown : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmHEDown(HayVariant variant, QWidget *parent = nullptr);

    HayVariant Variant;
    QString TranslationFile;
    QString SettingsFile;
    QString TemplateFile;
    QString IniSection;
    QString StartStaffNo;
    QList<HaySetting> Settings;

    QTabWidget *pgcMain;
    QGroupBox *grpOptions;
    QRadioButton *rbYes;
    QRadioButton *rbNo;
    QComboBox *cboStart;
    QComboBox *cboEnd;
    QGroupBox *grpEmployees;
    QRadioButton *rbCurrent;
    QRadioButton *rbGroup;
    QRadioButton *rbAll;
    QComboBox *cboGroup;
    QComboBox *cboEmpStart;
    QComboBox *cboEmpEnd;
    QCheckBox *chkTranslate;
    QTableWidget *grdTrans;
    QList<QComboBox *> DateLists; // Last Year Start, Last Year End, 2, 3 and 4 years ago
    QPushButton *cmdOK;
    QPushButton *cmdCancel;

    void FormShow();
    void cmdOKClick();
    // Fills the end list of a start list (a start that is no date empties it).
    static void FillEnds(QComboBox *start, QComboBox *end);
    // The chosen dates of the Dates page, by placeholder.
    HayDates ChosenDates() const;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool m_shown = false;
};

// Moves the employee list back to the staff number and re-reads the current employee's
// evaluations (what both Hay dialogs do when they close).
void RestoreHayEmployee(const QString &staffNo);
// Opens the variant's dialog modally with the hourglass, as the employee Hay pages do.
void OpenHayDialog(HayVariant variant, QWidget *parent);
