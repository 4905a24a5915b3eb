#include "QtDialogService.h"

#include "NameOnlyIconProvider.h"
#include "UnityId.h"

#include <QApplication>
#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QList>
#include <QStyle>
#include <QFileDialog>
#include <QFileInfo>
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

// While a window the user must answer is up, the normal cursor shows over it: every override
// cursor (a wait cursor of the step that asks) is taken off, and put back in the same order
// when the window closes, so that the step's own cursor objects still end balanced.
class LiftedCursors
{
public:
    LiftedCursors()
    {
        while (const QCursor *cursor = QGuiApplication::overrideCursor()) {
            m_lifted.prepend(*cursor);
            QGuiApplication::restoreOverrideCursor();
        }
    }
    ~LiftedCursors()
    {
        for (const QCursor &cursor : std::as_const(m_lifted))
            QGuiApplication::setOverrideCursor(cursor);
    }
    LiftedCursors(const LiftedCursors &) = delete;
    LiftedCursors &operator=(const LiftedCursors &) = delete;

private:
    QList<QCursor> m_lifted;
};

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
    const KESTRUM_UNITY_ID::LiftedCursors normal;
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
    const KESTRUM_UNITY_ID::LiftedCursors normal;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    value = dialog.textValue();
    return true;
}

namespace { namespace KESTRUM_UNITY_ID {

// Runs a file picker of the given mode on `dir` (a folder, or a file in the folder to select)
// and returns the entries chosen, or none when cancelled. The picker is always the program's
// own, with icons and types from names only: a picker that reads the files to learn their
// type would drop this process's locks on any open database it lists.
QStringList pickFiles(const QString &caption, const QString &dir, const QString &filter,
                      QFileDialog::FileMode mode, QFileDialog::AcceptMode accept)
{
    NameOnlyIconProvider icons; // outlives the dialog and its model
    QFileDialog dialog(parentWidget(), caption, QString(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setIconProvider(&icons);
    dialog.setFileMode(mode);
    dialog.setAcceptMode(accept);
    if (mode == QFileDialog::Directory)
        dialog.setOption(QFileDialog::ShowDirsOnly);
    if (!dir.isEmpty()) {
        const QFileInfo place(dir);
        if (place.isDir()) {
            dialog.setDirectory(place.absoluteFilePath());
        } else {
            dialog.setDirectory(place.absolutePath());
            dialog.selectFile(place.fileName());
        }
    }
    const LiftedCursors normal;
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

} } // namespace KESTRUM_UNITY_ID

QString QtDialogService::getOpenFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return KESTRUM_UNITY_ID::pickFiles(caption, dir, filter, QFileDialog::ExistingFile, QFileDialog::AcceptOpen).value(0);
}

QStringList QtDialogService::getOpenFileNames(const QString &caption, const QString &dir, const QString &filter)
{
    return KESTRUM_UNITY_ID::pickFiles(caption, dir, filter, QFileDialog::ExistingFiles, QFileDialog::AcceptOpen);
}

QString QtDialogService::getSaveFileName(const QString &caption, const QString &dir, const QString &filter)
{
    return KESTRUM_UNITY_ID::pickFiles(caption, dir, filter, QFileDialog::AnyFile, QFileDialog::AcceptSave).value(0);
}

QString QtDialogService::getExistingDirectory(const QString &caption, const QString &dir)
{
    return KESTRUM_UNITY_ID::pickFiles(caption, dir, QString(), QFileDialog::Directory, QFileDialog::AcceptOpen).value(0);
}
