#pragma once

#include "uBarTables.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QSet>
#include <functional>

class QAction;
class TfrmChangeBar;
class TfrmPicture;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace crandor {
class TdmGlobal;
}

// The bar manager ("frmManage"): one user's bars and the buttons of the current bar, shown,
// hidden, reordered, given other icons, moved to another bar or deleted; bars added and
// deleted; the standard layout restored. Created hidden, shown modeless, and freed when
// closed through "&Close" (its only way out). The tables are changed through uBarTables;
// order, visibility and icons of the listed bar are written when the user leaves that bar.
class TfrmManage : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmManage(crandor::TdmGlobal &dm, QWidget *parent = nullptr);
    ~TfrmManage() override;

    // Set by the automation object: the user whose bars are edited (as given; compared and
    // written in upper case) and the product settings file.
    QString User;
    QString ProductIni;
    // Leading bars that cannot be deleted: 6 for Kestrum, 7 for any other product.
    int FixedBarCount = 6;
    int CurrentBarNo = 1;
    int CurrentButtonIndex = 0;

    // Appends the picture, drawn stretched to 16 x 16 without a mask, to imgIcons.
    void AppendIcon(const QImage &picture);
    const QList<QPixmap> &Icons() const { return imgIcons; }

    // The helpers of the operations below.
    void LoadBars();
    void LoadButtons(int barNo);
    void SaveButtons(int barNo);
    int BarNumberOfIndex(int position) const;
    bool MoveButton(int sourceBar, int targetBar, const QString &caption);

    // Event handlers.
    void FormShow();
    void lstToolBarsClick(int position);
    void lstComponentsSelectItem();
    void cmdRestoreClick();
    void btnMoveUpClick();
    void btnMoveDownClick();
    void btnVisibleClick();
    void btnChangeToolbarClick();
    void btnAddToolbarClick();
    void btnDeleteToolbarClick();
    void btnUndoClick();
    void cmdDeleteClick();
    void cbxCheckAllClick();
    void cmdUncheckClick();
    void cmdHelpClick();
    void btnCloseClick();
    void popReportClick();
    void PopIconClick();
    void popSmallIconClick();
    void popListClick();

    // The button list's rows as saving reads them.
    QList<crandor::ButtonState> ListedButtons() const;

    // How the modal choosers are run (exec() when empty): tests choose as a user would and
    // return the dialog's result.
    std::function<int(TfrmChangeBar &)> ExecChangeBar;
    std::function<int(TfrmPicture &)> ExecPicture;

    QListWidget *lstToolBars = nullptr;
    QTreeWidget *lstComponents = nullptr;
    QPushButton *cmdRestore = nullptr;
    QPushButton *btnMoveUp = nullptr;
    QPushButton *btnMoveDown = nullptr;
    QPushButton *btnVisible = nullptr;
    QPushButton *btnChangeToolbar = nullptr;
    QPushButton *btnAddToolbar = nullptr;
    QPushButton *btnDeleteToolbar = nullptr;
    QPushButton *btnUndo = nullptr;
    QPushButton *cmdDelete = nullptr;
    QPushButton *cbxCheckAll = nullptr;
    QPushButton *cmdUncheck = nullptr;
    QPushButton *cmdHelp = nullptr;
    QPushButton *btnClose = nullptr;
    QLabel *lblHint = nullptr;
    QMenu *popView = nullptr;
    QAction *popReport = nullptr;
    QAction *PopIcon = nullptr;
    QAction *popSmallIcon = nullptr;
    QAction *popList = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void FormClose();
    // Selects a bar in the list without it counting as the user's click.
    void selectBar(int position);
    QString productCaption() const;
    void showError(const std::exception &e);
    // Runs an operation; a database or other error is shown and the form stays open.
    bool guarded(const std::function<void()> &operation);
    void exchangeRows(int from, int to);
    void setCheckAll(bool checked);
    void updateVisibleCaption();

    crandor::TdmGlobal &m_dm;
    QList<crandor::BarRow> m_bars;
    QSet<int> m_denied;
    QList<QPixmap> imgIcons;
    QImage imgTransfer;
    bool m_shown = false;
    bool m_closing = false;
    bool m_selectingBar = false;
};
