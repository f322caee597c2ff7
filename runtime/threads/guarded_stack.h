// Fiber stacks: an mmap'd region with an inaccessible guard page below it, so that an overflow
// faults at once instead of silently overwriting the heap (Boost's default stack has no guard).
#pragma once

#include <boost/context/stack_context.hpp>

#include <cstddef>

namespace rt {

class GuardedStack {
public:
    // usable: bytes the fiber may use (rounded up to whole pages); *low receives the lowest usable
    // address, so that the sanitizer can be told where the stack lies.
    GuardedStack(std::size_t usable, char** low) : usable_(usable), low_(low) {}
    boost::context::stack_context allocate();
    void deallocate(boost::context::stack_context& context) noexcept;

    // Stacks in use by fibers (tests check that every fiber's stack was given back).
    static std::size_t allocated();

private:
    std::size_t usable_;
    char** low_;
};

} // namespace rt
