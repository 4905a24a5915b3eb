#pragma once

#include <QList>

class QLabel;
class QString;
class QWidget;

// The site's background picture behind a base screen's controls.

// A label for the picture on `parent` (the screen or one of its pages): it scales the picture
// to its size, stands behind the parent's other controls, and is hidden until a picture is shown.
QLabel *NewBackgroundLabel(QWidget *parent, const char *name);

// Shows the picture at `path` in every label (a label stays hidden when there is none), and
// lets it show through the screen's captions, which draw no background of their own.
void ShowBackgroundPicture(QWidget *screen, const QList<QLabel *> &labels, const QString &path);
