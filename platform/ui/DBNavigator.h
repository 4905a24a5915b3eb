#pragma once

#include "DataSource.h"
#include "DataSetTypes.h"

#include <QPointer>
#include <QWidget>

class Query;
class QToolButton;

// A row of buttons that move through and edit a dataset. Each button is enabled when its
// step is possible in the dataset's state and position; buttons can be hidden one by one.
// Buttons are numbered for pressing by index (btnClick).
class DBNavigator : public QWidget
{
    Q_OBJECT
public:
    enum Button {
        nbFirst = 0,
        nbPrior = 1,
        nbNext = 2,
        nbLast = 3,
        nbRefresh = 4,
        nbPriorPage = 5,
        nbInsert = 6,
        nbDelete = 7,
        nbEdit = 8,
        nbPost = 9,
        nbCancel = 10,
        nbSaveBookmark = 11,
        nbRestoreBookmark = 12,
        nbNextPage = 13
    };
    static constexpr int ButtonCount = 14;

    explicit DBNavigator(QWidget *parent = nullptr);

    void setDataSource(DataSource *source);
    DataSource *dataSource() const { return m_source; }
    Query *dataSet() const;

    void setButtonVisible(Button button, bool visible);
    bool buttonVisible(Button button) const;
    QToolButton *button(Button button) const;
    bool buttonEnabled(Button button) const;

    // Rows moved by the page buttons.
    void setPageSize(int rows) { m_pageSize = rows; }
    int pageSize() const { return m_pageSize; }
    // Whether the moving, insert and delete buttons also serve a row being edited (moving or
    // inserting posts it first, deleting drops it); off, they serve a browsing dataset only.
    void setMovesWhileEditing(bool on);
    bool movesWhileEditing() const { return m_movesWhileEditing; }
    // Whether the delete button asks first ("Delete record?").
    void setConfirmDelete(bool on) { m_confirmDelete = on; }
    bool confirmDelete() const { return m_confirmDelete; }

    // Runs a button's step (as a click does, also on hidden or disabled buttons); errors
    // propagate. The bookmark buttons remember and go back to a record.
    void btnClick(Button button);
    bool hasBookmark() const { return !m_bookmark.isNull(); }

    // Enables the buttons for the dataset's present state.
    void updateButtons();

signals:
    // After a button's step ran.
    void clicked(DBNavigator::Button button);

private:
    QPointer<DataSource> m_source;
    QToolButton *m_buttons[ButtonCount];
    Bookmark m_bookmark;
    int m_pageSize = 10;
    bool m_confirmDelete = true;
    bool m_movesWhileEditing = false;
};
