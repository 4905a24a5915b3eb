#pragma once

#include "DBLinkedControl.h"

#include <QByteArray>
#include <QLabel>

// Shows the picture held in a blob field (any format Qt reads), scaled into the control
// keeping its proportions. loadFromFile() stores a picture file in the field; a double-click
// asks for the file through the dialog service.
class DBImage : public QLabel, public DBLinkedControl
{
    Q_OBJECT
public:
    explicit DBImage(QWidget *parent = nullptr);

    // Stores the file's bytes in the field (the file must hold a picture). False, after
    // showing why, when the file cannot be read or the dataset cannot be edited.
    bool loadFromFile(const QString &path);
    // Asks for a picture file and loads it; false when none was chosen or it failed.
    bool loadPicture();
    bool clearPicture();
    // The picture shown (null when none).
    QImage picture() const { return m_image; }

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void loadValue();
    void showScaled();
    bool store(const QByteArray &bytes);

    QImage m_image;
};
