#pragma once

#include <QLabel>

class Database;

// The caption label of a field: its text comes from the data dictionary table LABEL (by
// FieldNo and language, set by the base forms), and a permitted user renames it by
// double-clicking. The new caption is stored in LABEL's English column Caption of the
// system database of IniFile.
class TSuperLabel : public QLabel
{
    Q_OBJECT
public:
    explicit TSuperLabel(QWidget *parent = nullptr);
    explicit TSuperLabel(const QString &text, QWidget *parent = nullptr);

    QString FieldNo;
    QString IniFile;
    bool PreventChange = false;

    // The rename (what a double-click does): asks for the caption; an empty answer or a
    // cancelled box changes nothing. Raises DbError when the caption cannot be stored.
    void Rename();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};

// The system database named by a settings file (the "[PROGRAM] GlobalSystemDB" connection of
// this program: the registered "Vezoza-VU" connection); throws DbError when it is not
// connected.
Database &SuperLabelSystemDatabase(const QString &iniFile);

// The caption label of a field, named `name`: it shows `text` until the base form finds the
// caption of field `fieldNo` (none: the text stays) in the data dictionary of Reraru.Ini.
TSuperLabel *NewFieldCaption(QWidget *parent, const char *name, const QString &text, const QString &fieldNo = {});
// A LABEL field number as the key column holds it (an integer when it is one).
QVariant LabelFieldKey(const QString &fieldNo);
