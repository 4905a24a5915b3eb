#pragma once

#include <QDialog>
#include <QIcon>
#include <functional>

class Database;
class QListWidget;
class QPushButton;

// "Picture.": the icon chooser of the bar manager. Entries carry their icon index as data.
class TfrmPicture : public QDialog
{
    Q_OBJECT
public:
    // Translates itself from lang of the database for the language; a translation error
    // shows message 10 followed by the error's text (messageText gives numbered texts).
    TfrmPicture(Database *langDatabase, const QString &language, const QString &caption,
                const std::function<QString(int)> &messageText, QWidget *parent = nullptr);

    // Adds a picture entry captioned with the text and showing the icon.
    void AddPicture(const QString &caption, const QIcon &icon, int iconIndex);
    // The icon index of the selected entry, -1 when none is selected.
    int SelectedIconIndex() const;

    QListWidget *lvwPicture = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};
