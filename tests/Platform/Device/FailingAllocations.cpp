// The replaced global operator new and delete of the device test program.
#include "FailingAllocations.h"

#include <cstdlib>
#include <new>

namespace {

// 0: every request is served.
std::size_t g_FailAtLeast = 0;

}  // namespace

CFailingAllocations::CFailingAllocations(std::size_t atLeast)
{
    g_FailAtLeast = atLeast;
}

CFailingAllocations::~CFailingAllocations()
{
    g_FailAtLeast = 0;
}

void* operator new(std::size_t size)
{
    if (g_FailAtLeast != 0 && size >= g_FailAtLeast)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
