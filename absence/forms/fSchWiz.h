#pragma once

#include "uSchWiz.h"

#include <QDialog>
#include <functional>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class QTableWidget;

// "Holiday Scheme Update": gives one holiday scheme to every employee of the current employee
// list or to the members of one group, with their allowance and remaining leave.
class TfrmSchWiz : public QDialog
{
    Q_OBJECT
public:
    enum Page { pagGroup, pagScheme, pagFinish };

    explicit TfrmSchWiz(QWidget *parent = nullptr);

    // The staff numbers of the current employee list; the program's list unless replaced.
    std::function<QStringList()> ListedStaff;
    // The library's allowances; the library object unless replaced (tests).
    YearEndAllowances *Allowances = nullptr;
    SchemeApplyFault Fault;

    int page() const;
    bool Processed() const { return m_processed; }

    QStackedWidget *pages;
    QRadioButton *rbAll;
    QRadioButton *rbGroup;
    QListWidget *lstGroups;
    QTableWidget *grdSchemes;
    QLabel *lblProgress;
    QProgressBar *pbrProgress;
    QLabel *lblProceed;
    QLabel *lblFinish1;
    QLabel *lblFinish2;
    QPushButton *cmdHelp;
    QPushButton *cmdBack;
    QPushButton *cmdNext;
    QPushButton *cmdCancel;

public slots:
    void cmdNextClick();
    void cmdBackClick();

private:
    void goTo(Page page);
    void process();

    bool m_processed = false;
};
