#include "QtDialogService.h"

#include "UnityId.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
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

int QtDialogService::titleWidth(const QWidget &window)
{
    // The window manager draws the title in a bold face beside the window's icon and its
    // three buttons, with room around each.
    QFont bold = window.font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window.windowTitle()) + 7 * window.style()->pixelMetric(QStyle::PM_TitleBarHeight);
}

namespace { namespace KESTRUM_UNITY_ID {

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
    QInputDialog dialog(KESTRUM_UNITY_ID::parentWidget());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(prompt);
    dialog.setTextValue(value);
    // Wide enough that the title is not cut short.
    dialog.adjustSize();
    dialog.resize(qMax(dialog.width(), titleWidth(dialog)), dialog.height());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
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
