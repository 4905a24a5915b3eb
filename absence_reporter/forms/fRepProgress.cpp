/*
 * Builds the two-level progress window; it holds no logic, and its callers set the labels and bars
 * directly.
 */
#include "fRepProgress.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

// CustomizeWindowHint turns off the default frame buttons and WindowTitleHint brings back the
// title alone, so the frame offers no close button during a run.
TfrmRepProgress::TfrmRepProgress(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmProgress"));
    setWindowTitle(QStringLiteral("Personnel"));
    auto *layout = new QVBoxLayout(this);
    lblCaption1 = new QLabel(this);
    lblCaption1->setObjectName(QStringLiteral("lblCaption1"));
    pbrProgress1 = new QProgressBar(this);
    pbrProgress1->setObjectName(QStringLiteral("pbrProgress1"));
    lblCaption2 = new QLabel(this);
    lblCaption2->setObjectName(QStringLiteral("lblCaption2"));
    pbrProgress2 = new QProgressBar(this);
    pbrProgress2->setObjectName(QStringLiteral("pbrProgress2"));
    // Both bars share one scale, so callers set a percentage, not a row count.
    for (QProgressBar *bar : {pbrProgress1, pbrProgress2})
        bar->setRange(0, 100);
    layout->addWidget(lblCaption1);
    layout->addWidget(pbrProgress1);
    layout->addWidget(lblCaption2);
    layout->addWidget(pbrProgress2);
    resize(380, 120);
}
