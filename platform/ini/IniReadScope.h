#pragma once

// While a scope lives, each settings file is read once on this thread: the first read of a
// file (by the path its IniFile was made with) parses it as IniFile does, and every later
// read of it in the scope answers from that copy without looking for the file again. For a
// run that applies the same settings to many records. A write through IniFile on this thread
// drops the copies, so the run reads what it wrote. Scopes nest; the outermost holds the
// copies.
class IniReadScope
{
public:
    IniReadScope();
    ~IniReadScope();
    IniReadScope(const IniReadScope &) = delete;
    IniReadScope &operator=(const IniReadScope &) = delete;

private:
    bool m_outer = false;
};
