#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QColor;
class QComboBox;
class QFont;
class QListWidget;
class QPushButton;
class QTableWidget;
class QToolButton;

// "Pelmora Screen Designer": changes an open employee screen while it runs and stores each
// change in tdvcomp and tdvprop, so that the screen is rebuilt with it every time it is
// created. Tools place new controls on the screen's Details page, Ctrl+click moves the
// current object, and the property grid edits the current object.
class TfrmDevPropWindow : public QWidget
{
    Q_OBJECT
public:
    enum Tool { tPointer = 0, tEdit, tMemo, tCheckBox, tLabel, tPageControl, tRadioButton, tPopupList };

    // `objects`: one "name: kind" entry per component of the screen.
    TfrmDevPropWindow(const QStringList &objects, const QString &formName, const QString &caption, QWidget *screen);
    ~TfrmDevPropWindow() override;

    // The object list of a screen: every control, by the first kind that fits.
    static QStringList ObjectList(const QWidget *screen);
    // Opens a designer on the screen (shown without waiting).
    static TfrmDevPropWindow *Open(QWidget *screen);
    // The colour and font choosers (tests replace them); false when the user cancels.
    static std::function<bool(QColor &colour)> ChooseColour;
    static std::function<bool(QFont &font)> ChooseFont;

    QToolButton *btnTools[8];
    QButtonGroup *grpTools;
    QPushButton *cmdView;
    QComboBox *cboObject;
    QTableWidget *grdProps;
    QPushButton *cmdDots;
    QListWidget *lstAlign;

    QString CurrentObject() const { return m_object; }
    QString CurrentKind() const { return m_kind; }
    QString ScreenKey() const;
    int CurrentTool() const;
    void SetTool(int tool);

    // Lists the properties of the entry chosen in the object box.
    void ListProperties();
    // Selects a grid row (remembers its value, shows "..." where the value is chosen).
    void SelectRow(int row);
    // Leaving the grid: applies and stores the current row when its value changed.
    void LeaveGrid();
    void cmdDotsClick();
    void cmdViewClick();
    // A mouse-down on the screen or its Details page at a position of `clicked`.
    void ScreenMouseDown(QWidget *clicked, const QPoint &at, Qt::KeyboardModifiers modifiers);
    // Selects the screen's active control (activation with Shift held).
    void SelectActiveControl();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    QWidget *currentWidget() const;
    QString valueShown(int property) const;
    bool apply(int property, const QString &value);
    void store(int property, const QString &value);
    void place(QWidget *clicked, const QPoint &at);
    void selectEntry(const QString &entry);

    QStringList m_objects;
    QString m_formName;
    QString m_caption;
    QPointer<QWidget> m_screen;
    QPointer<QWidget> m_details;
    QString m_object;
    QString m_kind;
    int m_kindNumber = 0;
    int m_row = -1;
    QString m_rowValue;
};
