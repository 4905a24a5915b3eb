#pragma once

#include "forms/fBaseBlk.h"

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// "Select a HR Advisor Document": the PDF documents under the advisors folder of the global
// folder as a tree; OK or a double-click opens the chosen one with the desktop's program.
class TfrmHRAdv : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmHRAdv(QWidget *parent = nullptr);

    QTreeWidget *tvwList;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;

    void FormShow() override;
    void FillAdvisorTree();
    void OpenAdvisorDocument();
};
