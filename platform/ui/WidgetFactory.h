#pragma once

// Small factories for the widgets that forms build in code. Each one names the widget (its
// objectName, by which translation, rights, customisation and tests find it) and sets the
// caption, text or value the form gives; nothing else changes, so a form built through them
// looks and behaves as one built by hand. Widgets are created in the order of the calls, which
// is the order of the Tab key.

#include <QBoxLayout>
#include <QGroupBox>
#include <QIcon>
#include <QStyle>
#include <QString>
#include <QStringList>
#include <utility>

class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableWidget;
class QToolButton;
class QWidget;

namespace widgets {

// Gives the widget its objectName (none when `name` is null) and returns it.
template <class W>
W *named(W *widget, const char *name)
{
    if (name)
        widget->setObjectName(QLatin1String(name));
    return widget;
}

// A new W(args..., parent) named `name`: make<QRadioButton>(group, "rbYes", tr("Yes")).
template <class W, class... Args>
W *make(QWidget *parent, const char *name, Args &&...args)
{
    return named(new W(std::forward<Args>(args)..., parent), name);
}

// The style's standard icon, loaded once per style and shared, and only when it is first
// drawn: loading one reads and decodes its image files, which a form with several button bars
// would otherwise do for every bar, and for buttons that are never shown.
QIcon standardIcon(const QWidget *widget, QStyle::StandardPixmap which);

// The style's file-information picture (SP_FileDialogInfoView) at size pixels, read from its
// image with the format named. The style's icon asks every image plug-in about its files,
// which loads them all (and their libraries) for a picture a screen header draws at its start.
QPixmap infoViewPicture(const QWidget *widget, int size);

// Makes the style's standard icons the style's own built-in images, the same on every machine:
// the desktop's icon theme and its folders are never searched. Looking an icon up in a
// desktop theme reads and parses the theme's index and probes its folders, a cost at the
// first paint of any screen that depends on what the machine has installed. The programs
// call it once, before their first window.
void UseBuiltInIcons();

// Makes the application's style (the one it would have made) give its standard icons as
// standardIcon does: read when first drawn. The programs call it once, before their first
// window.
void UseLazyStandardIcons();

// Makes rich text (labels, tool tips) read its pictures from the program's resources ("qrc:" or
// ":/" names of PNG files) as PNG by name: read by name alone, the first such picture asks
// every image plug-in about it first, which loads each plug-in and the libraries it needs.
// Other pictures are read as before. The programs call it once, before their first window.
void UsePngResourcesInRichText();

QPushButton *pushButton(QWidget *parent, const char *name, const QString &caption);
// A push button that Enter presses only when it is made the default (autoDefault off): for
// dialogs with many commands, where Enter belongs to one of them.
QPushButton *commandButton(QWidget *parent, const char *name, const QString &caption);
QToolButton *toolButton(QWidget *parent, const char *name, const QString &caption);
// A tool button drawn flat until the mouse is over it, as in the screens' button bars.
QToolButton *flatButton(QWidget *parent, const char *name, const QString &caption);
// The tool tip and the status-bar text of a hint "short|long"; a hint without "|" gives both.
void setHint(QWidget *widget, const QString &hint);
QLabel *label(QWidget *parent, const char *name, const QString &caption);
QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption, bool checked = false);
QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &text = {});
// An edit that shows a value the user cannot change.
QLineEdit *readOnlyEdit(QWidget *parent, const char *name);
QSpinBox *spinBox(QWidget *parent, const char *name, int minimum, int maximum, int value);
// A table the user reads but does not edit, with a column per header.
QTableWidget *readOnlyTable(QWidget *parent, const char *name, const QStringList &headers = {});

// A group box with its title, laid out by a new Layout: auto [box, layout] = groupBox<QHBoxLayout>(...).
template <class Layout = QVBoxLayout>
std::pair<QGroupBox *, Layout *> groupBox(QWidget *parent, const char *name, const QString &title = {})
{
    auto *box = make<QGroupBox>(parent, name, title);
    return {box, new Layout(box)};
}

// A new page of a tab widget, added at once with its caption.
QWidget *tabPage(QTabWidget *tabs, const char *name, const QString &caption);

// An edit that takes the width of its row, with a button (a browse "...", a "Test") after it.
QHBoxLayout *editRow(QWidget *edit, QWidget *button);

// The next row of a grid of labelled fields: the label, the control and an optional button
// after it, in columns 0, 1 and 2; `row` moves on. A QLabel gets the control as its buddy.
void addGridRow(QGridLayout *grid, int &row, QWidget *label, QWidget *control, QWidget *button = nullptr);

// A window no larger than its screen's free area, frame and title bar included, and lying
// inside it (a window wider than a 1024 x 768 screen would hide its right edge).
void keepOnScreen(QWidget *window);

} // namespace widgets
