/*
 * A text window whose single editor is built in the constructor and filled by OpenFile.
 */
#include "Childwin.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QVBoxLayout>

TMDIChild::TMDIChild(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("MDIChild"));
    setWindowTitle(QStringLiteral("MDI Child"));
    // The close action is "free".
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(Memo1);
}

bool TMDIChild::OpenFile(const QString &fileName)
{
    setWindowTitle(fileName);
    QFile file(fileName);
    // A name with no file behind it counts as success: the caption is already set and the memo
    // keeps its text.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    Memo1->setPlainText(QString::fromUtf8(file.readAll()));
    return true;
}
