#pragma once

// A site with the employee list and one record screen over the employee table TstNotes
// (StaffNo, IKey, ANote, DDate), its desktop opener and mail program recorded.

#include "forms/fAttach.h"
#include "forms/fEvtCar.h"
#include "uCareerEvents.h"
#include <QDateEdit>
#include <QQueue>
#include "forms/fBaseHR.h"
#include "forms/fEmpAtt.h"
#include "forms/fMainForm.h"
#include "d_EmpHst.h"
#include "d_EmpTrk.h"
#include "uSysNo.h"
#include "ModalWindows.h"
#include "forms/zqSetStatesUi.h"

#include "DBEdit.h"
#include "DBGrid.h"
#include "DataSource.h"
#include "Database.h"
#include "DbTestEnv.h"
#include "Field.h"
#include "Query.h"
#include "Schema.h"
#include "ScriptedDialogService.h"
#include "SmtpMail.h"
#include "TestSite.h"
#include "FirstStartSite.h"
#include "d_GblHR.h"
#include "d_EmpCom.h"
#include "d_EmpDts.h"
#include "logfile.h"
#include "uAttach.h"
#include "Common.h"
#include "uConnections.h"
#include "uMessages.h"
#include "uSettings.h"
#include "uShared.h"
#include "uStartup.h"
#include "uFirstStart.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

namespace pagescreen {

// A record screen over one dataset of the employee database, named as a real page's.
class TfrmTstPage : public TfrmBaseHR
{
public:
    TfrmTstPage(const QString &formName, const QString &dataSetName)
    {
        setObjectName(formName);
        setWindowTitle(QStringLiteral("Test Page"));
        qryPage = new Query(dmEmpCom->dbsEmp, this);
        qryPage->setObjectName(dataSetName);
        qryPage->setSql(QStringLiteral("SELECT * FROM TstNotes WHERE StaffNo = :EmpNo ORDER BY DDate DESC"));
        qryPage->setCachedUpdates(true);
        qryPage->setUpdateTable(QStringLiteral("TstNotes"), {QStringLiteral("StaffNo"), QStringLiteral("IKey")});
        AttachChangeLog(*qryPage, *dmEmpCom->zqLogFile);
        DBNavigator->setDataSource(new DataSource(qryPage, this));
        DataSets << qryPage;
        qryPage->onNewRecord = [](Query &q) {
            q.fieldByName(QStringLiteral("IKey")).setAsInteger(NextSystemNumber(QStringLiteral("iUnique")));
        };
        createForm();
    }
    Query *qryPage;

    // The career-event dialog, scripted: every proposal is recorded, and answered from the
    // queue (OK with the proposal as it stands when true; Ignore when false or empty).
    struct Proposal
    {
        QString description;
        QDate date;
        QString explanation;
    };
    QList<Proposal> proposals;
    QQueue<bool> answers;
    bool AskCareerEvent(const QString &description, const QDate &date, const QString &explanation, CareerEvent &event) override
    {
        proposals << Proposal{description, date, explanation};
        if (answers.isEmpty() || !answers.dequeue())
            return false;
        event.staffNo = qryPage->paramByName(QStringLiteral("EmpNo")).value().toString();
        event.date = date;
        event.event = description;
        return true;
    }
};

class PageScreenTest : public testsupport::FirstStartSiteTest
{
protected:
    void SetUp() override
    {
        FirstStartSiteTest::SetUp();
        if (IsSkipped())
            return;
        LanguageCode = QStringLiteral("EN");
        // The account running the test logs in as the program's start logs it in: the first
        // start made it the site's administrator, with automatic log-in on.
        ASSERT_TRUE(LogInUser(GetAutoLoginOn(), GetWindowsUserName(),
                              [this](const QString &user) { return modules->global().IsProductUser(user); }, [] { return false; }));
        // A site in use: its users' screens have drawn the first hundred keys of new rows from the
        // system number, and the rows the tests add themselves stand for some of those rows.
        NextSystemNumbers(QStringLiteral("iUnique"), 100);
        Schema fixture;
        fixture.parse(QStringLiteral("table TstNotes @Employee\n  StaffNo A 20 key\n  IKey I key\n  ANote A 60\n  DDate D\n"));
        createMissingTables(emp(), QStringLiteral("Employee"), fixture);
        emp().execute(QStringLiteral("insert into Master (StaffNo, Surname) values ('E1', 'Adams')"));
        dmDts = std::make_unique<TdmEmpDts>();
        dmDts->OpenEmployeeList(QString());
        dmHst = std::make_unique<TdmEmpHst>();
        dmTrk = std::make_unique<TdmEmpTrk>();
        window.setObjectName(QStringLiteral("frmMainForm"));
        (new TzqSetStatesUi(&window))->setObjectName(QStringLiteral("zqSetStates"));
        SetShellOpener([this](const QString &path) {
            opened << path;
            return true;
        });
        SetDesktopMailStarter([this](const QString &, const QStringList &arguments) {
            mailed << arguments;
            return true;
        });
    }

    void TearDown() override
    {
        SetShellOpener({});
        SetDesktopMailStarter({});
        delete form.data();
        delete page.data();
        dmTrk.reset();
        dmHst.reset();
        dmDts.reset();
        FirstStartSiteTest::TearDown();
    }

    Database &emp() { return *modules->employee().dbsEmp; }
    // The data dictionary and system numbers (Vezoza-VU), the messages (Global-Prod) and the
    // users and rights (CentralGlobal) of the site.
    Database &vezoza() { return modules->global().dbsGlobalHR; }
    Database &globalProd() { return modules->global().dbsGlobalProd; }
    Database &centralGlobal() { return modules->global().dbsCentralGlobal; }
    TfrmTstPage &open(const QString &formName, const QString &dataSetName)
    {
        delete form.data();
        form = new TfrmTstPage(formName, dataSetName);
        form->show();
        return *form;
    }
    QStringList files()
    {
        QStringList rows;
        for (const QVariantList &r : emp().select(QStringLiteral("select StaffNo, AQryName, FileName, AComment from Files order by IKey")).rows)
            rows << r.value(0).toString() + QLatin1Char('|') + r.value(1).toString() + QLatin1Char('|') + r.value(2).toString()
                        + QLatin1Char('|') + r.value(3).toString();
        return rows;
    }
    // Answers the attachment dialog: file name and description typed, copy as asked, Save.
    static void answerAttach(const QString &fileName, const QString &comment, bool copy = false)
    {
        testsupport::whenModal([=](QWidget *modal) {
            auto *dialog = qobject_cast<TfrmAttach *>(modal);
            ASSERT_NE(dialog, nullptr);
            if (!fileName.isNull())
                dialog->edtFileName->enterText(fileName);
            dialog->edtDescription->enterText(comment);
            dialog->cbxCopy->setChecked(copy);
            dialog->cmdSave->click();
        });
    }

    std::unique_ptr<TdmEmpDts> dmDts;
    std::unique_ptr<TdmEmpHst> dmHst;
    std::unique_ptr<TdmEmpTrk> dmTrk;
    QPointer<TfrmEmpAtt> page;
    QMainWindow window;
    QPointer<TfrmTstPage> form;
    QStringList opened;
    QList<QStringList> mailed;
};

} // namespace pagescreen
