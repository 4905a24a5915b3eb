#pragma once

#include "fBaseBlk.h"

class QLabel;
class QProgressBar;

// The progress window of long loops: a caption line (lblCaption) and a bar (Meter, 0 to 100
// at start). The opener sets lblCaption, Meter's maximum and Step, shows it without
// modality, calls StepIt per row, lets pending events run every few rows and frees it.
// Its caption is "Kestrum" followed directly by the text of message 573.
class TfrmProgress : public TfrmBaseBlank
{
    Q_OBJECT
public:
    explicit TfrmProgress(QWidget *parent = nullptr);

    QLabel *lblCaption;
    QProgressBar *Meter;
    int Step = 1;

    void FormCreate() override;
    // Advances the bar by Step (not beyond its maximum).
    void StepIt();
};
