#pragma once

#include <atomic>

// Counts heap operations made on the calling thread while a scope is open, to prove that audio
// code neither obtains nor releases memory. Every route to the heap is counted: operator new and
// delete, and the C allocator (malloc, calloc, realloc, the aligned forms and free), which the
// framework's HeapBlock and buffers use directly. The functions that feed it are replaced in
// tests/engine/stages/AllocationCounter.cpp (once for the whole test program).
namespace allocationcounter
{
long long allocationsOnThisThread() noexcept;

struct Scope
{
    Scope() noexcept : start (allocationsOnThisThread()) {}
    long long count() const noexcept { return allocationsOnThisThread() - start; }
    long long start;
};
} // namespace allocationcounter
