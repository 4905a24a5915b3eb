#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

// The reporter's progress window "Personnel": two caption lines, each with a bar (0 to
// 100), without border icons; the long runs fill it.
class TfrmRepProgress : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmRepProgress(QWidget *parent = nullptr);

    QLabel *lblCaption1;
    QProgressBar *pbrProgress1;
    QLabel *lblCaption2;
    QProgressBar *pbrProgress2;
};
