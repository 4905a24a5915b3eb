#pragma once

// The row of OK and Cancel buttons at the foot of a dialog, at its right.

#include <QString>

class QBoxLayout;
class QHBoxLayout;
class QPushButton;
class QWidget;

namespace widgets {

// A button's objectName and caption.
struct ButtonText
{
    const char *name;
    QString caption;
};

struct OkCancelButtons
{
    QPushButton *ok;
    QPushButton *cancel;
    QHBoxLayout *row; // for a button after them (Help)
};

// Adds to `layout` a row of a stretch and then the two buttons, created in that order (the
// order of the Tab key). `ok` is the dialog's default button (Enter) when `okDefault`. The
// caller connects them.
OkCancelButtons addOkCancelRow(QWidget *parent, QBoxLayout *layout, const ButtonText &ok, const ButtonText &cancel, bool okDefault);

} // namespace widgets
