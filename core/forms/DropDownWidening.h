#pragma once

#include <QObject>

class QComboBox;
class QWidget;

// The combo boxes of a screen open their drop-down list as wide as their widest entry (in
// the screen's font), and never narrower than the box, plus 20 pixels for the scroll bar:
// on a mouse press, F4 or Alt+Down. A combo box with a drop-down handler of its own (its
// "OnDropDown" property set) keeps it.
class DropDownWidening : public QObject
{
    Q_OBJECT
public:
    explicit DropDownWidening(QWidget *screen);

    // Watches every combo box of the screen, or of a part of it built later; a box watched
    // already stays watched once.
    void watch(QWidget *area = nullptr);
    // Widens one box's drop-down list now.
    void widen(QComboBox *combo) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_screen;
};
