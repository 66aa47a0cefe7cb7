// Builds against the installed headers and library and formats one message.
#include <zelcore/ZELCore.h>

#include <cstdio>

using namespace zelplat::literals;

int main()
{
    const zelplat::WString text = zelplat::WideFormat(u"%s %i"_w, u"zelcore"_w, 1);
    std::printf("%s\n", zelplat::WideToUtf8(text).c_str());
    return text.empty() ? 1 : 0;
}
