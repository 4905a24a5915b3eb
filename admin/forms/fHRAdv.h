#pragma once

#include "forms/fBaseBlk.h"

class QLabel;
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
    // Shown instead of an empty tree: where the documents come from.
    QLabel *lblEmpty;
    QPushButton *cmdOK;
    QPushButton *cmdCancel;
    QPushButton *cmdHelp;

    void FormShow() override;
    void FillAdvisorTree();
    void OpenAdvisorDocument();
};
