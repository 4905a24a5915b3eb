#pragma once

#include "DialogService.h"

class QWidget;

// The widget implementation of the dialog service, installed by the programs.
class QtDialogService : public DialogService
{
public:
    int messageBox(const QString &caption, const QString &text, Icon icon, int buttons, int defaultButton = 0) override;
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override;
    QString getOpenFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QStringList getOpenFileNames(const QString &caption, const QString &dir, const QString &filter) override;
    QString getSaveFileName(const QString &caption, const QString &dir, const QString &filter) override;
    QString getExistingDirectory(const QString &caption, const QString &dir) override;

    // The width a window needs for its whole title in the title bar.
    static int titleWidth(const QWidget &window);
};
