/*
 * Builds the row and its rule in one call and returns a struct of plain pointers. The widgets
 * belong to the client area through Qt's parent chain, so the struct may be copied or dropped.
 */
#include "ScreenTitleRow.h"

#include "WidgetFactory.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>

ScreenTitleRow ScreenTitleRow::insert(QWidget *screen, QWidget *clientArea, const char *rowName, const char *ruleName)
{
    ScreenTitleRow made;
    made.row = new QWidget(clientArea);
    made.row->setObjectName(QLatin1String(rowName));
    made.layout = new QHBoxLayout(made.row);
    made.layout->setContentsMargins(4, 2, 4, 2);
    made.icon = widgets::label(made.row, "Image1", {});
    made.icon->setPixmap(widgets::infoViewPicture(screen, 24));
    made.title = widgets::label(made.row, "Label2", {});
    QFont big = made.title->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.4);
    made.title->setFont(big);
    made.rule = new QFrame(clientArea);
    made.rule->setObjectName(QLatin1String(ruleName));
    made.rule->setFrameShape(QFrame::HLine);
    // The cast is unchecked, so the client area must already have its box layout. Places 0 and 1
    // push what it holds below the rule.
    auto *clientLayout = static_cast<QBoxLayout *>(clientArea->layout());
    clientLayout->insertWidget(0, made.row);
    clientLayout->insertWidget(1, made.rule);
    return made;
}
