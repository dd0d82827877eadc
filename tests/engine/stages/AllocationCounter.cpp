// Replaces the heap functions of the test program with counting forwards to the C library's own
// allocator, so a test can see whether audio code touched the heap. See AllocationCounter.h.
//
// The C functions are interposed by defining them in the executable: the dynamic linker binds
// every malloc, calloc, realloc and free in the process (the framework's included) to these, and
// they forward to glibc's internal entry points. operator new and delete go through them too, so
// each C++ allocation counts once.
//
// Under AddressSanitizer or ThreadSanitizer (scripts/sanitize.sh) the sanitizer owns the heap: it
// replaces these functions itself, and a pointer from its malloc must never reach glibc's free.
// There the counter listens to the sanitizer's own allocation hooks instead, which see every
// route to the heap as well (a realloc counts as an allocation and a release). GCC 12's
// ThreadSanitizer runtime skips those hooks for its aligned allocations, so under it the aligned
// forms are counted here on their way to the sanitizer's own.

#include "support/AllocationCounter.h"

#include <cstddef>
#include <cstdlib>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TARNWICK_HEAP_OWNED_BY_SANITIZER 1
#elif defined(__SANITIZE_THREAD__)
#define TARNWICK_HEAP_OWNED_BY_SANITIZER 1
#define TARNWICK_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TARNWICK_HEAP_OWNED_BY_SANITIZER 1
#elif __has_feature(thread_sanitizer)
#define TARNWICK_HEAP_OWNED_BY_SANITIZER 1
#define TARNWICK_THREAD_SANITIZER 1
#endif
#endif

#if TARNWICK_HEAP_OWNED_BY_SANITIZER

extern "C" int __sanitizer_install_malloc_and_free_hooks (void (*onAllocate) (const volatile void*, std::size_t),
                                                          void (*onRelease) (const volatile void*));

namespace
{
thread_local long long heapOperations = 0;

void onAllocate (const volatile void*, std::size_t) { ++heapOperations; }
void onRelease (const volatile void*) { ++heapOperations; }

const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocate, onRelease);
} // namespace

long long allocationcounter::allocationsOnThisThread() noexcept
{
    (void) hooksInstalled;
    return heapOperations;
}

#if TARNWICK_THREAD_SANITIZER
// The sanitizer's own entry points, which these definitions in the executable take the place of.
extern "C"
{
void* __interceptor_aligned_alloc (std::size_t, std::size_t);
int __interceptor_posix_memalign (void**, std::size_t, std::size_t);
void* __interceptor_memalign (std::size_t, std::size_t);

void* aligned_alloc (std::size_t alignment, std::size_t size)
{
    ++heapOperations;
    return __interceptor_aligned_alloc (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    ++heapOperations;
    return __interceptor_posix_memalign (result, alignment, size);
}

void* memalign (std::size_t alignment, std::size_t size)
{
    ++heapOperations;
    return __interceptor_memalign (alignment, size);
}
}
#endif

#else

extern "C"
{
void* __libc_malloc (std::size_t);
void* __libc_calloc (std::size_t, std::size_t);
void* __libc_realloc (void*, std::size_t);
void* __libc_memalign (std::size_t, std::size_t);
void __libc_free (void*);
}

namespace
{
// Initial-exec TLS of the executable itself: reading it never allocates, so it is safe inside
// malloc.
thread_local long long heapOperations = 0;

void* allocateAligned (std::size_t alignment, std::size_t size) noexcept
{
    ++heapOperations;
    return __libc_memalign (alignment, size);
}
} // namespace

long long allocationcounter::allocationsOnThisThread() noexcept { return heapOperations; }

extern "C"
{
void* malloc (std::size_t size)
{
    ++heapOperations;
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size)
{
    ++heapOperations;
    return __libc_calloc (count, size);
}

void* realloc (void* p, std::size_t size)
{
    ++heapOperations;
    return __libc_realloc (p, size);
}

void free (void* p)
{
    // Releasing nothing is no heap operation (buffers that never allocated free a null pointer).
    if (p == nullptr)
        return;
    ++heapOperations;
    __libc_free (p);
}

void* memalign (std::size_t alignment, std::size_t size) { return allocateAligned (alignment, size); }

void* aligned_alloc (std::size_t alignment, std::size_t size) { return allocateAligned (alignment, size); }

int posix_memalign (void** result, std::size_t alignment, std::size_t size)
{
    if (alignment < sizeof (void*) || (alignment & (alignment - 1)) != 0)
        return 22; // EINVAL
    void* p = allocateAligned (alignment, size);
    if (p == nullptr)
        return 12; // ENOMEM
    *result = p;
    return 0;
}
}

namespace
{
void* newOrThrow (std::size_t size)
{
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* newAlignedOrThrow (std::size_t size, std::align_val_t alignment)
{
    if (void* p = allocateAligned (static_cast<std::size_t> (alignment), size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new (std::size_t size) { return newOrThrow (size); }
void* operator new[] (std::size_t size) { return newOrThrow (size); }
void* operator new (std::size_t size, std::align_val_t a) { return newAlignedOrThrow (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return newAlignedOrThrow (size, a); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return std::malloc (size == 0 ? 1 : size); }
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, const std::nothrow_t&) noexcept { std::free (p); }
void operator delete[] (void* p, const std::nothrow_t&) noexcept { std::free (p); }

#endif
