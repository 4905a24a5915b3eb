#pragma once

#include <QWidget>

class QLabel;
class QTabWidget;

// The base of the reporter's analysis window: an MDI child shown maximised and freed when
// closed, with a page control holding the pages "Graph" and "Settings" and the label
// "Please select the databases you wish to use".
class TfrmBasRep : public QWidget
{
    Q_OBJECT
public:
    explicit TfrmBasRep(QWidget *parent = nullptr);

    QTabWidget *pgcMain;
    QWidget *tabGraph;
    QWidget *tabSettings;
    QLabel *lblSelect;
};
