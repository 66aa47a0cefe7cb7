// What this test program's replaced global operator new and delete let the
// core's tests see: the order in which chosen objects are freed, the count of
// live allocations, and a failing allocation of one size. Nothing is
// allocated while they take note.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace coretest {

class CDeleteWatch {
  public:
    static constexpr std::size_t kMaxWatched = 8;

    explicit CDeleteWatch(std::initializer_list<const void*> watched);
    ~CDeleteWatch();
    CDeleteWatch(const CDeleteWatch&) = delete;
    CDeleteWatch& operator=(const CDeleteWatch&) = delete;

    // The watched addresses freed so far, in the order they were freed.
    std::vector<const void*> Freed() const;
};

// The next new of exactly size bytes throws std::bad_alloc (or gives null),
// once; a later call replaces an armed failure that has not happened yet.
void FailNextAllocationOf(std::size_t size);
// Disarms a failure that has not happened yet.
void StopFailing();

// Allocations made through operator new and not yet deleted.
long LiveAllocations();

} // namespace coretest
