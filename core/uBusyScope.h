#pragma once

#include <functional>

// The hourglass for the length of a scope in code below the widgets, shown through a hook that
// the widget layer installs (tests install a recorder): the hook runs with true now and with
// false when the scope ends, however it ends. An empty hook does nothing.
class BusyScope
{
public:
    explicit BusyScope(std::function<void(bool busy)> hook);
    ~BusyScope();
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    std::function<void(bool busy)> m_hook;
};
