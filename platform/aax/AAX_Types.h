#pragma once
// The small vocabulary both sides of the effect interface share: results, four-character codes, stem
// formats, property identifiers and the plain records that cross between host and plug-in.
#include <cstdint>
#include <string>

using AAX_Result = int32_t;

// Results of every operation across the interface; 0 is success.
constexpr AAX_Result AAX_SUCCESS = 0;
constexpr AAX_Result AAX_ERROR_UNKNOWN_PARAMETER_ID = -20001;
constexpr AAX_Result AAX_ERROR_MISSING_OBJECT = -20004;  // a missing object, or the request is not supported
constexpr AAX_Result AAX_ERROR_BAD_CHUNK_INDEX = -20006;
constexpr AAX_Result AAX_ERROR_UNKNOWN_CHUNK_ID = -20007;
constexpr AAX_Result AAX_ERROR_UNSUPPORTED = -20009;
constexpr AAX_Result AAX_ERROR_NULL_ARGUMENT = -20011;

// A four-character code; 'ABCD' holds A in the most significant byte.
using AAX_CTypeID = uint32_t;
constexpr AAX_CTypeID AAX_FourCC(const char (&code)[5]) {
  return (static_cast<uint32_t>(static_cast<unsigned char>(code[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(code[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(code[3]));
}
// The chunk in which the parameter base keeps every parameter's normalised value.
constexpr AAX_CTypeID AAX_SettingsChunkID = AAX_FourCC("elck");

// Parameter identifiers are NUL-terminated texts; the empty text is a valid identifier.
using AAX_CParamID = const char*;
// Index of a field in a component's render context: the n-th pointer-sized slot.
using AAX_CFieldIndex = int32_t;
using AAX_CTimestamp = int64_t;
using AAX_CSampleRate = float;

// Stem formats: the low 12 bits are the channel count.
enum AAX_EStemFormat : uint32_t {
  AAX_StemFormat_None = 0,
  AAX_StemFormat_Mono = 0x00000001,
  AAX_StemFormat_Stereo = 0x00010002,
  AAX_StemFormat_LCR = 0x00020003,
  AAX_StemFormat_LCRS = 0x00030004,
  AAX_StemFormat_5_0 = 0x00050005,
  AAX_StemFormat_5_1 = 0x00060006,
  AAX_StemFormat_7_0 = 0x000B0007,
  AAX_StemFormat_7_1 = 0x000C0008,
};
constexpr int AAX_StemFormatChannelCount(uint32_t format) { return static_cast<int>(format & 0xFFF); }

// The properties descriptors and components are described with.
enum class AAX_EProperty : int32_t {
  ManufacturerID = 11,
  ProductID = 12,
  NativePlugInID = 13,
  AudioSuitePlugInID = 14,
  InputStemFormat = 51,
  OutputStemFormat = 52,
  Property60 = 60,  // set to 1 on every component; the host keeps it as given
  MeterType = 200,
  MeterOrientation = 201,
};

// The procedures an effect registers, by procedure ID.
using AAX_CProcPtrID = int32_t;
constexpr AAX_CProcPtrID AAX_ProcPtrID_EffectParameters = 0;
constexpr AAX_CProcPtrID AAX_ProcPtrID_EffectGUI = 1;

constexpr uint32_t AAX_EffectCategory_EQ = 1;
constexpr int32_t AAX_ResourceType_PageTable = 1;

enum class AAX_EParameterType : int32_t { Discrete = 0, Continuous = 1 };

// Why a parameter value reaches the effect.
enum class AAX_EUpdateSource : int32_t { Unspecified = 0, Parameter = 1, Chunk = 2 };

enum class AAX_EMIDINodeType : int32_t { LocalInput = 0, Transport = 1 };

enum class AAX_EViewContainerType : int32_t { Null = 0, NativeWindow = 3 };

// Modifier keys as a view container reports them.
enum AAX_EModifiers : uint32_t {
  AAX_Modifier_None = 0,
  AAX_Modifier_Shift = 0x01,
  AAX_Modifier_Control = 0x02,
  AAX_Modifier_Alt = 0x04,
  AAX_Modifier_Command = 0x08,
  AAX_Modifier_SecondaryButton = 0x10,
};

enum class AAX_EHighlightColor : int32_t { Red = 0, Blue = 1, Green = 2, Yellow = 3 };

struct AAX_Size {
  float height = 0;
  float width = 0;
};

struct AAX_Rect {
  float top = 0;
  float left = 0;
  float width = 0;
  float height = 0;
};

// A text handed across the interface (names, identifiers, display texts).
class AAX_CString {
 public:
  AAX_CString() = default;
  explicit AAX_CString(const char* text) { Set(text); }
  void Set(const char* text) { text_ = text ? text : ""; }
  void Set(const std::string& text) { text_ = text; }
  const char* Get() const { return text_.c_str(); }
  const std::string& str() const { return text_; }
  uint32_t Length() const { return static_cast<uint32_t>(text_.size()); }
  void Clear() { text_.clear(); }
  bool operator==(const AAX_CString& other) const = default;

 private:
  std::string text_;
};
