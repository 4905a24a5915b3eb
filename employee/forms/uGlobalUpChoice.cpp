#include "forms/uGlobalUpChoice.h"
#include "UnityId.h"

#include "Field.h"
#include "Query.h"
#include "d_EmpDts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace { namespace KESTRUM_UNITY_ID {

GlobalUpChooser &installed()
{
    static GlobalUpChooser chooser;
    return chooser;
}

// The plain check list: every employee of the employee list, all ticked at first.
bool chooseFromEmployeeList(QWidget *owner, GlobalUpChoice &choice)
{
    QDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("frmGlobUp"));
    dialog.setWindowTitle(QStringLiteral("Global Update"));
    dialog.resize(460, 420);
    auto *layout = new QVBoxLayout(&dialog);
    auto *title = new QLabel(QStringLiteral("Please select the range of employees you would like to globally update"), &dialog);
    title->setWordWrap(true);
    layout->addWidget(title);
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("lstStaff"));
    layout->addWidget(list);
    if (dmEmpDts && dmEmpDts->qryEmpDts.active() && !dmEmpDts->qryEmpDts.isEmpty()) {
        const Query &q = dmEmpDts->qryEmpDts;
        const QStringList names = q.fieldNames();
        const auto indexOf = [&names](const QString &name) {
            for (int i = 0; i < names.size(); ++i) {
                if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
                    return i;
            }
            return -1;
        };
        const int staff = indexOf(QStringLiteral("StaffNo"));
        const int post = indexOf(QStringLiteral("PostName"));
        for (int row = 0; row < q.recordCount(); ++row) {
            const QString staffNo = q.valueAt(row, staff).toString();
            auto *item = new QListWidgetItem(staffNo + QStringLiteral(" - ") + (post < 0 ? QString() : q.valueAt(row, post).toString()), list);
            item->setData(Qt::UserRole, staffNo);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Checked);
        }
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCANCEL"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    choice = {};
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            choice.staffNos << list->item(i)->data(Qt::UserRole).toString();
    }
    return true;
}

} } // namespace KESTRUM_UNITY_ID

void SetGlobalUpChooser(GlobalUpChooser chooser)
{
    KESTRUM_UNITY_ID::installed() = std::move(chooser);
}

bool GlobalUpChooserInstalled()
{
    return bool(KESTRUM_UNITY_ID::installed());
}

bool ChooseGlobalUpEmployees(QWidget *owner, GlobalUpChoice &choice)
{
    const GlobalUpChooser chooser = KESTRUM_UNITY_ID::installed();
    return chooser && chooser(owner, choice);
}

void InstallPlainGlobalUpChooser()
{
    SetGlobalUpChooser(&KESTRUM_UNITY_ID::chooseFromEmployeeList);
}

ScopedGlobalUpChooser::ScopedGlobalUpChooser(GlobalUpChooser chooser)
    : m_previous(std::exchange(KESTRUM_UNITY_ID::installed(), std::move(chooser)))
{
}

ScopedGlobalUpChooser::~ScopedGlobalUpChooser()
{
    KESTRUM_UNITY_ID::installed() = std::move(m_previous);
}
