#pragma once

#include <atomic>

// Counts heap allocations made on the calling thread while a scope is open, to prove that audio
// code obtains no memory. The global allocation functions that feed it are replaced in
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
