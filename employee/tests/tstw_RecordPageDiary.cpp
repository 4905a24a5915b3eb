// A diary reminder set up on the diary reminder wizard of a new site reaches the diary when the
// user saves the date on the record page the wizard offered.
#include "UnityId.h"
#include "PageScreenSite.h"
#include "forms/fCmpDry.h"
#include "forms/fEmpRecPages.h"

#include "Automation.h"
#include "AutomationObject.h"
#include "DBCheckBox.h"
#include "DBDateEdit.h"
#include "UserInput.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace { namespace KESTRUM_UNITY_ID {

using namespace pagescreen;

// A diary component that records every property set and method called, in order.
class RecordingDiary : public AutomationObject
{
public:
    // The list is kept by reference and belongs to the caller, so it must outlive the recorder.
    // Entries stay readable after the component itself is gone.
    explicit RecordingDiary(QStringList &log)
        : m_log(log)
    {
    }
    bool putProperty(const QString &name, const QVariant &value) override
    {
        // A property is logged as "Name=value" and a method as its bare name, so an entry such as
        // "Description=Renew the certificate" can be looked up as one string.
        m_log << name + QLatin1Char('=') + value.toString();
        return true;
    }
    bool invoke(const QString &name, QVariantList &, QVariant &) override
    {
        m_log << name;
        return true;
    }

private:
    QStringList &m_log;
};

class RecordPageDiaryTest : public PageScreenTest
{
protected:
    void TearDown() override
    {
        // A screen the test has already deleted leaves its QPointer null, and deleting null does
        // nothing. Both screens go before the base class takes the site down.
        delete setup.data();
        delete skills.data();
        PageScreenTest::TearDown();
    }

    QPointer<TfrmCmpDry> setup;
    QPointer<TfrmEmpRecPage> skills;
};

TEST_P(RecordPageDiaryTest, TheExpiryDateOfASkillSavedOnItsPageGoesToTheDiary)
{
    // The set-up: the Skills page's expiry date, chosen on the wizard as the site offers them.
    TfrmMainForm::ClearRegistrations();
    RegisterDiaryReminderSetup();
    // The registration is copied, so its factory can still be called after the list is cleared on
    // the next line.
    const auto registered = TfrmMainForm::RegisteredScreen(378);
    TfrmMainForm::ClearRegistrations();
    setup = qobject_cast<TfrmCmpDry *>(registered.second());
    ASSERT_NE(setup, nullptr);
    setup->show();
    QStringList sections, dates;
    // The handler must be in place before cmdAdd is clicked, because it drives the wizard which
    // that click opens. An ASSERT inside it leaves only the handler, not the test; the lists it
    // fills are therefore checked after the click, and an undriven wizard shows up there as an
    // empty list.
    testsupport::whenModal([&](QWidget *w) {
        auto *wizard = qobject_cast<TfrmDryWiz *>(w);
        ASSERT_NE(wizard, nullptr);
        wizard->cmdNext->click();
        // The offered texts are copied out while the wizard is open, for the checks that follow
        // once it has closed.
        for (int i = 0; i < wizard->cboSection->count(); ++i)
            sections << wizard->cboSection->itemText(i);
        testsupport::chooseByKeys(wizard->cboSection, QStringLiteral("Employee Skills"));
        wizard->cmdNext->click();
        for (int i = 0; i < wizard->cboField->count(); ++i)
            dates << wizard->cboField->itemText(i);
        testsupport::chooseByKeys(wizard->cboField, QStringLiteral("Expiry Date"));
        wizard->cmdNext->click();
        wizard->edtDetails->enterText(QStringLiteral("Renew the certificate"));
        wizard->cbxTrigger->enterChecked(true);
        wizard->cmdNext->click();
        wizard->cmdNext->click(); // Finish
    });
    testsupport::click(setup->cmdAdd);
    ASSERT_TRUE(sections.contains(QStringLiteral("Employee Skills"))) << sections.join(QLatin1Char('|')).toStdString();
    ASSERT_TRUE(dates.contains(QStringLiteral("Expiry Date"))) << dates.join(QLatin1Char('|')).toStdString();
    // The text after << is evaluated only when the check fails, so first() is not called on an
    // empty list.
    ASSERT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().first().text.toStdString();
    delete setup.data();

    // A skill with its expiry date, typed on the Skills page.
    QStringList log;
    // The factory is declared after the log and so is destroyed before it. It has to exist before
    // Save, which is when the page is expected to reach the diary.
    automation::ScopedFactory diary(QStringLiteral("Jastrell.JastrellObject"), [&log] { return std::make_shared<RecordingDiary>(log); });
    skills = new TfrmEmpSkl;
    skills->show();
    QApplication::setActiveWindow(skills->window());
    testsupport::click(skills->cmdAdd);
    testsupport::typeAndLeave(qobject_cast<QLineEdit *>(skills->FieldControl(QStringLiteral("Skill"))), QStringLiteral("First Aid"));
    auto *expiry = qobject_cast<DBDateEdit *>(skills->FieldControl(QStringLiteral("ExpiryDate")));
    ASSERT_NE(expiry, nullptr);
    testsupport::focusIn(expiry);
    ASSERT_TRUE(expiry->enterDate(QDate(2031, 6, 30)));
    testsupport::leave(expiry);
    testsupport::click(skills->cmdSave);
    EXPECT_TRUE(dialogs->boxes().isEmpty()) << dialogs->boxes().first().text.toStdString();
    EXPECT_EQ(emp().scalar(QStringLiteral("select count(*) from Skills where StaffNo = 'E1'")).toInt(), 1);
    ASSERT_TRUE(log.contains(QStringLiteral("LoadReminder"))) << log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Description=Renew the certificate"))) << log.join(QLatin1Char('|')).toStdString();
    const QStringList dated = log.filter(QStringLiteral("ReminderDate="));
    // Exactly one entry means the reminder's date was set once for this save, not repeated.
    ASSERT_EQ(dated.size(), 1);
    // Only the year is compared, so the check holds whatever order the text gives day and month
    // in.
    EXPECT_TRUE(dated.first().contains(QStringLiteral("2031"))) << dated.first().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Drivers, RecordPageDiaryTest, ::testing::ValuesIn(dbtest::kindVector()), dbtest::KindName());

} } // namespace KESTRUM_UNITY_ID
