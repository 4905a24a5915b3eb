#include "fSelSingleDate.h"

#include "Clock.h"
#include "DBDateEdit.h"
#include "WidgetFactory.h"

#include <QCheckBox>
#include <QDate>
#include <QLabel>
#include <QVBoxLayout>

TfrmSelSingleDate::TfrmSelSingleDate(QWidget *parent)
    : TfrmBasDialog(parent)
{
    setObjectName(QStringLiteral("frmSelSingleDate"));
    setWindowTitle(QStringLiteral("Select Date"));
    auto *layout = new QVBoxLayout(ClientArea);
    lblCaption = new QLabel(QStringLiteral("Please select the period you wish to view"), ClientArea);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setWordWrap(true);
    layout->addWidget(lblCaption);
    dtpdate = widgets::make<DBDateEdit>(ClientArea, "dtpdate");
    dtpdate->setValue(wallclock::today());
    layout->addWidget(dtpdate);
    chkIntro = new QCheckBox(QStringLiteral("Introduction Course"), ClientArea);
    chkIntro->setObjectName(QStringLiteral("chkIntro"));
    chkIntro->hide();
    layout->addWidget(chkIntro);
    layout->addStretch(1);
    createForm();
    resize(380, 170);
}
