/*
 * Calls one stored hook when a scope begins and again when it ends.
 */
#include "uBusyScope.h"

#include <utility>

BusyScope::BusyScope(std::function<void(bool busy)> hook)
    : m_hook(std::move(hook))
{
    if (m_hook)
        m_hook(true);
}

BusyScope::~BusyScope()
{
    if (m_hook)
        m_hook(false);
}
