/*
 * Keeps one dialog service for the whole process and routes the shorthand calls through it. Each
 * shorthand picks an icon and button set and hands them to whatever service instance() returns at
 * that moment, so a newly installed service takes effect from the next call.
 */
#include "DialogService.h"

#include "ScriptedDialogService.h"
#include "UnityId.h"

namespace { namespace KESTRUM_UNITY_ID {
std::unique_ptr<DialogService> &slot()
{
    static std::unique_ptr<DialogService> service;
    return service;
}
} } // namespace KESTRUM_UNITY_ID

DialogService::~DialogService() = default;

DialogService &DialogService::instance()
{
    auto &s = KESTRUM_UNITY_ID::slot();
    // Filled on first use, and again after install() was given a null pointer.
    if (!s)
        s = std::make_unique<ScriptedDialogService>();
    return *s;
}

// Destroys the service held before, so references obtained earlier from instance() must not be
// used afterwards.
void DialogService::install(std::unique_ptr<DialogService> service)
{
    KESTRUM_UNITY_ID::slot() = std::move(service);
}

namespace dialogs {

void showMessage(const QString &text)
{
    DialogService::instance().messageBox(productCaption(), text, DialogService::Information, DialogService::Ok);
}

void showInformation(const QString &text, const QString &caption)
{
    DialogService::instance().messageBox(caption, text, DialogService::Information, DialogService::Ok);
}

void showWarning(const QString &text, const QString &caption)
{
    DialogService::instance().messageBox(caption, text, DialogService::Warning, DialogService::Ok);
}

void showError(const QString &text, const QString &caption)
{
    DialogService::instance().messageBox(caption, text, DialogService::Critical, DialogService::Ok);
}

// Any result other than Yes counts as false, even a scripted Ok.
bool askYesNo(const QString &text, const QString &caption)
{
    return DialogService::instance().messageBox(caption, text, DialogService::Question,
                                                DialogService::Yes | DialogService::No)
        == DialogService::Yes;
}

} // namespace dialogs
