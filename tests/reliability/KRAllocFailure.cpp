// The replaced global operator new and delete of the allocation-failure tests. Memory comes from
// malloc, so that the sanitizers still see every block and LeakSanitizer reports what is lost.
// Exported from the executable, the replacements serve the shared libraries as well.
#include "KRAllocFailure.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

// Routes the operator new forms through Allocate, which asks FailsNow before touching malloc, and
// the delete forms through Release. The live count is shared by all threads, while the countdown
// and its flag belong to one thread. A test arms the countdown with FailAt, runs its operation and
// calls Stop on the same thread to disarm it and learn whether the failure happened.
std::atomic<long> g_live{0};

// 0: no failure planned on this thread; n: the n-th allocation from now fails.
thread_local std::size_t t_countdown = 0;
thread_local bool t_reached = false;

// True when this allocation is the one to fail.
bool FailsNow() noexcept {
    // Without this test the decrement below would wrap the unsigned zero to a huge count.
    if (t_countdown == 0) {
        return false;
    }
    // After FailAt(3) the countdown goes 2, 1, 0 and the third call fails; left at zero, it lets
    // later allocations succeed.
    if (--t_countdown == 0) {
        t_reached = true;
        return true;
    }
    return false;
}

void* Allocate(std::size_t size, std::size_t alignment) noexcept {
    if (FailsNow()) {
        return nullptr;
    }
    // malloc(0) may return null, which callers would take for a failure.
    if (size == 0) {
        size = 1;
    }
    void* p = nullptr;
    if (alignment <= alignof(std::max_align_t)) {
        p = std::malloc(size);
    } else {
        // Rounds the size up to a multiple of the alignment, as aligned_alloc expects: 70 bytes at
        // alignment 32 become 96.
        p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    }
    if (p != nullptr) {
        // Only successful allocations count; relaxed order is enough because no other data depends
        // on the counter.
        g_live.fetch_add(1, std::memory_order_relaxed);
    }
    return p;
}

void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
    void* p = Allocate(size, alignment);
    if (p == nullptr) {
        throw std::bad_alloc();
    }
    return p;
}

// Null is skipped so that deleting it leaves the count unchanged; free takes blocks from both
// malloc and aligned_alloc, so neither size nor alignment is needed.
void Release(void* p) noexcept {
    if (p != nullptr) {
        g_live.fetch_sub(1, std::memory_order_relaxed);
        std::free(p);
    }
}

constexpr std::size_t kPlain = alignof(std::max_align_t);

}  // namespace

namespace KRAlloc {

long Live() {
    return g_live.load(std::memory_order_relaxed);
}

// Replaces any earlier plan and clears the flag; n = 0 plans no failure.
void FailAt(std::size_t n) {
    t_reached = false;
    t_countdown = n;
}

// Keeps the flag, so a repeated call gives the same answer until the next FailAt.
bool Stop() {
    t_countdown = 0;
    return t_reached;
}

}  // namespace KRAlloc

#define KRALLOC_EXPORT __attribute__((visibility("default")))

KRALLOC_EXPORT void* operator new(std::size_t size) {
    return AllocateOrThrow(size, kPlain);
}
KRALLOC_EXPORT void* operator new[](std::size_t size) {
    return AllocateOrThrow(size, kPlain);
}
// Calls Allocate directly, since an exception leaving a noexcept function would terminate the
// program.
KRALLOC_EXPORT void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, kPlain);
}
KRALLOC_EXPORT void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return Allocate(size, kPlain);
}
KRALLOC_EXPORT void* operator new(std::size_t size, std::align_val_t alignment) {
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
KRALLOC_EXPORT void* operator new[](std::size_t size, std::align_val_t alignment) {
    return AllocateOrThrow(size, static_cast<std::size_t>(alignment));
}
KRALLOC_EXPORT void* operator new(std::size_t size, std::align_val_t alignment,
                                  const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(alignment));
}
KRALLOC_EXPORT void* operator new[](std::size_t size, std::align_val_t alignment,
                                    const std::nothrow_t&) noexcept {
    return Allocate(size, static_cast<std::size_t>(alignment));
}

KRALLOC_EXPORT void operator delete(void* p) noexcept {
    Release(p);
}
KRALLOC_EXPORT void operator delete[](void* p) noexcept {
    Release(p);
}
KRALLOC_EXPORT void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
KRALLOC_EXPORT void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
// Runs when a constructor throws inside a nothrow new expression, keeping the count balanced.
KRALLOC_EXPORT void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
KRALLOC_EXPORT void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
KRALLOC_EXPORT void operator delete(void* p, std::align_val_t) noexcept {
    Release(p);
}
KRALLOC_EXPORT void operator delete[](void* p, std::align_val_t) noexcept {
    Release(p);
}
KRALLOC_EXPORT void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    Release(p);
}
KRALLOC_EXPORT void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    Release(p);
}
KRALLOC_EXPORT void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    Release(p);
}
KRALLOC_EXPORT void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    Release(p);
}
