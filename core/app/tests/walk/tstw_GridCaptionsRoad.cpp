// Every screen with a grid, opened from the main window on a new site with one employee: each
// grid heads its columns with words a user reads (never a column name) and shows a yes/no
// value as a tick box or as Yes/No, never as the stored "True"/"False".
#include "UnityId.h"

#include "RecordRoad.h"

#include "DBGrid.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "QueryTableModel.h"

#include <QAbstractItemModel>
#include <QHeaderView>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>

namespace { namespace KESTRUM_UNITY_ID {

using namespace walk;

class GridCaptionsRoad : public WalkRoad
{
};

// A heading that reads as a column name: joined words or a type letter before a word
// (StaffNo, aHayRole, NPay, SDay), or capitals with blanks (PAY CODE).
bool looksLikeColumnName(const QString &text)
{
    static const QRegularExpression joined(QStringLiteral("^[A-Za-z][A-Za-z0-9]*[a-z0-9][A-Z][A-Za-z0-9_]*$|^[A-Z][A-Z][a-z][A-Za-z0-9]*$|_"));
    static const QRegularExpression capitals(QStringLiteral("^[A-Z]+( [A-Z]+)+$"));
    return joined.match(text).hasMatch() || capitals.match(text).hasMatch();
}

// What is wrong with the grids of a window: headings that are column names, and cells that
// show a stored truth value.
QStringList gridFaults(QWidget *window)
{
    QStringList faults;
    for (QTableView *grid : window->findChildren<QTableView *>()) {
        QAbstractItemModel *model = grid->model();
        if (!model)
            continue;
        const auto *db = qobject_cast<DBGrid *>(grid);
        for (int c = 0; c < model->columnCount(); ++c) {
            if (grid->isColumnHidden(c))
                continue;
            const QString header = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            const Field *field = db ? db->tableModel()->fieldAt(c) : nullptr;
            // A field's own name in capitals (STAFFNO); without a field, a word in capitals
            // longer than an abbreviation (ADMIN).
            const bool ownName = field ? field->fieldName() == header && header == header.toUpper()
                                       : header.size() > 4 && header == header.toUpper() && !header.contains(QLatin1Char(' '));
            if (looksLikeColumnName(header) || ownName)
                faults << grid->objectName() + QStringLiteral(" heading \"") + header + QLatin1Char('"');
            for (int r = 0; r < qMin(model->rowCount(), 50); ++r) {
                const QString text = model->index(r, c).data(Qt::DisplayRole).toString();
                if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0
                    || text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                    faults << grid->objectName() + QStringLiteral(" \"") + header + QStringLiteral("\" shows ") + text;
                    break;
                }
            }
        }
    }
    return faults;
}

TEST_P(GridCaptionsRoad, EveryGridHeadsItsColumnsWithWordsAndShowsYesNoValuesAsSuch)
{
    run([&](TfrmMainForm &form) {
        addFirstEmployee(form);
        ASSERT_FALSE(HasFatalFailure());
        expectNoBox("employee");
        everySiteFunctionOn(form);
        dialogs->clear();
        int grids = 0;
        QString opened;
        // Each screen opened from its menu item, navigation item or tool button, as a user
        // opens it; a screen without any is one the user cannot reach.
        QStringList unreachable, reached;
        // A window shown modally is looked at, then closed as its close box does; one that
        // closes only by its own Close button (Logged In/Out Users) by that button.
        QTimer modals;
        modals.setInterval(20);
        QObject::connect(&modals, &QTimer::timeout, [&] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                const QString name = opened + QLatin1Char('/') + w->objectName();
                grids += int(w->findChildren<QTableView *>().size());
                const QStringList faults = gridFaults(w);
                EXPECT_TRUE(faults.isEmpty()) << name.toStdString() << ": " << faults.join(QStringLiteral(", ")).toStdString();
                shot(w, qPrintable(QStringLiteral("grid-") + w->objectName()));
                if (!w->close())
                    if (auto *close = w->findChild<QPushButton *>(QStringLiteral("cmdClose")))
                        testsupport::click(close);
            }
        });
        modals.start();
        for (int tag = 1; tag < 10000; ++tag) {
            const auto [name, factory] = TfrmMainForm::RegisteredScreen(tag);
            if (!factory || tag == 590)
                continue;
            opened = name.isEmpty() ? QString::number(tag) : name;
            SCOPED_TRACE(opened.toStdString());
            if (!openAsUser(form, tag)) {
                unreachable << opened;
                continue;
            }
            reached << opened;
            QApplication::processEvents();
            for (QMdiSubWindow *child : form.MDIArea()->subWindowList()) {
                QWidget *w = child->widget();
                if (!w || w->objectName() == QLatin1String("frmEmpDts"))
                    continue;
                grids += int(w->findChildren<QTableView *>().size());
                const QStringList faults = gridFaults(w);
                EXPECT_TRUE(faults.isEmpty()) << opened.toStdString() << ": " << faults.join(QStringLiteral(", ")).toStdString();
                if (!w->findChildren<QTableView *>().isEmpty())
                    shot(w, qPrintable(QStringLiteral("grid-") + w->objectName()));
            }
            // A screen that opened with a new row asks whether to save it: the user answers No.
            dialogs->enqueue(DialogService::No);
            for (QMdiSubWindow *child : form.MDIArea()->subWindowList())
                if (child->widget() && child->widget()->objectName() != QLatin1String("frmEmpDts"))
                    child->close();
            QApplication::processEvents();
            dialogs->clear();
        }
        // The windows of menu commands that are not screens of a Tag.
        for (const char *item : {"mnuLogin", "mnuUserMaintenance", "mnuSiteSwitches", "mnuUSR"}) {
            opened = QLatin1String(item);
            SCOPED_TRACE(item);
            choose(form, item);
            QApplication::processEvents();
            dialogs->clear();
        }
        EXPECT_GT(grids, 20);
        // A screen registered under two Tags (Work Template) is reached by either.
        unreachable.removeIf([&](const QString &n) { return reached.contains(n); });
        EXPECT_TRUE(unreachable.isEmpty()) << "no way to " << unreachable.join(QStringLiteral(", ")).toStdString();
    });
}

INSTANTIATE_TEST_SUITE_P(Drivers, GridCaptionsRoad, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
