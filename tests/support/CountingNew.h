#pragma once
// Counts the allocations made on a thread while a test asks: it replaces the global operator new of the
// whole test program, so exactly one file of a program includes it.
//
// Threads: counting is armed on the asking thread only; the count is shared.
#include <atomic>
#include <cstdlib>
#include <new>

namespace testsupport {

inline thread_local bool countAllocations = false;
inline std::atomic<long> allocations{0};

// How many allocations `work` makes on this thread.
template <class Work>
long allocationsDuring(Work&& work) {
  allocations = 0;
  countAllocations = true;
  work();
  countAllocations = false;
  return allocations.load();
}

}  // namespace testsupport

__attribute__((noinline)) void* operator new(std::size_t size) {
  if (testsupport::countAllocations) testsupport::allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (testsupport::countAllocations) testsupport::allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size != 0 ? size : 1);
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
