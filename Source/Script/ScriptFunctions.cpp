// The command map. Addresses are kept as void* because games register them
// through that interface; they are turned back into Command only to be called.
#include "Script/ScriptFunctions.h"

#include "Core/Report.h"

namespace zelcore {

CScriptFunctions::~CScriptFunctions()
{
    Release();
}

int CScriptFunctions::AddCommand(const unsigned short* name, void* function)
{
    const zelplat::WString key = zelplat::ToWString(name);
    if (function == nullptr) {
        ZEL_ERROR("AddCommand. Func = NULL NameCommand = %s.", key.c_str());
        return 0;
    }
    if (!m_Commands.emplace(key, function).second) {
        ZEL_ERROR("AddCommand. NameCommand = %s is exist.", key.c_str());
        return 0;
    }
    return 1;
}

int CScriptFunctions::DeleteCommand(const unsigned short* name)
{
    m_Commands.erase(zelplat::ToWString(name));
    return 1;
}

void CScriptFunctions::ExecuteCommandVoid(const unsigned short* name)
{
    const auto found = m_Commands.find(zelplat::ToWString(name));
    if (found == m_Commands.end() || found->first.empty()) return;
    reinterpret_cast<Command>(found->second)();
}

void CScriptFunctions::Release()
{
    m_Commands.clear();
}

} // namespace zelcore
