// Makes the program's operator new fail, as an exhausted heap does, for the
// lifetime of an object: requests of at least the given size throw
// std::bad_alloc. This test program replaces the global operator new for it.
#pragma once

#include <cstddef>

class CFailingAllocations {
public:
    explicit CFailingAllocations(std::size_t atLeast);
    ~CFailingAllocations();
    CFailingAllocations(const CFailingAllocations&) = delete;
    CFailingAllocations& operator=(const CFailingAllocations&) = delete;
};
