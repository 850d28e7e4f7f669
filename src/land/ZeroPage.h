// Vectors for the big per-mesh arrays that start out all zero.
//
// An 8192 x 8192 map needs hundreds of MiB for the road parameters, the map
// index and the selection marks, and on a fresh map nearly all of it is zero.
// Memory from calloc is already zero, and for blocks this large it comes
// straight from fresh, untouched pages; skipping the value-initialising write
// keeps those pages out of the resident set until a mesh is actually written.
//
// Only for arrays that are replaced whole (never grown with resize(), which
// would leave the new elements unset).
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

template <class T> struct ZeroPageAllocator {
    using value_type = T;

    ZeroPageAllocator() noexcept = default;
    template <class U> ZeroPageAllocator(const ZeroPageAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        void* p = std::calloc(n, sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, size_t) noexcept { std::free(p); }

    // Value-initialisation would write the zero that calloc already gave.
    template <class U> void construct(U*) noexcept {}
    template <class U, class... A> void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }

    template <class U> bool operator==(const ZeroPageAllocator<U>&) const noexcept { return true; }
};

template <class T> using ZeroPageVector = std::vector<T, ZeroPageAllocator<T>>;
