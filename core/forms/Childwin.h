#pragma once

#include <QWidget>

class QPlainTextEdit;

// A plain text window of the main window's File New and File Open: a memo (Memo1) filling
// the window, without word wrap. It frees itself when closed.
class TMDIChild : public QWidget
{
    Q_OBJECT
public:
    explicit TMDIChild(QWidget *parent = nullptr);

    QPlainTextEdit *Memo1;

    // Caption := the file name; the memo shows the file when it exists. False when an
    // existing file could not be read.
    bool OpenFile(const QString &fileName);
};
