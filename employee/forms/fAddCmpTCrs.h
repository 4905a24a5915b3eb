#pragma once

#include <QDialog>

class QAction;
class QLabel;
class QListWidget;
class QPushButton;

// "Add Job Title": the company's courses that do not name the job title yet, with check
// boxes; the opener adds the job title to the ticked ones after OK.
class TfrmAddCmpTCrs : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAddCmpTCrs(QWidget *parent = nullptr);

    QLabel *lblMessage;
    QLabel *lblMessage1;
    QLabel *lblMessage2;
    QListWidget *lstCourses;
    QAction *popSelectAll;
    QAction *popUnselectAll;
    QPushButton *cmdHelp;
    QPushButton *cmdOK;
    QPushButton *cmdCANCEL;

    // Ticks every course for popSelectAll, unticks them for popUnselectAll.
    void popSelectAllClick(QAction *sender);
    // Adds one unticked course (its id kept with it).
    void AddCourse(int courseId, const QString &course);
    QList<int> CheckedCourseIds() const;
};
