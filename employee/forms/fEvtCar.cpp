#include "forms/fEvtCar.h"

#include "Clock.h"
#include "WidgetFactory.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfrmEvtCar::TfrmEvtCar(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmEvtCar"));
    setWindowTitle(QStringLiteral("Career Event"));
    setWindowFlags(Qt::Dialog);
    resize(460, 210);
    auto *layout = new QVBoxLayout(this);
    lblEvent = widgets::label(this, "lblEvent", {});
    lblEvent->setWordWrap(true);
    layout->addWidget(lblEvent);
    auto *grid = new QGridLayout;
    edtEvent = widgets::lineEdit(this, "edtEvent");
    dtpEvent = new QDateEdit(wallclock::today(), this);
    dtpEvent->setObjectName(QStringLiteral("dtpEvent"));
    dtpEvent->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dtpEvent->setCalendarPopup(true);
    int row = 0;
    widgets::addGridRow(grid, row, widgets::label(this, "lblEventText", QStringLiteral("Event")), edtEvent);
    widgets::addGridRow(grid, row, widgets::label(this, "lblDate", QStringLiteral("Date")), dtpEvent);
    grid->setColumnStretch(1, 1);
    layout->addLayout(grid);
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = widgets::commandButton(this, "cmdOK", QStringLiteral("OK"));
    cmdIgnore = widgets::commandButton(this, "cmdIgnore", QStringLiteral("Ignore"));
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdIgnore);
    layout->addLayout(buttons);
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, [this] { setModalResult(1); });
    connect(cmdIgnore, &QPushButton::clicked, this, [this] { setModalResult(2); });
    createForm();
}
