#pragma once
// Reference counting for the objects that cross between host and plug-in, and the plug-in library's count
// of live objects, which decides whether the host may unload the library.
#include <atomic>
#include <cstdint>

class IACFUnknown {
 public:
  virtual uint32_t AddRef() = 0;
  // Drops one reference; the object deletes itself when the last one goes.
  virtual uint32_t Release() = 0;

 protected:
  virtual ~IACFUnknown() = default;
};

// The counting half of an object: a new object holds one reference (its creator's), and every object alive
// counts towards the library's live-object count until it is deleted.
class CACFUnknown {
 public:
  CACFUnknown();
  virtual ~CACFUnknown();
  CACFUnknown(const CACFUnknown&) = delete;
  CACFUnknown& operator=(const CACFUnknown&) = delete;

  uint32_t InternalAddRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Deletes this when the count reaches zero; the caller must not touch the object after a 0 result.
  uint32_t InternalRelease();

  static int32_t LiveObjectCount();

 private:
  std::atomic<uint32_t> references_{1};
};

// Puts the counting half behind an interface: class X : public AAX_CUnknownImpl<AAX_IEffectGUI>.
template <typename Interface>
class AAX_CUnknownImpl : public Interface, public CACFUnknown {
 public:
  uint32_t AddRef() override { return InternalAddRef(); }
  uint32_t Release() override { return InternalRelease(); }
};
