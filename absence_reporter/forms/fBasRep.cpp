/*
 * Builds the empty shell of the analysis window in its constructor: the label above a tab widget
 * with two blank pages, left for other code to fill through the public pointers.
 */
#include "fBasRep.h"

#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

TfrmBasRep::TfrmBasRep(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("frmBasRep"));
    // Closing deletes the object, so it has to be created with new.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    pgcMain = new QTabWidget(this);
    pgcMain->setObjectName(QStringLiteral("pgcMain"));
    tabGraph = new QWidget;
    tabGraph->setObjectName(QStringLiteral("tabGraph"));
    tabSettings = new QWidget;
    tabSettings->setObjectName(QStringLiteral("tabSettings"));
    pgcMain->addTab(tabGraph, QStringLiteral("Graph"));
    pgcMain->addTab(tabSettings, QStringLiteral("Settings"));
    lblSelect = new QLabel(QStringLiteral("Please select the databases you wish to use"), this);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    layout->addWidget(lblSelect);
    layout->addWidget(pgcMain);
}
