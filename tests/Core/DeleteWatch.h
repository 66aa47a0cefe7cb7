// Watches the order in which chosen objects are freed: this test program
// replaces the global operator delete, which notes each watched address as
// it is freed while a watch lives. Nothing is allocated while noting.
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

} // namespace coretest
