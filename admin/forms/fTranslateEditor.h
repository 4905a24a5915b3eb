#pragma once

#include "uTranslateEditor.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;

// "Translate": the translation editor. It edits the target language's text of a component,
// of a whole screen, of a field label or of a screen's untranslated field labels, and copies
// a translation to every component of the same name and English text. One editor at a time,
// shown without waiting; it saves the current text on every move and when it closes.
class TfrmTranslate : public QWidget
{
    Q_OBJECT
public:
    enum class Mode { None, Text, Label };

    // Shows the open editor as it is, or creates one on the target (the screen with
    // `blankLabels`). Returns the editor, null when it could not open.
    static TfrmTranslate *Open(QWidget *target, bool blankLabels);
    // The open editor, null when none.
    static TfrmTranslate *Current();

    TfrmTranslate(QWidget *target, bool blankLabels, QWidget *parent = nullptr);
    ~TfrmTranslate() override;

    // False when the target language is not set (the box was shown).
    bool isUsable() const { return m_usable; }
    Mode mode() const { return m_mode; }
    int RecordCount() const;
    int RecNo() const { return m_index; }

    QPushButton *cmdExit;
    QTabWidget *pgcTranslate;
    QWidget *tbsSelection;
    QLabel *lblEnglish;
    QLabel *lblTarget;
    QLabel *lblType;
    QLineEdit *edtEnglish;
    QLineEdit *edtTranslation;
    QLabel *lblUpdate;
    QPushButton *cmdUpdate;
    QToolButton *nvFirst;
    QToolButton *nvPrior;
    QToolButton *nvNext;
    QToolButton *nvLast;

    void MoveTo(int index);
    void cmdUpdateClick();
    void cmdExitClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void load();
    void saveCurrent();
    void showCurrent();
    void updateNavigator();

    QPointer<QWidget> m_target;
    bool m_blank = false;
    bool m_usable = false;
    bool m_saved = false;
    Mode m_mode = Mode::None;
    QString m_code;
    QList<translateedit::TextRow> m_texts;
    QList<translateedit::LabelRow> m_labels;
    int m_index = -1;
};
