#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include "support/AllocationCounter.h"

#include <cstdlib>
#include <memory>

namespace
{
// Keeps the compiler from pairing up an allocation with its release and removing both.
template <typename T>
T* escape (T* p) noexcept
{
    asm volatile ("" : : "g"(p) : "memory");
    return p;
}
} // namespace

// The real-time tests are only as good as the counter: it must see every route to the heap that
// audio code could take, the C allocator that the framework's buffers use included.
TEST (AllocationCounter, SeesEveryRouteToTheHeap)
{
    struct Case
    {
        const char* name;
        long long expected;
        void (*run)();
    };
    const Case cases[] = {
        { "malloc and free", 2, [] { std::free (escape (std::malloc (64))); } },
        { "calloc and free", 2, [] { std::free (escape (std::calloc (8, 8))); } },
        { "realloc", 3, [] { std::free (escape (std::realloc (escape (std::malloc (8)), 4096))); } },
        { "aligned_alloc", 2, [] { std::free (escape (std::aligned_alloc (64, 256))); } },
        { "posix_memalign", 2, []
          {
              void* p = nullptr;
              if (posix_memalign (&p, 64, 256) == 0)
                  std::free (escape (p));
          } },
        { "operator new and delete", 2, [] { delete escape (new int (3)); } },
        { "HeapBlock", 2, []
          {
              juce::HeapBlock<float> block;
              block.malloc (256);
              escape (block.get());
              block.free();
          } },
        { "AudioBuffer growing", 2, []
          {
              juce::AudioBuffer<float> buffer (2, 16);
              allocationcounter::Scope inner;
              buffer.setSize (2, 4096);
              EXPECT_GE (inner.count(), 1);
          } },
        { "free of nothing", 0, [] { std::free (nullptr); } },
    };

    for (const auto& c : cases)
    {
        allocationcounter::Scope scope;
        c.run();
        if (c.expected == 0)
            EXPECT_EQ (scope.count(), 0) << c.name;
        else
            EXPECT_GE (scope.count(), c.expected) << c.name;
    }
}
