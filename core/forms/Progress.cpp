/*
 * Builds a small white window with a caption line above a bar, and advances that bar by Step at
 * each StepIt call.
 */
#include "Progress.h"

#include "uMessages.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

TfrmProgress::TfrmProgress(QWidget *parent)
    : TfrmBaseBlank(parent)
{
    setObjectName(QStringLiteral("frmProgress"));
    // A dialog frame without border icons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    resize(380, 90);
    auto *layout = new QVBoxLayout(this);
    lblCaption = new QLabel(this);
    lblCaption->setObjectName(QStringLiteral("lblCaption"));
    lblCaption->setAlignment(Qt::AlignCenter);
    Meter = new QProgressBar(this);
    Meter->setObjectName(QStringLiteral("Meter"));
    Meter->setRange(0, 100);
    Meter->setValue(0);
    layout->addWidget(lblCaption);
    layout->addWidget(Meter);
    createForm();
}

void TfrmProgress::FormCreate()
{
    setWindowTitle(QStringLiteral("Kestrum") + MessageText(573));
}

void TfrmProgress::StepIt()
{
    // QProgressBar ignores a value beyond its range, so the sum is capped: at 95 with Step 10 and
    // maximum 100 the bar goes to 100 instead of staying at 95.
    Meter->setValue(std::min(Meter->value() + Step, Meter->maximum()));
}
