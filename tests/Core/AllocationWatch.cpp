// The replaced global operator new and delete of the core test program and
// the watches they serve.
#include "AllocationWatch.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

struct SWatchState {
    bool m_Active = false;
    const void* m_Watched[coretest::CDeleteWatch::kMaxWatched] = {};
    std::size_t m_WatchedCount = 0;
    const void* m_Freed[coretest::CDeleteWatch::kMaxWatched] = {};
    std::size_t m_FreedCount = 0;
};

SWatchState g_Watch;
// The size of the next allocation to fail; 0: none.
std::size_t g_FailingSize = 0;
std::atomic<long> g_Live{0};

void Note(const void* p)
{
    if (!g_Watch.m_Active) return;
    for (std::size_t i = 0; i < g_Watch.m_WatchedCount; ++i)
        if (g_Watch.m_Watched[i] == p && g_Watch.m_FreedCount < coretest::CDeleteWatch::kMaxWatched)
            g_Watch.m_Freed[g_Watch.m_FreedCount++] = p;
}

void* Allocate(std::size_t size)
{
    if (g_FailingSize != 0 && size == g_FailingSize) {
        g_FailingSize = 0;
        return nullptr;
    }
    void* p = std::malloc(size ? size : 1);
    if (p) ++g_Live;
    return p;
}

void Free(void* p)
{
    if (!p) return;
    Note(p);
    --g_Live;
    std::free(p);
}

} // namespace

namespace coretest {

CDeleteWatch::CDeleteWatch(std::initializer_list<const void*> watched)
{
    g_Watch = SWatchState();
    for (const void* p : watched)
        if (g_Watch.m_WatchedCount < kMaxWatched) g_Watch.m_Watched[g_Watch.m_WatchedCount++] = p;
    g_Watch.m_Active = true;
}

CDeleteWatch::~CDeleteWatch()
{
    g_Watch.m_Active = false;
}

std::vector<const void*> CDeleteWatch::Freed() const
{
    return std::vector<const void*>(g_Watch.m_Freed, g_Watch.m_Freed + g_Watch.m_FreedCount);
}

void FailNextAllocationOf(std::size_t size)
{
    g_FailingSize = size;
}

void StopFailing()
{
    g_FailingSize = 0;
}

long LiveAllocations()
{
    return g_Live.load();
}

} // namespace coretest

// Every form of new and delete without an alignment is replaced, so that
// none of them pairs a replaced one with the library's (or a sanitizer's).
void* operator new(std::size_t size)
{
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size)
{
    return operator new(size);
}

void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size);
}

void operator delete(void* p) noexcept
{
    Free(p);
}
void operator delete[](void* p) noexcept
{
    Free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    Free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    Free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    Free(p);
}
