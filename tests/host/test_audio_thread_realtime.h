#pragma once
// What the audio-thread programs share: counting replacements of the allocation, lock and file entries,
// active only on a thread that has marked itself as inside a render call, and the real equaliser behind
// the adapter the way a host builds it. Include from exactly one file per program: the replacements are
// definitions.
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "core/Parameters.h"
#include "core/Plug.h"
#include "host/aax/AAXWrap_Parameters.h"
#include "platform/aax/host/AAXHostServices.h"

namespace realtime {

// Set by the render driver around each render call, on its own thread only.
inline thread_local bool insideRender = false;

struct Counts {
  std::atomic<long> allocations{0};
  std::atomic<long> frees{0};
  std::atomic<long> locks{0};
  std::atomic<long> io{0};
};
inline Counts counts;

inline void noteAllocation() {
  if (insideRender) counts.allocations.fetch_add(1, std::memory_order_relaxed);
}
inline void noteFree(void* p) {
  if (p && insideRender) counts.frees.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace realtime

// ---- operator new/delete: every C++ allocation of this program ---------------------------------------

__attribute__((noinline)) void* operator new(std::size_t size) {
  realtime::noteAllocation();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  realtime::noteAllocation();
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
void* operator new(std::size_t size, std::align_val_t align) {
  realtime::noteAllocation();
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) { return ::operator new(size, align); }
__attribute__((noinline)) void operator delete(void* p) noexcept {
  realtime::noteFree(p);
  std::free(p);
}
void operator delete[](void* p) noexcept { ::operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { ::operator delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { ::operator delete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { ::operator delete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { ::operator delete(p); }

// ---- C entries, wrapped at link time for the project's own objects (see the .cmake beside this) ------

extern "C" {
void* __real_malloc(std::size_t);
void* __real_calloc(std::size_t, std::size_t);
void* __real_realloc(void*, std::size_t);
void __real_free(void*);
int __real_pthread_mutex_lock(pthread_mutex_t*);
int __real_pthread_mutex_trylock(pthread_mutex_t*);
std::FILE* __real_fopen(const char*, const char*);
std::size_t __real_fwrite(const void*, std::size_t, std::size_t, std::FILE*);
ssize_t __real_write(int, const void*, std::size_t);

void* __wrap_malloc(std::size_t size) {
  realtime::noteAllocation();
  return __real_malloc(size);
}
void* __wrap_calloc(std::size_t n, std::size_t size) {
  realtime::noteAllocation();
  return __real_calloc(n, size);
}
void* __wrap_realloc(void* p, std::size_t size) {
  realtime::noteAllocation();
  return __real_realloc(p, size);
}
void __wrap_free(void* p) {
  realtime::noteFree(p);
  __real_free(p);
}
int __wrap_pthread_mutex_lock(pthread_mutex_t* m) {
  if (realtime::insideRender) realtime::counts.locks.fetch_add(1, std::memory_order_relaxed);
  return __real_pthread_mutex_lock(m);
}
int __wrap_pthread_mutex_trylock(pthread_mutex_t* m) {
  if (realtime::insideRender) realtime::counts.locks.fetch_add(1, std::memory_order_relaxed);
  return __real_pthread_mutex_trylock(m);
}
std::FILE* __wrap_fopen(const char* path, const char* mode) {
  if (realtime::insideRender) realtime::counts.io.fetch_add(1, std::memory_order_relaxed);
  return __real_fopen(path, mode);
}
std::size_t __wrap_fwrite(const void* data, std::size_t size, std::size_t n, std::FILE* file) {
  if (realtime::insideRender) realtime::counts.io.fetch_add(1, std::memory_order_relaxed);
  return __real_fwrite(data, size, n, file);
}
ssize_t __wrap_write(int fd, const void* data, std::size_t n) {
  if (realtime::insideRender) realtime::counts.io.fetch_add(1, std::memory_order_relaxed);
  return __real_write(fd, data, n);
}
}

namespace realtime {

// The real equaliser behind the adapter, initialised as a host does, with the render context a host
// builds. Buffers hold the largest block the drivers render.
struct Instance {
  static constexpr int kMaxFrames = 2048;

  explicit Instance(AAX_EStemFormat format = AAX_StemFormat_Stereo, float rate = 48000.0f)
      : controller(rate, format, format),
        parameters(aaxhost::UnknownPtr<AAXWrap_Parameters>::adopt(new AAXWrap_Parameters())) {
    controller.setEffectParameters(parameters.get());
    controller.setAutomationDelegate(&automation);
    initResult = parameters->Initialize(&controller);
    channels = AAX_StemFormatChannelCount(format);
    for (int ch = 0; ch < channels; ++ch) {
      in.emplace_back(kMaxFrames, 0.0f);
      out.emplace_back(kMaxFrames, 0.0f);
      inPointers.push_back(in.back().data());
      outPointers.push_back(out.back().data());
    }
    parameters->ResetFieldData(kFieldInstance, &instance, sizeof instance);
    rate_ = rate;
    context.inputs = inPointers.data();
    context.outputs = outPointers.data();
    context.bufferLength = &frames;
    context.sampleRate = &rate_;
    context.clock = &clock;
    context.midi = &midi;
    context.transport = &transportNode;
    context.instance = &instance;
  }

  Plug& plug() const { return static_cast<Plug&>(parameters->effect()); }

  // One render call as the host's audio thread makes it; counted as the audio thread.
  void render(std::int32_t blockFrames) {
    frames = blockFrames;
    void* const contexts[1] = {&context};
    insideRender = true;
    AAXWrap_Parameters::algorithmProcess(contexts, contexts + 1);
    insideRender = false;
    clock += static_cast<AAX_CTimestamp>(blockFrames);
  }

  // A host's automation of one effect parameter, in units of the parameter.
  void automate(std::int32_t index, float units) {
    const float normalised = plug().PlugBase::valueToNormalised(index, units);
    parameters->UpdateParameterNormalizedValue(parameters->parameterID(index).c_str(), normalised,
                                               AAX_EUpdateSource::Parameter);
  }

  aaxhost::HostController controller;
  aaxhost::AutomationRecorder automation;
  aaxhost::UnknownPtr<AAXWrap_Parameters> parameters;
  AAX_Result initResult = -1;
  int channels = 0;
  std::vector<std::vector<float>> in, out;
  std::vector<float*> inPointers, outPointers;
  AAXWrap_Parameters* instance = nullptr;
  std::int32_t frames = 0;
  AAX_CSampleRate rate_ = 0;
  AAX_CTimestamp clock = 0;
  aaxhost::MidiInputNode midi;
  aaxhost::HostTransport transport;
  aaxhost::TransportNode transportNode{&transport};
  AAXWrap_Context context{};
};

}  // namespace realtime
