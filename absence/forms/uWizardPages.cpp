/*
 * Builds the parts that wizard dialogs have in common. A dialog adds its pages to a stack one by
 * one, fills each through the returned layout, and gets its buttons from the row, where Back and
 * Next are left for it to connect.
 */
#include "uWizardPages.h"

#include "WidgetFactory.h"
#include "forms/fHelp.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

QVBoxLayout *AddWizardPage(QStackedWidget *stack, const char *name, const QString &title, const QString &text)
{
    auto *page = new QWidget(stack);
    page->setObjectName(QLatin1String(name));
    auto *layout = new QVBoxLayout(page);
    QLabel *heading = widgets::label(page, "lblTitle", title);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.3);
    heading->setFont(font);
    layout->addWidget(heading);
    if (!text.isEmpty()) {
        QLabel *body = widgets::label(page, "lblText", text);
        body->setWordWrap(true);
        layout->addWidget(body);
    }
    // Pages are numbered in the order they are added, and the first one added to an empty stack is
    // the one shown.
    stack->addWidget(page);
    return layout;
}

WizardButtons AddWizardButtons(QDialog *dialog, QBoxLayout *outer)
{
    auto *row = new QHBoxLayout;
    WizardButtons buttons{widgets::pushButton(dialog, "cmdHelp", QStringLiteral("Help")),
                          widgets::pushButton(dialog, "cmdBack", QStringLiteral("< Back")),
                          widgets::pushButton(dialog, "cmdNext", QStringLiteral("Next >")),
                          widgets::pushButton(dialog, "cmdCancel", QStringLiteral("Cancel"))};
    row->addWidget(buttons.help);
    // The stretch takes up the spare width, which keeps Help at the left edge and the other three
    // together at the right.
    row->addStretch(1);
    row->addWidget(buttons.back);
    row->addWidget(buttons.next);
    row->addWidget(buttons.cancel);
    outer->addLayout(row);
    QObject::connect(buttons.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(buttons.help, &QPushButton::clicked, dialog, [dialog] { ShowHelpFor(dialog); });
    InstallFormHelp(dialog);
    return buttons;
}
