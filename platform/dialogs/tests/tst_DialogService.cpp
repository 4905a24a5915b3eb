/*
 * Checks the scripted service through the interface the program uses, and the shorthands on top of
 * it. Each test installs its own scripted service, then queues answers through that reference
 * while asking through DialogService::instance() or the dialogs functions. The recorded boxes are
 * compared at the end.
 */
#include "DialogService.h"
#include "ScriptedDialogService.h"

#include <gtest/gtest.h>

TEST(ScriptedDialogService, RecordsBoxesAndAnswersFromItsQueue)
{
    // A new service starts with no boxes and no answers, so nothing from another test enters the
    // counts below.
    ScriptedDialogService &script = ScriptedDialogService::installNew();
    // One answer for each of the next three calls, in call order: a button, a typed text and a
    // null that declines.
    script.enqueue(int(DialogService::No));
    script.enqueue(QStringLiteral("typed"));
    script.enqueue(QVariant());

    DialogService &service = DialogService::instance();
    EXPECT_EQ(service.messageBox(QStringLiteral("Save"), QStringLiteral("Save changes?"), DialogService::Question,
                                 DialogService::Yes | DialogService::No | DialogService::Cancel),
              DialogService::No);
    QString value = QStringLiteral("default");
    EXPECT_TRUE(service.inputQuery(QStringLiteral("Name"), QStringLiteral("Enter a name"), value));
    EXPECT_EQ(value, QStringLiteral("typed"));
    // Set to a new text so that a declined box overwriting it would be noticed.
    value = QStringLiteral("kept");
    EXPECT_FALSE(service.inputQuery(QStringLiteral("Name"), QStringLiteral("Enter a name"), value));
    EXPECT_EQ(value, QStringLiteral("kept"));

    // With the queue empty: the default button, else Ok, else Yes, else the first button offered.
    struct Case { int buttons, defaultButton, answer; };
    // The fourth row reaches the last fallback: Abort, Retry and Ignore make 0x70, whose lowest
    // set bit is 0x10, Abort. The fifth offers no buttons at all and still gets Ok.
    const Case cases[] = {
        {DialogService::Yes | DialogService::No, DialogService::No, DialogService::No},
        {DialogService::Ok | DialogService::Cancel, 0, DialogService::Ok},
        {DialogService::Yes | DialogService::No, 0, DialogService::Yes},
        {DialogService::Abort | DialogService::Retry | DialogService::Ignore, 0, DialogService::Abort},
        {0, 0, DialogService::Ok},
    };
    for (const Case &c : cases)
        EXPECT_EQ(service.messageBox(QStringLiteral("c"), QStringLiteral("t"), DialogService::Warning, c.buttons,
                                     c.defaultButton),
                  c.answer)
            << c.buttons;

    // Three scripted calls plus five cases make eight boxes. The check stops the test on a
    // mismatch, before boxes are read by position.
    ASSERT_EQ(script.boxes().size(), 3 + qsizetype(std::size(cases)));
    const ScriptedDialogService::Box &first = script.boxes().at(0);
    EXPECT_EQ(first.kind, QStringLiteral("message"));
    EXPECT_EQ(first.caption, QStringLiteral("Save"));
    EXPECT_EQ(first.text, QStringLiteral("Save changes?"));
    EXPECT_EQ(first.icon, DialogService::Question);
    EXPECT_EQ(first.buttons, DialogService::Yes | DialogService::No | DialogService::Cancel);
    EXPECT_EQ(script.boxes().at(1).kind, QStringLiteral("input"));
    EXPECT_EQ(script.boxes().at(1).text, QStringLiteral("Enter a name"));
}

TEST(ScriptedDialogService, ShorthandsUseTheProductCaption)
{
    ScriptedDialogService &script = ScriptedDialogService::installNew();
    dialogs::showMessage(QStringLiteral("m"));
    dialogs::showInformation(QStringLiteral("i"));
    dialogs::showWarning(QStringLiteral("w"));
    dialogs::showError(QStringLiteral("e"));
    // Queued only now, because the four boxes above would have taken these answers first; with an
    // empty queue they simply got Ok.
    script.enqueue(int(DialogService::No));
    script.enqueue(int(DialogService::Yes));
    EXPECT_FALSE(dialogs::askYesNo(QStringLiteral("q1")));
    EXPECT_TRUE(dialogs::askYesNo(QStringLiteral("q2")));
    // A caption passed by the caller replaces the default one.
    dialogs::showWarning(QStringLiteral("own"), QStringLiteral("Other caption"));

    struct Expected { const char *text; DialogService::Icon icon; int buttons; const char *caption; };
    const Expected expected[] = {
        {"m", DialogService::Information, DialogService::Ok, "Kestrum"},
        {"i", DialogService::Information, DialogService::Ok, "Kestrum"},
        {"w", DialogService::Warning, DialogService::Ok, "Kestrum"},
        {"e", DialogService::Critical, DialogService::Ok, "Kestrum"},
        {"q1", DialogService::Question, DialogService::Yes | DialogService::No, "Kestrum"},
        {"q2", DialogService::Question, DialogService::Yes | DialogService::No, "Kestrum"},
        {"own", DialogService::Warning, DialogService::Ok, "Other caption"},
    };
    // Must stop the test on a mismatch, since the loop uses the box index to read the expected
    // array and extra boxes would run past its end.
    ASSERT_EQ(script.boxes().size(), qsizetype(std::size(expected)));
    for (qsizetype i = 0; i < script.boxes().size(); ++i) {
        const ScriptedDialogService::Box &box = script.boxes().at(i);
        const Expected &e = expected[i];
        EXPECT_EQ(box.text, QString::fromLatin1(e.text));
        EXPECT_EQ(box.caption, QString::fromLatin1(e.caption)) << e.text;
        EXPECT_EQ(box.icon, e.icon) << e.text;
        EXPECT_EQ(box.buttons, e.buttons) << e.text;
    }
}
