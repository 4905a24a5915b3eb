#include "fHEUp.h"
#include "DBDateEdit.h"

#include "Clock.h"
#include "Database.h"
#include "DialogService.h"
#include "Field.h"
#include "Query.h"
#include "WaitCursor.h"
#include "WidgetFactory.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "d_EmpTrk.h"
#include "fHEDown.h"
#include "forms/fBaseBlk.h"
#include "logfile.h"

#include <QApplication>
#include <QCheckBox>
#include <QColor>
#include <QDateEdit>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace { namespace KESTRUM_UNITY_ID {

} } // namespace KESTRUM_UNITY_ID

TfrmHEUp::TfrmHEUp(HayVariant variant, QWidget *parent)
    : QDialog(parent)
    , Variant(variant)
{
    const HayVariantSettings v = HayVariantFor(variant);
    TranslationFile = v.translationFile;
    SettingsFile = v.settingsFile;
    IniSection = v.iniSection;
    setObjectName(QStringLiteral("frmHEUp"));
    setWindowTitle(v.caption);
    auto *layout = new QVBoxLayout(this);

    auto *period = new QHBoxLayout;
    dtpStart = widgets::make<DBDateEdit>(this, "dtpStart");
    dtpEnd = widgets::make<DBDateEdit>(this, "dtpEnd");
    for (QDateEdit *d : {dtpStart, dtpEnd}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        d->setDate(wallclock::today());
    }
    period->addWidget(widgets::label(this, "lblStart", QStringLiteral("Start Date")));
    period->addWidget(dtpStart);
    period->addSpacing(16);
    period->addWidget(widgets::label(this, "lblEnd", QStringLiteral("End Date")));
    period->addWidget(dtpEnd);
    period->addStretch();
    layout->addLayout(period);

    pgcMain = widgets::make<QTabWidget>(this, "pgcMain");
    QWidget *main = widgets::tabPage(pgcMain, "tbsMain", QStringLiteral("Main"));
    auto *mainLayout = new QVBoxLayout(main);
    grdPreview = widgets::make<QTableWidget>(main, "grdPreview");
    grdPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mainLayout->addWidget(grdPreview);
    QWidget *translation = widgets::tabPage(pgcMain, "tbsTranslations", QStringLiteral("Translations"));
    auto *transLayout = new QVBoxLayout(translation);
    chkTranslate = widgets::checkBox(translation, "chkTranslate", QStringLiteral("Use Translation"), v.useTranslation);
    grdTrans = NewHayTranslationGrid(translation);
    transLayout->addWidget(chkTranslate);
    transLayout->addWidget(grdTrans, 1);
    layout->addWidget(pgcMain, 1);

    pbUpload = widgets::make<QProgressBar>(this, "pbUpload");
    pbUpload->hide();
    layout->addWidget(pbUpload);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdGetData = widgets::pushButton(this, "cmdGetData", QStringLiteral("Get Data"));
    cmdUpload = widgets::pushButton(this, "cmdUpload", QStringLiteral("Upload"));
    cmdExit = widgets::pushButton(this, "cmdExit", QStringLiteral("Exit"));
    cmdUpload->hide();
    for (QPushButton *b : {cmdGetData, cmdUpload, cmdExit})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(cmdGetData, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdGetDataClick(); }); });
    connect(cmdUpload, &QPushButton::clicked, this, [this] { TfrmBaseBlank::runCommand([this] { cmdUploadClick(); }); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(760, 520);
}

void TfrmHEUp::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    TfrmBaseBlank::runCommand([this] { FormShow(); });
}

void TfrmHEUp::FormShow()
{
    if (dmEmpDts && dmEmpDts->qryEmpDts.active() && !dmEmpDts->qryEmpDts.isEmpty())
        StartStaffNo = dmEmpDts->qryEmpDts.fieldByName(QStringLiteral("StaffNo")).asString();
    LoadHayTranslationGrid(*grdTrans, ReadCsvFile(HayFilePath(TranslationFile)));
    const QString settings = HayFilePath(SettingsFile);
    if (QFileInfo::exists(settings))
        Settings = HaySettingsColumns(ReadCsvFile(settings));
    else
        dialogs::showInformation(QStringLiteral("Export settings file is missing. Export will not run correctly."));
    // One column more than the settings: the Type first. The colour says what happens to a
    // column: yellow for master data, white when it is a HayEval column, red otherwise.
    QStringList hayEval;
    if (dmEmpCom && dmEmpCom->dbsEmp)
        hayEval = dmEmpCom->dbsEmp->columnNames(QStringLiteral("HayEval"));
    grdPreview->setColumnCount(int(Settings.size()) + 1);
    grdPreview->setHorizontalHeaderItem(0, new QTableWidgetItem(QStringLiteral("Type")));
    for (int k = 0; k < Settings.size(); ++k) {
        auto *header = new QTableWidgetItem(Settings.at(k).heading);
        const HayColumnUse use = HayPreviewUse(Settings.at(k), hayEval);
        header->setData(Qt::UserRole, int(use));
        grdPreview->setHorizontalHeaderItem(k + 1, header);
        grdPreview->setColumnWidth(k + 1, Settings.at(k).width());
    }
    showRows({});
}

void TfrmHEUp::showRows(const QList<QStringList> &rows)
{
    // Cleared to one header row and one data row, as an empty preview stands.
    grdPreview->clearContents();
    grdPreview->setRowCount(std::max(int(rows.size()), 1));
    for (int c = 0; c < grdPreview->columnCount(); ++c) {
        QColor colour = Qt::white;
        if (c > 0) {
            const QTableWidgetItem *header = grdPreview->horizontalHeaderItem(c);
            const auto use = HayColumnUse(header ? header->data(Qt::UserRole).toInt() : 0);
            colour = use == HayColumnUse::Master ? QColor(Qt::yellow) : use == HayColumnUse::Stored ? QColor(Qt::white) : QColor(Qt::red);
        }
        for (int r = 0; r < grdPreview->rowCount(); ++r) {
            auto *item = new QTableWidgetItem(r < rows.size() ? rows.at(r).value(c) : QString());
            if (c > 0)
                item->setBackground(colour);
            grdPreview->setItem(r, c, item);
        }
    }
}

QList<QStringList> TfrmHEUp::PreviewRows() const
{
    QList<QStringList> rows;
    for (int r = 0; r < grdPreview->rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < grdPreview->columnCount(); ++c)
            row << (grdPreview->item(r, c) ? grdPreview->item(r, c)->text() : QString());
        if (!row.value(1).isEmpty())
            rows << row;
    }
    return rows;
}

void TfrmHEUp::cmdGetDataClick()
{
    WriteCsvFile(HayFilePath(TranslationFile), HayTranslationRows(*grdTrans));
    showRows({});
    const HayLocation at = ReadHayLocation(HayFilePath(QStringLiteral("HayLoc.ini")), IniSection, false);
    const QString fileName = DialogService::instance().getOpenFileName(windowTitle(), QString(), QStringLiteral("Excel files (*.xls *.xlsx)"));
    if (fileName.isEmpty() || !QFileInfo::exists(fileName))
        return;
    WaitCursor wait;
    const QList<QStringList> translation = HayTranslationRows(*grdTrans);
    std::function<QString(const QString &)> translate;
    if (chkTranslate->isChecked())
        translate = [translation](const QString &text) { return HayTranslate(translation, text, false); };
    QList<QStringList> rows;
    for (QStringList cells : ReadHayWorkbook(fileName, at, int(Settings.size()), translate)) {
        cells.prepend(QString());
        rows << cells;
    }
    if (dmEmpCom && dmEmpCom->dbsEmp)
        MarkImportRows(*dmEmpCom->dbsEmp, rows, dtpStart->date(), dtpEnd->date());
    showRows(rows);
    cmdUpload->show();
}

void TfrmHEUp::cmdUploadClick()
{
    if (!dmEmpTrk || !dmEmpCom || !dmEmpCom->dbsEmp || !dmEmpCom->zqLogFile)
        return;
    const QList<QStringList> rows = PreviewRows();
    WaitCursor wait;
    pbUpload->setRange(0, std::max(int(rows.size()), 1));
    pbUpload->setValue(0);
    pbUpload->show();
    try {
        StoreHayRows(dmEmpTrk->qryEmpHEval, *dmEmpCom->zqLogFile, *dmEmpCom->dbsEmp, Settings, rows, dtpStart->date(), dtpEnd->date(),
                     [this](int row) {
                         pbUpload->setValue(row + 1);
                         QCoreApplication::processEvents();
                     });
    } catch (...) {
        pbUpload->hide();
        throw;
    }
    pbUpload->hide();
    accept();
}

void TfrmHEUp::done(int result)
{
    TfrmBaseBlank::runCommand([this] { RestoreHayEmployee(StartStaffNo); });
    QDialog::done(result);
}
