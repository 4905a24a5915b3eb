/*
 * Builds the buttons in a nested layout whose leading stretch pushes them to the right, and
 * returns that layout for further buttons.
 */
#include "DialogButtons.h"

#include "WidgetFactory.h"

#include <QBoxLayout>
#include <QPushButton>

namespace widgets {

OkCancelButtons addOkCancelRow(QWidget *parent, QBoxLayout *layout, const ButtonText &ok, const ButtonText &cancel, bool okDefault)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    QPushButton *okButton = pushButton(parent, ok.name, ok.caption);
    if (okDefault)
        okButton->setDefault(true);
    QPushButton *cancelButton = pushButton(parent, cancel.name, cancel.caption);
    row->addWidget(okButton);
    row->addWidget(cancelButton);
    // The outer layout takes ownership of the row, so callers must not delete it.
    layout->addLayout(row);
    return {okButton, cancelButton, row};
}

} // namespace widgets
