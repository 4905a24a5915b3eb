#pragma once

#include "forms/fBasDialog.h"

class QLineEdit;
class QListWidget;
class TKOPopUpList;
class QPushButton;

// "Job Requiring this Course": one job title, typed or picked from the "JobTitle" list. Help
// (or F1) opens its help page.
class TfrmCmpTJob : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmCmpTJob(QWidget *parent = nullptr);

    QLineEdit *edtJobTitle;
    TKOPopUpList *popJobTitle;
    QPushButton *cmdHelp; // the dialog's help page, as F1

    void FormShow() override;
    void cmdokClick() override;
};

// "Job Requiring this Course": the job titles the course does not have yet, several chosen.
// Help (or F1) opens its help page.
class TfrmCmpTJobAll : public TfrmBasDialog
{
    Q_OBJECT
public:
    explicit TfrmCmpTJobAll(const QStringList &titles, QWidget *parent = nullptr);

    QListWidget *lstJobs;
    QPushButton *cmdHelp; // the dialog's help page, as F1

    // The titles chosen.
    QStringList SelectedTitles() const;
};
