#pragma once

class QObject;

// Takes a component a site removed from a screen out of the user's reach without freeing it:
// the screen's own code keeps pointers to its components and goes on addressing them. A
// widget is hidden and disabled and stays so whatever the screen later does (shows it again,
// enables it by a rights or record state); a page of a tab widget also leaves its tab widget;
// an action (a menu entry) is hidden and disabled the same way; a menu's entry in its parent
// menu goes with the menu.
void removeFromReach(QObject *component);

// Whether the component was taken out of reach by removeFromReach.
bool isRemovedFromReach(const QObject *component);
