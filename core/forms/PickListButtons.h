#pragma once

#include <QObject>
#include <QString>

#include <functional>

class Query;
class TKOPopUpList;
class QWidget;

// The pick-list buttons of a screen that depend on another button's field (TCmpPick rows
// whose ASLAVE is a button of the screen): pressed with the left mouse button, a button takes
// the list of its master field's current value; released, the click opens that list, and the
// button keeps the name once the list has closed. Each step runs as a command of the screen
// (an error is shown, not thrown into the event loop).
class PickListButtons : public QObject
{
    Q_OBJECT
public:
    // masterData: the dataset whose current row holds the master fields' values.
    PickListButtons(QWidget *screen, std::function<const Query *()> masterData);

    // Watches every pick-list button of the screen, or of a part of it built later; a button
    // watched already stays watched once.
    void watch(QWidget *area = nullptr);

    // The mouse-down step: the button's Table becomes its dependent list.
    void select(TKOPopUpList *button);
    // The mouse-up step: the button's Table becomes the name kept at the mouse-down.
    void restore(TKOPopUpList *button);
    // The list a button of the screen opens now (see DependentPickListTable); the name kept at
    // the last mouse-down for a button that depends on none.
    QString dependentTable(const QString &buttonName);

    // The list name kept between the mouse-down and the mouse-up of a button.
    QString SavedTable;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_screen;
    std::function<const Query *()> m_masterData;
    bool m_inRelease = false;
};
