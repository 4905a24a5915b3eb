#include "QtDialogService.h"

#include "UnityId.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace { namespace KESTRUM_UNITY_ID {

struct ButtonMap
{
    int ours;
    QMessageBox::StandardButton qt;
};

constexpr ButtonMap kButtons[] = {
    {DialogService::Ok, QMessageBox::Ok},         {DialogService::Cancel, QMessageBox::Cancel},
    {DialogService::Yes, QMessageBox::Yes},       {DialogService::No, QMessageBox::No},
    {DialogService::Abort, QMessageBox::Abort},   {DialogService::Retry, QMessageBox::Retry},
    {DialogService::Ignore, QMessageBox::Ignore}, {DialogService::YesToAll, QMessageBox::YesToAll},
    {DialogService::NoToAll, QMessageBox::NoToAll},
};

QMessageBox::Icon qtIcon(DialogService::Icon icon)
{
    switch (icon) {
    case DialogService::Information: return QMessageBox::Information;
    case DialogService::Warning: return QMessageBox::Warning;
    case DialogService::Critical: return QMessageBox::Critical;
    case DialogService::Question: return QMessageBox::Question;
    case DialogService::NoIcon: break;
    }
    return QMessageBox::NoIcon;
}

QWidget *parentWidget() { return QApplication::activeWindow(); }

} } // namespace KESTRUM_UNITY_ID

int QtDialogService::messageBox(const QString &caption, const QString &text, Icon icon, int buttons, int defaultButton)
{
    QMessageBox box(KESTRUM_UNITY_ID::qtIcon(icon), caption, text, QMessageBox::NoButton, KESTRUM_UNITY_ID::parentWidget());
    QMessageBox::StandardButtons qtButtons;
    for (const auto &b : KESTRUM_UNITY_ID::kButtons)
        if (buttons & b.ours)
            qtButtons |= b.qt;
    if (!qtButtons)
        qtButtons = QMessageBox::Ok;
    box.setStandardButtons(qtButtons);
    for (const auto &b : KESTRUM_UNITY_ID::kButtons)
        if (defaultButton == b.ours)
            box.setDefaultButton(b.qt);
    const int result = box.exec();
    for (const auto &b : KESTRUM_UNITY_ID::kButtons)
        if (result == b.qt)
            return b.ours;
    return Cancel;
}

bool QtDialogService::inputQuery(const QString &caption, const QString &prompt, QString &value)
{
    bool ok = false;
    const QString text = QInputDialog::getText(KESTRUM_UNITY_ID::parentWidget(), caption, prompt, QLineEdit::Normal, value, &ok);
    if (ok)
        value = text;
    return ok;
}

QString QtDialogService::getOpenFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileName(KESTRUM_UNITY_ID::parentWidget(), caption, dir, filter);
}

QStringList QtDialogService::getOpenFileNames(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getOpenFileNames(KESTRUM_UNITY_ID::parentWidget(), caption, dir, filter);
}

QString QtDialogService::getSaveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return QFileDialog::getSaveFileName(KESTRUM_UNITY_ID::parentWidget(), caption, dir, filter);
}

QString QtDialogService::getExistingDirectory(const QString &caption, const QString &dir)
{
    return QFileDialog::getExistingDirectory(KESTRUM_UNITY_ID::parentWidget(), caption, dir);
}
