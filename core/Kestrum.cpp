// Program entry of the main program.
#include "QtDialogService.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrum"));
    QApplication::setApplicationVersion(QStringLiteral("8.5.0.6"));
    DialogService::install(std::make_unique<QtDialogService>());

    QMainWindow window;
    window.setObjectName(QStringLiteral("frmMainForm"));
    window.setWindowTitle(QStringLiteral("Kestrum"));
    auto *label = new QLabel(QObject::tr("Kestrum has started."), &window);
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
