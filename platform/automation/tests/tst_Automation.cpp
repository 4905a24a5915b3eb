/*
 * Checks late-bound access, value conversions, creation by ProgID, running objects and the library
 * register. Recorder and Echo stand at the two ends of the design: one fills the member table, the
 * other decides names in an override. Most failure checks go through expectError(), which compares
 * both the kind and the text. Factories, running objects and ini sections are reached by ProgID
 * through free functions and outlive a single call, so the tests use ProgIDs of their own and
 * mostly undo what they register.
 */
#include "Automation.h"
#include "AutomationServer.h"
#include "IniFile.h"
#include "Paths.h"
#include "TestEnv.h"
#include "UnityId.h"

#include <gtest/gtest.h>

#include <QDate>
#include <stdexcept>

namespace { namespace KESTRUM_UNITY_ID {

// Has no relation to AutomationObject, so getting from an object handle to it takes the
// dynamic_cast in queryInterface.
class IGreeter
{
public:
    virtual ~IGreeter() = default;
    virtual QString greet() const = 0;
};

// No object here implements it, so a query for it must come back null.
class IUnrelated
{
public:
    virtual ~IUnrelated() = default;
};

// An object in the shape of the outside components: a few properties set before one call.
class Recorder : public AutomationObject, public IGreeter
{
public:
    Recorder()
    {
        // The members differ on purpose in what they allow: IniFile and Product can only be set,
        // SessionId can only be read, Run and Fail accept no arguments, Swap needs exactly two,
        // and Sum takes any number. The failure cases below depend on these limits.
        members()
            .setter("IniFile", [this](const QVariant &v) { seen << QStringLiteral("IniFile=") + v.toString(); })
            .setter("Product", [this](const QVariant &v) { seen << QStringLiteral("Product=") + v.toString(); })
            .property("Name", [this] { return name; }, [this](const QVariant &v) { name = v.toString(); })
            .getter("SessionId", [] { return 42; })
            .method("Run", [this] { seen << QStringLiteral("Run"); return true; })
            .method("Swap", 2, [](QVariantList &args) { args.swapItemsAt(0, 1); })
            .method("Sum", [](QVariantList &args) {
                double total = 0;
                // Each element is converted separately, so numbers and numeric text may be mixed,
                // and an empty list gives 0.
                for (const QVariant &a : args)
                    total += automation::toDouble(a);
                return total;
            })
            .method("Fail", [] { throw std::runtime_error("Disk full"); });
    }

    QString greet() const override { return QStringLiteral("Hello ") + name; }

    // Holds the sets of IniFile and Product and the runs, in the order they arrived; a set of Name
    // leaves no entry.
    QStringList seen;
    QString name;
};

// An object that decides its names at run time: every "Echo<x>" method returns x.
class Echo : public AutomationObject
{
protected:
    bool invoke(const QString &name, QVariantList &args, QVariant &result) override
    {
        // A name without the prefix goes on to the base class, which looks in the table and
        // answers false when it is not there. Without that step the table of a derived class would
        // be unreachable.
        if (!name.startsWith(QStringLiteral("echo"), Qt::CaseInsensitive))
            return AutomationObject::invoke(name, args, result);
        // Four is the length of "echo", so "EchoFred" gives "Fred", with the case of the rest
        // kept. Returning true marks the name as found.
        result = name.mid(4);
        return true;
    }
};

// Runs the step and requires an AutomationError with this kind and text. ADD_FAILURE records a
// failure without throwing, so a step that raises nothing is reported once. An exception of
// another type is not caught here and leaves the helper, which fails the test.
void expectError(const std::function<void()> &f, AutomationError::Kind kind, const QString &message)
{
    try {
        f();
        ADD_FAILURE() << "no AutomationError raised";
    } catch (const AutomationError &e) {
        EXPECT_EQ(e.kind(), kind);
        EXPECT_EQ(e.message(), message);
    }
}

TEST(AutomationObjectTest, PropertiesReachTheObjectInTheCallersOrderByAnyCase)
{
    Recorder r;
    r.setProperty(QStringLiteral("INIFILE"), QStringLiteral("Reraru.Ini"));
    // Compared before the next set, which shows that a value reaches the object at once and is not
    // held back until Run. The entry reads "IniFile" although the caller wrote "INIFILE", because
    // the label comes from the setter's lambda.
    EXPECT_EQ(r.seen, QStringList{QStringLiteral("IniFile=Reraru.Ini")});
    r.setProperty(QStringLiteral("product"), QStringLiteral("Kestrum"));
    r.call(QStringLiteral("run"));
    EXPECT_EQ(r.seen, (QStringList{QStringLiteral("IniFile=Reraru.Ini"), QStringLiteral("Product=Kestrum"),
                                   QStringLiteral("Run")}));
    r.setProperty(QStringLiteral("NAME"), QStringLiteral("O'Brien"));
    EXPECT_EQ(r.property(QStringLiteral("name")).toString(), QStringLiteral("O'Brien"));
}

TEST(AutomationObjectTest, PropertyReadCallsAMethodAndACallWithoutArgumentsReadsAProperty)
{
    Recorder r;
    // Run has no getter, so property() falls back to invoking it with an empty list.
    EXPECT_EQ(r.property(QStringLiteral("Run")).toBool(), true);
    // The reverse path: no method has this name, and since the argument list is empty call() reads
    // the property.
    EXPECT_EQ(r.call(QStringLiteral("SessionId")).toInt(), 42);
    // A property is not a method that takes arguments.
    expectError([&] { r.call(QStringLiteral("SessionId"), {1}); }, AutomationError::Kind::UnknownName,
                QStringLiteral("Unknown name."));
}

TEST(AutomationObjectTest, MethodsChangeArgumentsPassedByReferenceOnly)
{
    Recorder r;
    QVariantList args{QStringLiteral("a"), QStringLiteral("b")};
    // The list is not const, so the by-reference overload is chosen and the swap is seen in args
    // itself.
    r.call(QStringLiteral("Swap"), args);
    EXPECT_EQ(args, (QVariantList{QStringLiteral("b"), QStringLiteral("a")}));

    // Being const, this list can only bind to the by-value overload; Swap then reorders a copy.
    const QVariantList byValue{QStringLiteral("a"), QStringLiteral("b")};
    r.call(QStringLiteral("Swap"), byValue);
    EXPECT_EQ(byValue, (QVariantList{QStringLiteral("a"), QStringLiteral("b")}));

    // The text "3" is converted like the numbers: 1 + 2.5 + 3 = 6.5.
    EXPECT_DOUBLE_EQ(r.call(QStringLiteral("Sum"), {1, 2.5, QStringLiteral("3")}).toDouble(), 6.5);
}

TEST(AutomationObjectTest, FailuresReachTheCallerAsAutomationErrors)
{
    Recorder r;
    struct Case
    {
        // Held as a function so that building the table raises nothing; the step runs later,
        // inside expectError().
        std::function<void()> step;
        AutomationError::Kind kind;
        QString message;
    };
    // The steps capture r by reference and share that one object. That does no harm to the later
    // cases, since none of them reads state that an earlier one could have changed.
    const Case cases[] = {
        {[&] { r.setProperty(QStringLiteral("Colour"), 1); }, AutomationError::Kind::UnknownName,
         QStringLiteral("Unknown name.")},
        {[&] { r.property(QStringLiteral("Colour")); }, AutomationError::Kind::UnknownName,
         QStringLiteral("Unknown name.")},
        {[&] { r.call(QStringLiteral("Colour")); }, AutomationError::Kind::UnknownName, QStringLiteral("Unknown name.")},
        // Read-only and write-only members refuse the other direction.
        {[&] { r.setProperty(QStringLiteral("SessionId"), 1); }, AutomationError::Kind::UnknownName,
         QStringLiteral("Unknown name.")},
        {[&] { r.property(QStringLiteral("IniFile")); }, AutomationError::Kind::UnknownName,
         QStringLiteral("Unknown name.")},
        {[&] { r.call(QStringLiteral("Swap"), {1}); }, AutomationError::Kind::BadParamCount,
         QStringLiteral("Invalid number of parameters.")},
        {[&] { r.call(QStringLiteral("Run"), {1}); }, AutomationError::Kind::BadParamCount,
         QStringLiteral("Invalid number of parameters.")},
        {[&] { r.call(QStringLiteral("Sum"), {QStringLiteral("x")}); }, AutomationError::Kind::TypeMismatch,
         QStringLiteral("Type mismatch.")},
        {[&] { r.call(QStringLiteral("Fail")); }, AutomationError::Kind::Failed, QStringLiteral("Disk full")},
    };
    for (const Case &c : cases)
        expectError(c.step, c.kind, c.message);

    // Caught as std::runtime_error, the way a caller that does not know AutomationError would see
    // it, to check that what() carries the same text as message().
    try {
        r.property(QStringLiteral("Colour"));
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), "Unknown name.");
    }
}

TEST(AutomationObjectTest, NamesDecidedAtRunTimeAndTheTableWorkTogether)
{
    Echo e;
    EXPECT_EQ(e.call(QStringLiteral("EchoFred")).toString(), QStringLiteral("Fred"));
    // property() finds no getter in the empty table and then calls invoke(), so the override
    // serves reads as well. The prefix also matches in lower case.
    EXPECT_EQ(e.property(QStringLiteral("echoJo")).toString(), QStringLiteral("Jo"));
    expectError([&] { e.call(QStringLiteral("Other")); }, AutomationError::Kind::UnknownName,
                QStringLiteral("Unknown name."));
}

TEST(AutomationObjectTest, QueryInterfaceFindsTheObjectsInterfaceAndSharesOwnership)
{
    std::shared_ptr<IGreeter> greeter;
    // A weak pointer does not keep the object alive, so expired() tells whether the last owner has
    // gone.
    std::weak_ptr<AutomationObject> watch;
    {
        // This handle ends with the block. From then on greeter is the sole owner, and the checks
        // after the block show whether it really shares ownership.
        AutomationHandle object = std::make_shared<Recorder>();
        watch = object;
        object->setProperty(QStringLiteral("Name"), QStringLiteral("Ann"));
        greeter = automation::queryInterface<IGreeter>(object);
        // A concrete class may be asked for as well as an interface; the result must point to the
        // same object, not to a copy.
        EXPECT_EQ(automation::queryInterface<Recorder>(object).get(), object.get());
        EXPECT_EQ(automation::queryInterface<IUnrelated>(object), nullptr);
    }
    ASSERT_TRUE(greeter);
    EXPECT_FALSE(watch.expired());
    EXPECT_EQ(greeter->greet(), QStringLiteral("Hello Ann"));
    // Releasing the interface pointer must destroy the whole object, although its type is not
    // AutomationObject.
    greeter.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(AutomationObjectTest, ObjectsTravelInsideValues)
{
    const AutomationHandle object = std::make_shared<Echo>();
    const QVariant value = automation::fromObject(object);
    // Handles compare by address, so equality means that the value carried the object itself.
    EXPECT_EQ(automation::toObject(value), object);
    // Text and an empty value hold a type other than the handle, which gives a null handle and no
    // error.
    EXPECT_EQ(automation::toObject(QVariant(QStringLiteral("text"))), nullptr);
    EXPECT_EQ(automation::toObject(QVariant()), nullptr);
}

TEST(AutomationObjectTest, ValueConversionsFollowTheAutomationRules)
{
    struct Case
    {
        QVariant value;
        int asInt;
        double asDouble;
    };
    // Text is tried as a whole number first. "12" succeeds there, while "-1.5" does not and is
    // rounded as a double, the tie going to the even -2.
    const Case cases[] = {
        {QVariant(), 0, 0.0},
        {QVariant(QStringLiteral("12")), 12, 12.0},
        {QVariant(2.5), 2, 2.5}, // halves round to even
        {QVariant(3.5), 4, 3.5},
        {QVariant(QStringLiteral("-1.5")), -2, -1.5},
        {QVariant(true), 1, 1.0},
    };
    for (const Case &c : cases) {
        // The value is added to the message so that a failure names its case; the loop alone would
        // not tell which one it was.
        EXPECT_EQ(automation::toInt(c.value), c.asInt) << c.value.toString().toStdString();
        EXPECT_DOUBLE_EQ(automation::toDouble(c.value), c.asDouble) << c.value.toString().toStdString();
    }
    // Three ways to fail: text that is no number, a type with no numeric conversion, and a number
    // beyond the range of int.
    for (const QVariant &bad : {QVariant(QStringLiteral("abc")), QVariant(QDate(2024, 1, 1)), QVariant(1e12)}) {
        expectError([&] { automation::toInt(bad); }, AutomationError::Kind::TypeMismatch,
                    QStringLiteral("Type mismatch."));
    }
    EXPECT_EQ(automation::toString(QVariant(7)), QStringLiteral("7"));
    // Text converts to bool without regard to case.
    EXPECT_TRUE(automation::toBool(QVariant(QStringLiteral("True"))));
    EXPECT_FALSE(automation::toBool(QVariant(0)));
}

TEST(AutomationFactoryTest, CreatesANewObjectPerCallByProgIdInAnyCase)
{
    int made = 0;
    // The lambda refers to the local counter, so the factory must be unregistered before this test
    // returns; a later creation would write to a dead variable.
    automation::registerFactory(QStringLiteral("KestrumTest.Recorder"), [&made] {
        ++made;
        return std::make_shared<Recorder>();
    });
    const AutomationHandle a = automation::createOleObject(QStringLiteral("KestrumTest.Recorder"));
    const AutomationHandle b = automation::createOleObject(QStringLiteral("kestrumtest.RECORDER"));
    EXPECT_EQ(made, 2);
    EXPECT_NE(a, b);
    // A name set on the first object must not appear on the second, which shows that the two share
    // no state.
    a->setProperty(QStringLiteral("Name"), QStringLiteral("a"));
    EXPECT_EQ(b->property(QStringLiteral("Name")).toString(), QString());

    // Removed under another spelling, to check that this too ignores case. The ProgID is then
    // unknown, which is a different error from a factory that fails.
    automation::unregisterFactory(QStringLiteral("KESTRUMTEST.Recorder"));
    expectError([] { automation::createOleObject(QStringLiteral("KestrumTest.Recorder")); },
                AutomationError::Kind::InvalidClassString, QStringLiteral("Invalid class string"));
}

TEST(AutomationFactoryTest, ScopedFactoryPutsBackTheFactoryItReplaced)
{
    automation::registerFactory(QStringLiteral("KestrumTest.Swapped"), [] { return std::make_shared<Recorder>(); });
    {
        // Replaces the entry registered above although the case differs. The replacement lasts
        // until the end of the block, so the object must have a name: an unnamed temporary would
        // be gone after its own statement.
        const automation::ScopedFactory fake(QStringLiteral("kestrumtest.swapped"),
                                             [] { return std::make_shared<Echo>(); });
        // queryInterface tells the two classes apart, as it gives null for a class the object is
        // not.
        EXPECT_NE(automation::createOleObject(QStringLiteral("KestrumTest.Swapped"))->queryInterface<Echo>(), nullptr);
    }
    // After the block the first factory answers again.
    EXPECT_NE(automation::createOleObject(QStringLiteral("KestrumTest.Swapped"))->queryInterface<Recorder>(), nullptr);

    {
        // Nothing was registered under this ProgID before, so leaving the block must make it
        // unknown again and not leave an empty factory behind.
        const automation::ScopedFactory temporary(QStringLiteral("KestrumTest.Temporary"),
                                                  [] { return std::make_shared<Echo>(); });
        EXPECT_TRUE(automation::createOleObject(QStringLiteral("KestrumTest.Temporary")));
    }
    expectError([] { automation::createOleObject(QStringLiteral("KestrumTest.Temporary")); },
                AutomationError::Kind::InvalidClassString, QStringLiteral("Invalid class string"));
}

TEST(AutomationFactoryTest, CreationFailuresRaiseAutomationErrors)
{
    // The return type is written out because a lambda that only throws would be deduced as
    // returning void, which does not fit a factory.
    const automation::ScopedFactory throwing(QStringLiteral("KestrumTest.Throwing"),
                                             []() -> AutomationHandle { throw std::runtime_error("No licence"); });
    // A factory may return a null handle. That must become an error of its own kind, so the caller
    // is not handed a null object.
    const automation::ScopedFactory empty(QStringLiteral("KestrumTest.Empty"), [] { return AutomationHandle(); });
    expectError([] { automation::createOleObject(QStringLiteral("KestrumTest.Throwing")); },
                AutomationError::Kind::Failed, QStringLiteral("No licence"));
    expectError([] { automation::createOleObject(QStringLiteral("KestrumTest.Empty")); },
                AutomationError::Kind::ClassNotAvailable, QStringLiteral("ClassFactory cannot supply requested class"));
    try {
        automation::createOleObject(QStringLiteral("Nobody.Nothing"));
        ADD_FAILURE() << "created an unknown ProgID";
    } catch (const std::runtime_error &e) {
        // Callers that catch any error see the platform's text.
        EXPECT_STREQ(e.what(), "Invalid class string");
    }
}

TEST(AutomationActiveObjectTest, AttachesToTheRunningObjectAndCreatesOneOtherwise)
{
    const QString progId = QStringLiteral("KestrumTest.Running");
    const automation::ScopedFactory factory(progId, [] { return std::make_shared<Recorder>(); });

    // The factory makes the ProgID known, yet nothing is running, hence "Operation unavailable".
    // The next check uses a ProgID that is not known at all and expects the other error.
    expectError([&] { automation::getActiveOleObject(progId); }, AutomationError::Kind::OperationUnavailable,
                QStringLiteral("Operation unavailable"));
    expectError([] { automation::getActiveOleObject(QStringLiteral("Nobody.Running")); },
                AutomationError::Kind::InvalidClassString, QStringLiteral("Invalid class string"));

    // With nothing running, this creates an object through the factory. The handle is kept to the
    // end of the test for the last comparison.
    const AutomationHandle fresh = automation::createOrGetActiveObject(progId);
    ASSERT_TRUE(fresh);

    std::weak_ptr<AutomationObject> watch;
    {
        // The handle is local to the block, so after it the register is the one owner left.
        const AutomationHandle running = automation::createOleObject(progId);
        running->setProperty(QStringLiteral("Name"), QStringLiteral("running"));
        automation::registerActiveObject(QStringLiteral("KESTRUMTEST.RUNNING"), running);
        watch = running;
    }
    // The register holds the running object.
    ASSERT_FALSE(watch.expired());
    // Had the earlier createOrGetActiveObject() call registered its new object, this would still
    // have to find the one registered since.
    EXPECT_EQ(automation::getActiveOleObject(progId), watch.lock());
    EXPECT_EQ(automation::createOrGetActiveObject(progId)->property(QStringLiteral("Name")).toString(),
              QStringLiteral("running"));

    automation::revokeActiveObject(progId);
    // Revoking must drop the register's handle; no other is left by now, as those returned in the
    // checks above were temporaries.
    EXPECT_TRUE(watch.expired());
    expectError([&] { automation::getActiveOleObject(progId); }, AutomationError::Kind::OperationUnavailable,
                QStringLiteral("Operation unavailable"));
    // A new object is created again. Because fresh is still held, its address cannot have been
    // reused, so unequal handles do prove a different object.
    EXPECT_NE(automation::createOrGetActiveObject(progId), fresh);
}

TEST(AutomationActiveObjectTest, AnObjectWithoutFactoryCanRun)
{
    // No factory exists for this ProgID; being registered as running is enough to be found. Once
    // revoked, neither source knows it, and the error is the one for an unknown class.
    const AutomationHandle object = std::make_shared<Echo>();
    automation::registerActiveObject(QStringLiteral("KestrumTest.OnlyRunning"), object);
    EXPECT_EQ(automation::createOrGetActiveObject(QStringLiteral("kestrumtest.onlyrunning")), object);
    automation::revokeActiveObject(QStringLiteral("KestrumTest.OnlyRunning"));
    expectError([] { automation::createOrGetActiveObject(QStringLiteral("KestrumTest.OnlyRunning")); },
                AutomationError::Kind::InvalidClassString, QStringLiteral("Invalid class string"));
}

TEST(AutomationRegisterTest, LibraryPathsAreReadFromAutomationIni)
{
    IniFile ini(automation::automationIniName());
    struct Case
    {
        QString progId;
        QString stored;
        QString expected;
    };
    // An absolute path comes back unchanged, a relative one is joined to the program's folder, and
    // backslashes become slashes before the join. A blank entry gives an empty path, the same
    // answer as for a missing section.
    const Case cases[] = {
        {QStringLiteral("KestrumTest.Absolute"), QStringLiteral("/opt/kestrum/libA.so"),
         QStringLiteral("/opt/kestrum/libA.so")},
        {QStringLiteral("KestrumTest.Relative"), QStringLiteral("lib/libB.so"),
         paths::join(paths::programDir(), QStringLiteral("lib/libB.so"))},
        {QStringLiteral("KestrumTest.Backslash"), QStringLiteral("lib\\libC.so"),
         paths::join(paths::programDir(), QStringLiteral("lib/libC.so"))},
        {QStringLiteral("KestrumTest.Blank"), QString(), QString()},
    };
    for (const Case &c : cases) {
        ini.writeString(c.progId, automation::libraryKey(), c.stored);
        // The section is written in mixed case and looked up in upper case, so the lookup has to
        // ignore case.
        EXPECT_EQ(automation::registeredLibrary(c.progId.toUpper()), c.expected) << c.progId.toStdString();
    }
    EXPECT_EQ(automation::registeredLibrary(QStringLiteral("KestrumTest.Missing")), QString());
}

TEST(AutomationRegisterTest, ALibraryThatCannotBeLoadedIsNotRegistered)
{
    const QString dir = testenv::newDir();
    // Two different failures are set up: libBroken.so exists but is no shared library, while
    // libGone.so is never created. Both must lead to the same kind of error.
    testenv::writeFile(dir + QStringLiteral("/libBroken.so"), "not a library");
    IniFile ini(automation::automationIniName());
    ini.writeString(QStringLiteral("KestrumTest.Gone"), automation::libraryKey(), dir + QStringLiteral("/libGone.so"));
    ini.writeString(QStringLiteral("KestrumTest.Broken"), automation::libraryKey(), dir + QStringLiteral("/libBroken.so"));

    for (const QString &progId : {QStringLiteral("KestrumTest.Gone"), QStringLiteral("KestrumTest.Broken")}) {
        // expectError() compares the whole text and does not look at the name. Here the message
        // may continue after the standard words, so its start is compared, and name() must give
        // the ProgID.
        try {
            automation::createOleObject(progId);
            ADD_FAILURE() << "created " << progId.toStdString();
        } catch (const AutomationError &e) {
            EXPECT_EQ(e.kind(), AutomationError::Kind::ClassNotRegistered);
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Class not registered"))) << e.what();
            EXPECT_EQ(e.name(), progId);
        }
        // Known, so a request for its running object says it is not running.
        expectError([&] { automation::getActiveOleObject(progId); }, AutomationError::Kind::OperationUnavailable,
                    QStringLiteral("Operation unavailable"));
    }
    // A failed load must leave no entry in the list of loaded libraries. The check also needs that
    // no earlier test in the same process has left one loaded.
    EXPECT_TRUE(automation::loadedLibraries().isEmpty());
}

} } // namespace KESTRUM_UNITY_ID
