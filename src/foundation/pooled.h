// Memory for the objects that every pass over a model walks: nodes, constraints and their geometry.
//
// A class that derives from `pooled` is made in slots of its size, rounded up to a cache line, that are cut
// from large blocks in the order the objects are made. Objects made one after another therefore lie one after
// another, each starting on a cache line, and a walk over them reads memory in order instead of jumping
// across the heap. A freed slot is reused by the next object of its size, newest first. Blocks are kept for
// the life of the process. Like the rest of the engine, the pool is for one thread.
//
// The first few blocks come from the ordinary heap, so that a small model neither grows nor waits for a huge
// page to be cleared. Past them, blocks are cut from huge blocks (huge_block.h): a large model then spreads
// its nodes over a few dozen huge pages instead of thousands of ordinary ones, and a walk over all of them no
// longer waits on the processor's page translations at every few nodes.
//
// Under the address sanitizer the pool hands every object to the ordinary allocator, so that a use after
// free is still caught.
#pragma once

#include <cstddef>

namespace rkn {

class pooled {
public:
    static void* operator new(std::size_t size);
    // A class with a virtual destructor is given back with the size of its most derived type.
    static void operator delete(void* slot, std::size_t size) noexcept;
};

// The same slots for the items of a standard container.
template <class T>
struct pooled_allocator {
    using value_type = T;

    pooled_allocator() = default;
    template <class U>
    pooled_allocator(const pooled_allocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(pooled::operator new(count * sizeof(T))); }
    void deallocate(T* items, std::size_t count) noexcept {
        pooled::operator delete(items, count * sizeof(T));
    }

    friend bool operator==(const pooled_allocator&, const pooled_allocator&) { return true; }
};

} // namespace rkn
