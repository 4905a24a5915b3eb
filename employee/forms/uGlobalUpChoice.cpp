/*
 * Holds one chooser for the whole program and lets callers install, run or temporarily replace it.
 */
#include "forms/uGlobalUpChoice.h"
#include "UnityId.h"

#include <utility>

namespace { namespace KESTRUM_UNITY_ID {

// Made at first use, so it is ready however early a caller installs a chooser.
GlobalUpChooser &installed()
{
    static GlobalUpChooser chooser;
    return chooser;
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
    // A copy, so the running chooser stays alive even if another is installed meanwhile.
    const GlobalUpChooser chooser = KESTRUM_UNITY_ID::installed();
    return chooser && chooser(owner, choice);
}


ScopedGlobalUpChooser::ScopedGlobalUpChooser(GlobalUpChooser chooser)
    : m_previous(std::exchange(KESTRUM_UNITY_ID::installed(), std::move(chooser)))
{
}

ScopedGlobalUpChooser::~ScopedGlobalUpChooser()
{
    // Nested scopes must end in reverse order for the right chooser to return.
    KESTRUM_UNITY_ID::installed() = std::move(m_previous);
}
