#include "runtime/threads/guarded_stack.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <vector>

#if defined(RT_USE_VALGRIND)
#include <valgrind/valgrind.h>
#define RT_STACK_REGISTER(context, low)                                                                      \
    ((context).valgrind_stack_id = VALGRIND_STACK_REGISTER((context).sp, low))
#define RT_STACK_DEREGISTER(context) VALGRIND_STACK_DEREGISTER((context).valgrind_stack_id)
#else
#define RT_STACK_REGISTER(context, low) ((void)(low))
#define RT_STACK_DEREGISTER(context) ((void)0)
#endif

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define RT_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define RT_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace rt {

namespace {
std::size_t liveStacks = 0;

// A few stacks of ended threads are kept for the next ones: mapping, guarding and unmapping a stack
// costs more than the rest of a thread's start and end together (page-table work and TLB flushes).
constexpr std::size_t PoolSize = 16;
struct Mapping {
    void* base;
    std::size_t total;
};
std::vector<Mapping>& pool()
{
    static std::vector<Mapping> stacks;
    return stacks;
}
} // namespace

boost::context::stack_context GuardedStack::allocate()
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t usable = (usable_ + page - 1) / page * page;
    const std::size_t total = usable + page;
    void* base = nullptr;
    auto& kept = pool();
    auto same =
        std::find_if(kept.begin(), kept.end(), [total](const Mapping& m) { return m.total == total; });
    if (same != kept.end()) {
        base = same->base;
        kept.erase(same);
    } else {
        base = ::mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (base == MAP_FAILED)
            throw std::bad_alloc();
        ::mprotect(base, page, PROT_NONE); // the guard page at the low end: stacks grow down
    }
    char* low = static_cast<char*>(base) + page;
    // ASan may keep stale shadow of an earlier fiber stack that lay at the same address.
    RT_UNPOISON(low, usable);
    if (low_)
        *low_ = low;
    boost::context::stack_context context;
    context.size = total;
    context.sp = static_cast<char*>(base) + total;
    // Tells valgrind that this memory is a stack (a no-op outside valgrind).
    RT_STACK_REGISTER(context, low);
    ++liveStacks;
    return context;
}

void GuardedStack::deallocate(boost::context::stack_context& context) noexcept
{
    RT_STACK_DEREGISTER(context);
    char* base = static_cast<char*>(context.sp) - context.size;
    RT_UNPOISON(base, context.size);
    --liveStacks;
    if (pool().size() < PoolSize) {
        pool().push_back({base, context.size});
        return;
    }
    ::munmap(base, context.size);
}

std::size_t GuardedStack::allocated()
{
    return liveStacks;
}

} // namespace rt
