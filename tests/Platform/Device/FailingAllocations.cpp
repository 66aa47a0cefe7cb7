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

// Every form of new and delete without an alignment is replaced, so that
// none of them pairs a replaced one with the library's (or a sanitizer's).
void* operator new(std::size_t size)
{
    if (g_FailAtLeast != 0 && size >= g_FailAtLeast)
        throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new(size, tag);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
