/*
 * Registers a calculator library, creates its objects by ProgID and checks the calls, the error
 * kinds and the moment the library leaves the process. The fixture registers before each case and,
 * after it, frees unused libraries and then unregisters. Object handles are locals of the test
 * bodies, so they are released before that cleanup runs. The cases work on one INI file, named by
 * automationIniName(), and on the process's loaded libraries.
 */
#include "Automation.h"
#include "AutomationServer.h"
#include "ICalculator.h"
#include "IniFile.h"
#include "UnityId.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <dlfcn.h>

namespace { namespace KESTRUM_UNITY_ID {

const QString kCalculator = QStringLiteral("KestrumTest.Calculator");

QString calculatorLibrary()
{
    // canonicalFilePath() resolves symbolic links and gives an empty string for a file that does
    // not exist. The tests compare this text with registered and loaded paths, so they rely on
    // that one form.
    return QFileInfo(QStringLiteral(KESTRUM_TEST_CALCULATOR_LIBRARY)).canonicalFilePath();
}

// Whether the process has the library mapped, asked of the dynamic loader itself.
bool isMapped(const QString &path)
{
    // RTLD_NOLOAD gives a handle only if the library is already loaded, so asking does not map it.
    void *handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    // The successful dlopen took a reference; kept, it would hold the library mapped and spoil the
    // unload checks.
    dlclose(handle);
    return true;
}

class AutomationServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, though TearDown still runs.
        ASSERT_FALSE(calculatorLibrary().isEmpty());
        automation::registerServer(calculatorLibrary());
    }

    void TearDown() override
    {
        automation::freeUnusedLibraries();
        automation::unregisterServer(calculatorLibrary());
    }
};

TEST_F(AutomationServerTest, RegistrationWritesTheProgIdsAndTheLibrarysOwnPath)
{
    const IniFile ini(automation::automationIniName());
    EXPECT_EQ(ini.readString(kCalculator, QStringLiteral("Library")), calculatorLibrary());
    // The lower-case spelling must find the section written as KestrumTest.Calculator.
    EXPECT_EQ(automation::registeredLibrary(QStringLiteral("kestrumtest.calculator")), calculatorLibrary());
    // Registration loads the library only for the call.
    EXPECT_FALSE(isMapped(calculatorLibrary()));

    automation::unregisterServer(calculatorLibrary());
    EXPECT_FALSE(IniFile(automation::automationIniName()).sectionExists(kCalculator));
    try {
        automation::createOleObject(kCalculator);
        ADD_FAILURE() << "created an unregistered ProgID";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.kind(), AutomationError::Kind::InvalidClassString);
        EXPECT_EQ(e.message(), QStringLiteral("Invalid class string"));
    }
}

TEST_F(AutomationServerTest, UnregistrationLeavesAnotherLibrarysSectionAlone)
{
    IniFile ini(automation::automationIniName());
    // Replaces the path SetUp registered, so the section now belongs to another file and
    // unregistering by our path must not remove it.
    ini.writeString(kCalculator, QStringLiteral("Library"), QStringLiteral("/opt/elsewhere/libCalculator.so"));
    automation::unregisterServer(calculatorLibrary());
    EXPECT_EQ(ini.readString(kCalculator, QStringLiteral("Library")), QStringLiteral("/opt/elsewhere/libCalculator.so"));
}

TEST_F(AutomationServerTest, ALibraryObjectIsUsedLateBound)
{
    const AutomationHandle calc = automation::createOleObject(QStringLiteral("KESTRUMTEST.calculator"));
    calc->setProperty(QStringLiteral("inifile"), QStringLiteral("Reraru.Ini"));
    calc->setProperty(QStringLiteral("PRODUCT"), QStringLiteral("Kestrum"));
    EXPECT_EQ(calc->property(QStringLiteral("Log")).toString(), QStringLiteral("IniFile=Reraru.Ini;Product=Kestrum"));

    calc->setProperty(QStringLiteral("Value"), 10);
    // The sum is both returned and stored: 10 + 2.5 gives 12.5 here and again when the property is
    // read.
    EXPECT_DOUBLE_EQ(calc->call(QStringLiteral("add"), {2.5}).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(calc->property(QStringLiteral("VALUE")).toDouble(), 12.5);

    // Divide writes the remainder into its third argument, so the list must be a variable that
    // outlives the call: 17 by 5 returns 3 and leaves 2 in the empty place.
    QVariantList args{17, 5, QVariant()};
    EXPECT_EQ(calc->call(QStringLiteral("Divide"), args).toInt(), 3);
    EXPECT_EQ(args.at(2).toInt(), 2);

    struct Case
    {
        QString member;
        QVariantList args;
        AutomationError::Kind kind;
        QString message;
    };
    // The first, second and fourth cases fail on the name, the argument count and the argument
    // type; the division fails with a message of its own, which must reach the caller as Failed.
    const Case cases[] = {
        {QStringLiteral("Multiply"), {2}, AutomationError::Kind::UnknownName, QStringLiteral("Unknown name.")},
        {QStringLiteral("Add"), {}, AutomationError::Kind::BadParamCount, QStringLiteral("Invalid number of parameters.")},
        {QStringLiteral("Divide"), {1, 0, QVariant()}, AutomationError::Kind::Failed, QStringLiteral("Division by zero")},
        {QStringLiteral("Add"), {QStringLiteral("ten")}, AutomationError::Kind::TypeMismatch, QStringLiteral("Type mismatch.")},
    };
    for (const Case &c : cases) {
        try {
            calc->call(c.member, c.args);
            ADD_FAILURE() << "no error from " << c.member.toStdString();
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.kind(), c.kind) << c.member.toStdString();
            EXPECT_EQ(e.message(), c.message) << c.member.toStdString();
        }
    }
}

TEST_F(AutomationServerTest, TheLibrarysInterfaceIsReachedThroughQueryInterface)
{
    const AutomationHandle calc = automation::createOleObject(kCalculator);
    const std::shared_ptr<ICalculator> iface = automation::queryInterface<ICalculator>(calc);
    ASSERT_TRUE(iface);
    // Both routes must act on one object: 4 through the interface and 3 through the late-bound
    // call make 7.
    iface->add(4);
    calc->call(QStringLiteral("Add"), {3});
    EXPECT_DOUBLE_EQ(iface->value(), 7.0);
}

TEST_F(AutomationServerTest, TheLibraryIsUnloadedWhenItsLastObjectIsReleased)
{
    const QString path = calculatorLibrary();
    AutomationHandle first = automation::createOleObject(kCalculator);
    AutomationHandle second = automation::createOleObject(kCalculator);
    EXPECT_EQ(automation::loadedLibraries(), QStringList{path});
    EXPECT_TRUE(isMapped(path));

    first.reset();
    // One object is still alive, so this call must leave the library loaded.
    automation::freeUnusedLibraries();
    EXPECT_TRUE(isMapped(path)) << "unloaded beneath a live object";

    // No freeUnusedLibraries() follows: releasing the last created object must itself unload the
    // library.
    second.reset();
    EXPECT_TRUE(automation::loadedLibraries().isEmpty());
    EXPECT_FALSE(isMapped(path));

    // Created again on demand.
    EXPECT_DOUBLE_EQ(automation::createOleObject(kCalculator)->call(QStringLiteral("Add"), {1}).toDouble(), 1.0);
}

TEST_F(AutomationServerTest, AnObjectMadeInsideTheLibraryKeepsItLoadedUntilFreed)
{
    const QString path = calculatorLibrary();
    AutomationHandle calc = automation::createOleObject(kCalculator);
    calc->setProperty(QStringLiteral("Value"), 8);
    AutomationHandle memory = automation::toObject(calc->call(QStringLiteral("Memory")));
    ASSERT_TRUE(memory);

    // The program holds no object it created, but DllCanUnloadNow refuses while the
    // library's own object lives.
    calc.reset();
    EXPECT_TRUE(isMapped(path));
    EXPECT_DOUBLE_EQ(memory->property(QStringLiteral("value")).toDouble(), 8.0);

    // Unlike the release of a created object, this one does not unload the library; it stays
    // mapped until freeUnusedLibraries() is called.
    memory.reset();
    EXPECT_TRUE(isMapped(path));
    automation::freeUnusedLibraries();
    EXPECT_TRUE(automation::loadedLibraries().isEmpty());
    EXPECT_FALSE(isMapped(path));
}

TEST_F(AutomationServerTest, ALibraryWithoutTheProgIdCannotSupplyIt)
{
    // Points a ProgID at a real library that does not provide it, so the name is found in the INI
    // file and the error is ClassNotAvailable, not the InvalidClassString of an unregistered name.
    IniFile(automation::automationIniName())
        .writeString(QStringLiteral("KestrumTest.Stranger"), QStringLiteral("Library"), calculatorLibrary());
    try {
        automation::createOleObject(QStringLiteral("KestrumTest.Stranger"));
        ADD_FAILURE() << "created a ProgID the library lacks";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.kind(), AutomationError::Kind::ClassNotAvailable);
    }
    // A failed creation must not leave the library loaded.
    EXPECT_TRUE(automation::loadedLibraries().isEmpty());
    EXPECT_FALSE(isMapped(calculatorLibrary()));
}

} } // namespace KESTRUM_UNITY_ID
