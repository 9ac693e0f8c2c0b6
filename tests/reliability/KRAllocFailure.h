// Allocation-failure harness: the test executable that links KRAllocFailure.cpp replaces the
// global operator new and delete, so that the n-th allocation on the calling thread can be made
// to throw std::bad_alloc, and counts the live allocations of the whole process (a leak shows
// as a count that does not return). Only that executable is affected.
#ifndef KRALLOC_FAILURE_H_
#define KRALLOC_FAILURE_H_

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace KRAlloc {

// Allocations made through operator new and not yet deleted, on all threads.
long Live();

// From now on the n-th allocation on this thread (n >= 1) fails: operator new throws
// std::bad_alloc, the nothrow forms return null. Later allocations succeed again.
void FailAt(std::size_t n);

// Stops failing; true when the n-th allocation was reached (and so failed).
bool Stop();

// Runs one operation with its n-th allocation failing, for n = 1, 2, 3, ... until it completes
// without reaching n:
//   auto state = setup();                   // allocations succeed
//   operation(state);                       // with FailAt(n) in force
//   check(state, failed);                   // allocations succeed; failed: it threw
// and expects that the operation threw exactly when the failure was reached (unless `absorbs`:
// an operation that may absorb a failure and go on), and that destroying the state leaves the
// live count where it was before setup (no leak). A first run without failure fills caches.
// Returns the number of allocations the operation made.
inline int Reports() {
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

template <class Setup, class Operation, class Check>
std::size_t ForEachFailure(Setup setup, Operation operation, Check check, bool absorbs = false) {
    {
        auto state = setup();
        operation(state);
    }
    for (std::size_t n = 1; n < 100000; ++n) {
        const int reportsBefore = Reports();
        const long before = Live();
        bool reached = false;
        {
            auto state = setup();
            bool failed = false;
            FailAt(n);
            try {
                operation(state);
            } catch (const std::bad_alloc&) {
                failed = true;
            }
            reached = Stop();
            if (!absorbs) {
                EXPECT_EQ(failed, reached)
                    << "allocation " << n << (reached ? " failed silently" : "");
            }
            check(state, failed);
        }
        if (Reports() != reportsBefore) {
            return n;  // the first faulty n is enough to look at (and its report allocates)
        }
        EXPECT_EQ(Live(), before) << "allocation " << n << " failing leaks " << (Live() - before)
                                  << " allocation(s)";
        if (!reached) {
            if (std::getenv("KRALLOC_VERBOSE") != nullptr) {
                std::printf("%zu allocations\n", n - 1);
            }
            return n - 1;
        }
    }
    ADD_FAILURE() << "the operation never completed";
    return 0;
}

}  // namespace KRAlloc

#endif  // KRALLOC_FAILURE_H_
