// Game functions registered under names, so that names read from data can run
// game code. The registry stores the addresses only; it owns no code.
#pragma once

#include <map>

#include "Platform/Text/WideString.h"

namespace zelcore {

class CScriptFunctions {
  public:
    // A registered command: takes nothing, returns nothing.
    typedef void (*Command)();

    CScriptFunctions() = default;
    ~CScriptFunctions();

    // Registers function (a Command) under name (compared unit by unit, case
    // sensitive; null counts as the empty name). Returns 1 when added; 0,
    // with an error reported, when function is null or the name is taken (the
    // first function stays).
    int AddCommand(const unsigned short* name, void* function);
    // Removes the command if there is one. Always returns 1.
    int DeleteCommand(const unsigned short* name);
    // Runs the command of that name; an unknown or empty name does nothing.
    void ExecuteCommandVoid(const unsigned short* name);
    // Removes every command.
    void Release();

  private:
    std::map<zelplat::WString, void*> m_Commands;
};

} // namespace zelcore
