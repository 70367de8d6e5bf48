/*
 * Supplies every type the plug-in exchanges with a host: integer aliases, result codes, the FUID
 * id type, abstract interfaces whose declaration order fixes their vtable slots, and plain structs
 * that the host reads at fixed offsets. FUnknown heads every interface, so its three methods
 * always hold slots 0 to 2, and each derived interface numbers on from its base. FUID keeps an id
 * as the 16 bytes a host passes by pointer, and FUID::matches compares against them. The other
 * headers build on these types: CPluginFactory fills PFactoryInfo and PClassInfo2, and
 * SingleComponentEffect implements IComponent, IAudioProcessor, IEditController and IUnitInfo. The
 * abi_check namespace and the static_asserts exist only at build time.
 */
#pragma once

// Our own declarations of the VST3 binary interface for Linux x86-64.
//
// Only the binary shape matters across the boundary: vtable slot order, the
// 16-byte interface ids, struct sizes and field offsets, and the three C
// exports. Names and namespaces never cross it. Every interface is a class of
// pure virtual methods with single inheritance and no data; none declares a
// destructor, because a virtual destructor adds two vtable slots (complete and
// deleting, Itanium C++ ABI) and shifts every later method.
//
// The static_asserts at the end pin every struct layout and every interface id
// to the published byte values, so a wrong field type or id fails the build.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Steinberg {

using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

using TBool = uint8;
using tresult = int32;
using char8 = char;
using char16 = char16_t;  // UTF-16 code unit; wchar_t is 4 bytes on Linux and breaks every String128
using TChar = char16;
using CString = const char8*;
using FIDString = const char8*;
using TUID = char[16];

// Result codes, non-COM values (Linux). Windows uses HRESULT values instead.
inline constexpr tresult kNoInterface = -1;
// kResultTrue equals kResultOk, so a query that answers true returns 0 and one that answers false
// returns kResultFalse, which is 1; treating a nonzero result as success reads these backwards.
inline constexpr tresult kResultOk = 0;
inline constexpr tresult kResultTrue = kResultOk;
inline constexpr tresult kResultFalse = 1;
inline constexpr tresult kInvalidArgument = 2;
inline constexpr tresult kNotImplemented = 3;
inline constexpr tresult kInternalError = 4;
inline constexpr tresult kNotInitialized = 5;
inline constexpr tresult kOutOfMemory = 6;

// A 16-byte id given as four 32-bit words. On Linux (non-COM) each word is
// stored most significant byte first, so the bytes read like the 32 hex digits.
class FUID {
public:
    constexpr FUID() = default;
    // Each word goes through storeWord high byte first, so FUnknown's third word 0xC0000000 fills
    // bytes 8 to 11 with C0 00 00 00. Being constexpr, the static iid members are built at compile
    // time and can be checked by static_assert.
    constexpr FUID(uint32 l1, uint32 l2, uint32 l3, uint32 l4) {
        storeWord(0, l1);
        storeWord(4, l2);
        storeWord(8, l3);
        storeWord(12, l4);
    }

    // Each getter rebuilds a word from four bytes, the inverse of the constructor: getLong3 of
    // FUnknown::iid gives 0xC0000000 again.
    constexpr uint32 getLong1() const { return loadWord(0); }
    constexpr uint32 getLong2() const { return loadWord(4); }
    constexpr uint32 getLong3() const { return loadWord(8); }
    constexpr uint32 getLong4() const { return loadWord(12); }

    // index must lie in 0..15, because std::array's operator[] does not check it;
    // abi_check::idBytesAre calls this with every index in that range.
    constexpr uint8 byte(int index) const { return bytes[static_cast<std::size_t>(index)]; }

    // out must have room for 16 bytes; no terminator is written, because a TUID holds raw bytes
    // and is not a string.
    void toTUID(TUID out) const { std::memcpy(out, bytes.data(), bytes.size()); }
    // raw: 16 bytes as a host passes them (may be unaligned, never null-checked here)
    bool matches(const char8* raw) const { return std::memcmp(raw, bytes.data(), bytes.size()) == 0; }

    // Reads exactly 16 bytes from raw, with the same precondition as matches; this is how an id
    // the host passes by pointer is kept as a value.
    static FUID fromTUID(const char8* raw) {
        FUID id;
        std::memcpy(id.bytes.data(), raw, id.bytes.size());
        return id;
    }

    // The defaulted equality compares the byte arrays, so two ids are equal exactly when all 16
    // bytes agree.
    friend constexpr bool operator==(const FUID&, const FUID&) = default;

private:
    // At i = 0 the word is shifted by 24, so the top byte comes first: 0x22888DDB is stored as 22
    // 88 8D DB.
    constexpr void storeWord(std::size_t at, uint32 word) {
        for (std::size_t i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8>(word >> (24 - 8 * i));
    }
    // The word built so far moves left 8 bits before each byte is or-ed in, so the byte at 'at'
    // ends up most significant.
    constexpr uint32 loadWord(std::size_t at) const {
        uint32 word = 0;
        for (std::size_t i = 0; i < 4; ++i)
            word = (word << 8) | bytes[at + i];
        return word;
    }

    // The only data member, so sizeof(FUID) is 16 and the array holds the id exactly as it crosses
    // the interface.
    std::array<uint8, 16> bytes{};
};

// Four-character code, first character in the most significant byte.
constexpr uint32 fourCharCode(const char (&code)[5]) {
    // Each char is cast to uint8 before it is widened, so a char with its high bit set (char is
    // signed on x86-64) cannot sign-extend over the upper bytes; "abcd" gives 0x61626364.
    return (static_cast<uint32>(static_cast<uint8>(code[0])) << 24) |
        (static_cast<uint32>(static_cast<uint8>(code[1])) << 16) |
        (static_cast<uint32>(static_cast<uint8>(code[2])) << 8) | static_cast<uint32>(static_cast<uint8>(code[3]));
}

// Every interface starts with these three slots, 0 to 2, in this order; a class derived from
// FUnknown numbers its own methods from 3.
class FUnknown {
public:
    virtual tresult queryInterface(const TUID queriedIid, void** obj) = 0;
    virtual uint32 addRef() = 0;
    virtual uint32 release() = 0;
    // A static constexpr member takes no room in an object, so the interface stays a single vtable
    // pointer, which abi_check::isPureInterface requires.
    static constexpr FUID iid{0x00000000, 0x00000000, 0xC0000000, 0x00000046};
};

// The byte stream that carries saved state. read and write report how many bytes moved through
// their last pointer argument; seek takes an IStreamSeekMode value as an int32 and reports the new
// position through result.
class IBStream : public FUnknown {
public:
    // The int32 base gives the enumerators the same width as seek's mode argument.
    enum IStreamSeekMode : int32 { kIBSeekSet = 0, kIBSeekCur = 1, kIBSeekEnd = 2 };
    virtual tresult read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
    virtual tresult write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
    virtual tresult seek(int64 pos, int32 mode, int64* result) = 0;
    virtual tresult tell(int64* pos) = 0;
    static constexpr FUID iid{0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B};
};

// initialize and terminate take slots 3 and 4. IComponent and IEditController both inherit them,
// so one object that implements both faces has one initialize for both, which
// SingleComponentEffect relies on.
class IPluginBase : public FUnknown {
public:
    virtual tresult initialize(FUnknown* context) = 0;
    virtual tresult terminate() = 0;
    static constexpr FUID iid{0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625};
};

// ---- factory -------------------------------------------------------------

struct PFactoryInfo {
    // Bit values for the flags field; the int32 base matches the width of the field they are
    // stored in.
    enum FactoryFlags : int32 {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,
        kLicenseCheck = 1 << 1,
        kComponentNonDiscardable = 1 << 3,
        kUnicode = 1 << 4,
    };
    // Array lengths in bytes, terminator included, for the string fields below; copyCString in
    // PluginFactory.h cuts longer text to one less than each length.
    static constexpr int32 kURLSize = 256;
    static constexpr int32 kEmailSize = 128;
    static constexpr int32 kNameSize = 64;

    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    // Lies at offset 448, just after 64 + 256 + 128 bytes of text; 448 is a multiple of 4, so no
    // padding comes before it.
    int32 flags;
};

struct PClassInfo {
    // The largest int32, used as the cardinality that puts no limit on instances.
    static constexpr int32 kManyInstances = 0x7FFFFFFF;
    static constexpr int32 kCategorySize = 32;
    static constexpr int32 kNameSize = 64;

    TUID cid;
    int32 cardinality;
    char8 category[kCategorySize];
    char8 name[kNameSize];
};

// Its first four fields repeat PClassInfo's at the same offsets (0, 16, 20 and 52, asserted
// below), so code that reads either struct finds cid, cardinality, category and name in the same
// places.
struct PClassInfo2 {
    static constexpr int32 kVendorSize = 64;
    static constexpr int32 kVersionSize = 64;
    static constexpr int32 kSubCategoriesSize = 128;

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char8 name[PClassInfo::kNameSize];
    // Starts at 116, where PClassInfo ends; every later field is a char array, so no padding
    // follows.
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize];
};

// getFactoryInfo through createInstance take slots 3 to 6; getClassInfo fills the smaller
// PClassInfo for a class index.
class IPluginFactory : public FUnknown {
public:
    virtual tresult getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 countClasses() = 0;
    virtual tresult getClassInfo(int32 index, PClassInfo* info) = 0;
    // cid and iid are 16 raw bytes each
    virtual tresult createInstance(FIDString cid, FIDString interfaceId, void** obj) = 0;
    static constexpr FUID iid{0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F};
};

// getClassInfo2 adds slot 7 after IPluginFactory's methods; CPluginFactory derives from this
// interface.
class IPluginFactory2 : public IPluginFactory {
public:
    virtual tresult getClassInfo2(int32 index, PClassInfo2* info) = 0;
    static constexpr FUID iid{0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB};
};

// Only the id: we neither implement nor call it (its method order is unconfirmed).
inline constexpr FUID IPluginFactory3_iid{0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931};

// ---- editor view -----------------------------------------------------------

struct ViewRect {
    // Width and height are differences of edges, so a rect with right below left gives a negative
    // width; nothing here keeps the edges in order.
    int32 left = 0;
    int32 top = 0;
    int32 right = 0;
    int32 bottom = 0;
    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};

// Passed as the type argument of isPlatformTypeSupported and attached. A host's copy of the string
// lives at another address, so it must be compared by content (strcmp), not with ==.
inline constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID";

// Declared ahead because IPlugView::setFrame names it before its definition below; a pointer
// parameter needs no complete type.
class IPlugFrame;

// Twelve methods after FUnknown fill slots 3 to 14 in this order; inserting or moving one shifts
// every later slot.
class IPlugView : public FUnknown {
public:
    virtual tresult isPlatformTypeSupported(FIDString type) = 0;
    virtual tresult attached(void* parent, FIDString type) = 0;
    virtual tresult removed() = 0;
    virtual tresult onWheel(float distance) = 0;
    virtual tresult onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult getSize(ViewRect* size) = 0;
    virtual tresult onSize(ViewRect* newSize) = 0;
    virtual tresult onFocus(TBool state) = 0;
    virtual tresult setFrame(IPlugFrame* frame) = 0;
    virtual tresult canResize() = 0;
    virtual tresult checkSizeConstraint(ViewRect* rect) = 0;
    static constexpr FUID iid{0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29};
};

class IPlugFrame : public FUnknown {
public:
    // A view asks its frame for a new size through this call, passing itself and the rect it
    // wants.
    virtual tresult resizeView(IPlugView* view, ViewRect* newSize) = 0;
    static constexpr FUID iid{0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3};
};

class IPlugViewContentScaleSupport : public FUnknown {
public:
    using ScaleFactor = float;
    // ScaleFactor is a float, 4 bytes as asserted below; a double would pass the argument in a
    // different representation.
    virtual tresult setContentScaleFactor(ScaleFactor factor) = 0;
    static constexpr FUID iid{0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F};
};

namespace Linux {

using FileDescriptor = int;
using TimerInterval = uint64;  // milliseconds

class IEventHandler : public FUnknown {
public:
    // The run loop calls this with a descriptor registered through IRunLoop::registerEventHandler.
    virtual void onFDIsSet(FileDescriptor fd) = 0;
    static constexpr FUID iid{0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983};
};

class ITimerHandler : public FUnknown {
public:
    virtual void onTimer() = 0;
    static constexpr FUID iid{0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9};
};

class IRunLoop : public FUnknown {
public:
    // The unregister calls take only the handler pointer, so the object passed to register must be
    // the one passed back.
    virtual tresult registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult unregisterEventHandler(IEventHandler* handler) = 0;
    // milliseconds is a TimerInterval, a uint64, which is asserted below to be 8 bytes.
    virtual tresult registerTimer(ITimerHandler* handler, TimerInterval milliseconds) = 0;
    virtual tresult unregisterTimer(ITimerHandler* handler) = 0;
    static constexpr FUID iid{0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389};
};

}  // namespace Linux

namespace Vst {

using ParamID = uint32;
using ParamValue = double;
using SampleRate = double;
using TSamples = int64;
using UnitID = int32;
using ProgramListID = int32;
using MediaType = int32;
using BusDirection = int32;
using BusType = int32;
using IoMode = int32;
using SpeakerArrangement = uint64;
using Speaker = uint64;
using String128 = TChar[128];

// Each enum has an explicit int32 base, so an enumerator passed where the interface takes
// MediaType, BusDirection, IoMode and the like has the same width.
enum MediaTypes : MediaType { kAudio = 0, kEvent = 1 };
enum BusDirections : BusDirection { kInput = 0, kOutput = 1 };
enum BusTypes : BusType { kMain = 0, kAux = 1 };
enum IoModes : IoMode { kSimple = 0, kAdvanced = 1, kOfflineProcessing = 2 };
enum SymbolicSampleSizes : int32 { kSample32 = 0, kSample64 = 1 };
enum ProcessModes : int32 { kRealtime = 0, kPrefetch = 1, kOffline = 2 };

// kRootUnitId names the top unit; kNoParentUnitId and kNoProgramListId fill the UnitInfo fields of
// a unit that has no parent or no program list.
inline constexpr UnitID kRootUnitId = 0;
inline constexpr UnitID kNoParentUnitId = -1;
inline constexpr ProgramListID kNoProgramListId = -1;

namespace SpeakerArr {
// One bit per speaker; kSpeakerM is 1 << 19, which is 0x80000, checked below against kMono.
inline constexpr Speaker kSpeakerL = 1 << 0;
inline constexpr Speaker kSpeakerR = 1 << 1;
inline constexpr Speaker kSpeakerM = 1 << 19;
inline constexpr SpeakerArrangement kEmpty = 0;
inline constexpr SpeakerArrangement kMono = kSpeakerM;
inline constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;

// Hosts differ in how they spell mono (Ardour: kSpeakerL, others: kSpeakerM),
// so an arrangement is judged by how many speakers it holds.
constexpr int32 getChannelCount(SpeakerArrangement arr) {
    int32 count = 0;
    // arr &= arr - 1 clears the lowest set bit, so the loop runs once per speaker: kStereo, 3,
    // becomes 2 and then 0, giving a count of 2; kSpeakerL alone and kSpeakerM alone both count 1.
    for (; arr != 0; arr &= arr - 1)
        ++count;
    return count;
}
}  // namespace SpeakerArr

// These bits are or-ed together into the int32 argument of IComponentHandler::restartComponent.
enum RestartFlags : int32 {
    kReloadComponent = 1 << 0,
    kIoChanged = 1 << 1,
    kParamValuesChanged = 1 << 2,
    kLatencyChanged = 1 << 3,
    kParamTitlesChanged = 1 << 4,
};

// Filled by IComponent::getBusInfo. The name is UTF-16 and can be written with copyUtf8ToUtf16
// from Utf16.h; every field is 4-byte aligned, so no padding appears and the size is 276.
struct BusInfo {
    enum BusFlags : uint32 { kDefaultActive = 1 << 0 };
    MediaType mediaType;
    BusDirection direction;
    int32 channelCount;
    String128 name;
    BusType busType;
    uint32 flags;
};

// Three int32 fields, 12 bytes; getRoutingInfo takes one struct for input and one for output, both
// by reference.
struct RoutingInfo {
    MediaType mediaType;
    int32 busIndex;
    int32 channel;
};

// sampleRate is an 8-aligned double, so it starts at 16, leaving 4 bytes of padding after
// maxSamplesPerBlock at 8.
struct ProcessSetup {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

// numChannels at 0 is followed by 4 bytes of padding, so the 8-byte silenceFlags lands at 8.
struct AudioBusBuffers {
    int32 numChannels;
    uint64 silenceFlags;  // bit i set: channel i is silent
    // In this anonymous union both pointer arrays share offset 16; ProcessData's
    // symbolicSampleSize, kSample32 or kSample64, tells which of the two holds the channel data.
    union {
        float** channelBuffers32;
        double** channelBuffers64;
    };
};

// Declared only: ProcessData holds pointers to these, and a pointer needs no complete type.
// IParameterChanges is defined further down.
class IParameterChanges;
class IEventList;       // never called: we declare no event buses
struct ProcessContext;  // layout not needed: we never read it

// Five int32 fields fill 20 bytes; the first pointer, inputs, starts at 24 for 8-byte alignment,
// and seven pointers bring the size to 80.
struct ProcessData {
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;
    int32 numOutputs;
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

struct ParameterInfo {
    // Bit values for flags; kIsProgramChange and kIsBypass sit at bits 15 and 16, and their values
    // are asserted below.
    enum ParameterFlags : int32 {
        kNoFlags = 0,
        kCanAutomate = 1 << 0,
        kIsReadOnly = 1 << 1,
        kIsWrapAround = 1 << 2,
        kIsList = 1 << 3,
        kIsHidden = 1 << 4,
        kIsProgramChange = 1 << 15,
        kIsBypass = 1 << 16,
    };
    ParamID id;
    String128 title;
    String128 shortTitle;
    String128 units;
    int32 stepCount;  // 0 continuous; n gives n + 1 discrete states
    // A double, so it sits at 776, 8-aligned, right after stepCount at 772; like every normalized
    // value it lies in 0..1.
    ParamValue defaultNormalizedValue;
    UnitID unitId;
    int32 flags;
};

// An id, a parent, a 256-byte UTF-16 name and a program list id: 268 bytes with no padding.
struct UnitInfo {
    UnitID id;
    UnitID parentUnitId;
    String128 name;
    ProgramListID programListId;
};

// programCount follows the 256-byte name at offset 260, for 264 bytes in all.
struct ProgramListInfo {
    ProgramListID id;
    String128 name;
    int32 programCount;
};

// References such as getPoint's int32& and ParamValue& are passed as pointers under the Itanium
// C++ ABI, so the callee writes through them as it would through out-pointers.
class IParamValueQueue : public FUnknown {
public:
    virtual ParamID getParameterId() = 0;
    virtual int32 getPointCount() = 0;
    virtual tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) = 0;
    virtual tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) = 0;
    static constexpr FUID iid{0x01263A18, 0xED074F6F, 0x98C9D356, 0x4686F9BA};
};

// getParameterData returns the queue at an index from 0 to getParameterCount() - 1.
class IParameterChanges : public FUnknown {
public:
    virtual int32 getParameterCount() = 0;
    virtual IParamValueQueue* getParameterData(int32 index) = 0;
    virtual IParamValueQueue* addParameterData(const ParamID& id, int32& index) = 0;
    static constexpr FUID iid{0xA4779663, 0x0BB64A56, 0xB44384A8, 0x466FEB9D};
};

// getName's String128 parameter decays to a TChar pointer, so the host writes up to 128 UTF-16
// units into the caller's array, which utf16ToUtf8 can read back.
class IHostApplication : public FUnknown {
public:
    virtual tresult getName(String128 name) = 0;
    virtual tresult createInstance(TUID cid, TUID interfaceId, void** obj) = 0;
    static constexpr FUID iid{0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5};
};

// beginEdit, performEdit and endEdit take slots 3 to 5; restartComponent takes slot 6 and receives
// RestartFlags bits.
class IComponentHandler : public FUnknown {
public:
    virtual tresult beginEdit(ParamID id) = 0;
    virtual tresult performEdit(ParamID id, ParamValue valueNormalized) = 0;
    virtual tresult endEdit(ParamID id) = 0;
    virtual tresult restartComponent(int32 flags) = 0;
    static constexpr FUID iid{0x93A0BEA3, 0x0BD045DB, 0x8E890B0C, 0xC1E46AC6};
};

// A single method in slot 3, called with an int32 tag.
class IContextMenuTarget : public FUnknown {
public:
    virtual tresult executeMenuItem(int32 tag) = 0;
    static constexpr FUID iid{0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D};
};

// A menu the host makes (and may fill with its own items for a parameter).
// popup may run a modal loop; x and y are relative to the plug-in's view.
class IContextMenu : public FUnknown {
public:
    // A 256-byte name, then tag at 256 and flags at 260: 264 bytes.
    struct Item {
        enum Flags : int32 { kIsSeparator = 1 << 0, kIsDisabled = 1 << 1, kIsChecked = 1 << 2 };
        String128 name;
        int32 tag;
        int32 flags;
    };
    virtual int32 getItemCount() = 0;
    virtual tresult getItem(int32 index, Item& item, IContextMenuTarget** target) = 0;
    // addItem and removeItem take the item by const reference, which is passed as a pointer.
    virtual tresult addItem(const Item& item, IContextMenuTarget* target) = 0;
    virtual tresult removeItem(const Item& item, IContextMenuTarget* target) = 0;
    virtual tresult popup(int32 x, int32 y) = 0;
    static constexpr FUID iid{0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D};
};

// Optional, reached by queryInterface on the component handler. The menu
// comes with one reference, the caller's. [UI thread]
class IComponentHandler3 : public FUnknown {
public:
    // paramID is passed by pointer, so it can be null when no parameter applies.
    virtual IContextMenu* createContextMenu(IPlugView* plugView, const ParamID* paramID) = 0;
    static constexpr FUID iid{0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB};
};

// Slots continue after IPluginBase, from getControllerClassId at 5 to getState at 13. So setState
// and getState sit at 12 and 13 here but at 6 and 7 in IEditController, and ComponentStateAdapter
// and ControllerStateAdapter give each pair its own implementation.
class IComponent : public IPluginBase {
public:
    virtual tresult getControllerClassId(TUID classId) = 0;
    virtual tresult setIoMode(IoMode mode) = 0;
    virtual int32 getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& bus) = 0;
    virtual tresult getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
    virtual tresult setActive(TBool state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    static constexpr FUID iid{0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802};
};

// Derives from FUnknown, not IPluginBase, so setBusArrangements is slot 3, process is slot 9 and
// getTailSamples is slot 10.
class IAudioProcessor : public FUnknown {
public:
    virtual tresult setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                       int32 numOuts) = 0;
    // arr is an out reference that receives the arrangement of bus index in direction dir.
    virtual tresult getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arr) = 0;
    virtual tresult canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 getLatencySamples() = 0;
    virtual tresult setupProcessing(ProcessSetup& setup) = 0;
    virtual tresult setProcessing(TBool state) = 0;
    virtual tresult process(ProcessData& data) = 0;
    virtual uint32 getTailSamples() = 0;
    static constexpr FUID iid{0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D};
};

// Slots run from setComponentState at 5 to createView at 17; setComponentState receives a stream
// that holds component state, the same kind IComponent::getState writes.
class IEditController : public IPluginBase {
public:
    virtual tresult setComponentState(IBStream* state) = 0;
    virtual tresult setState(IBStream* state) = 0;
    virtual tresult getState(IBStream* state) = 0;
    virtual int32 getParameterCount() = 0;
    virtual tresult getParameterInfo(int32 paramIndex, ParameterInfo& info) = 0;
    virtual tresult getParamStringByValue(ParamID id, ParamValue valueNormalized, String128 string) = 0;
    virtual tresult getParamValueByString(ParamID id, TChar* string, ParamValue& valueNormalized) = 0;
    // These return ParamValue, a double, by value, in a floating-point register; the declared type
    // must stay double for the caller to read the right width.
    virtual ParamValue normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
    virtual ParamValue plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
    virtual ParamValue getParamNormalized(ParamID id) = 0;
    virtual tresult setParamNormalized(ParamID id, ParamValue value) = 0;
    virtual tresult setComponentHandler(IComponentHandler* handler) = 0;
    virtual IPlugView* createView(FIDString name) = 0;
    static constexpr FUID iid{0xDCD7BBE3, 0x7742448D, 0xA874AACC, 0x979C759E};
};

// Twelve methods fill slots 3 to 14, covering units, program lists and program names.
class IUnitInfo : public FUnknown {
public:
    virtual int32 getUnitCount() = 0;
    virtual tresult getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 getProgramListCount() = 0;
    virtual tresult getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    virtual tresult getProgramName(ProgramListID listId, int32 programIndex, String128 name) = 0;
    virtual tresult getProgramInfo(ProgramListID listId, int32 programIndex, CString attributeId,
                                   String128 attributeValue) = 0;
    virtual tresult hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch, String128 name) = 0;
    virtual UnitID getSelectedUnit() = 0;
    virtual tresult selectUnit(UnitID unitId) = 0;
    virtual tresult getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel, UnitID& unitId) = 0;
    virtual tresult setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) = 0;
    static constexpr FUID iid{0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1};
};

// Optional interfaces hosts ask for; we answer kNoInterface, so only the ids.
inline constexpr FUID IConnectionPoint_iid{0x70A4156F, 0x6E6E4026, 0x989148BF, 0xAA60D8D1};
inline constexpr FUID IEditController2_iid{0x7F4EFE59, 0xF3204967, 0xAC27A3AE, 0xAFB63038};

}  // namespace Vst

// ---- compile-time checks -------------------------------------------------

namespace abi_check {

// N is deduced, so a table of any other length fails the static_assert instead of being read past
// its end or cut short; the comparison runs at compile time through FUID::byte.
template <std::size_t N>
constexpr bool idBytesAre(const FUID& id, const uint8 (&expected)[N]) {
    static_assert(N == 16);
    for (int i = 0; i < 16; ++i)
        if (id.byte(i) != expected[i])
            return false;
    return true;
}

// True only for a polymorphic, abstract class that derives from FUnknown, has no virtual
// destructor and is one pointer in size, that is, a vtable pointer and no data.
template <class Interface>
constexpr bool isPureInterface =
    std::is_polymorphic_v<Interface>&& std::is_abstract_v<Interface> && !std::has_virtual_destructor_v<Interface> &&
    sizeof(Interface) == sizeof(void*) && std::is_base_of_v<FUnknown, Interface>;

}  // namespace abi_check

// Widths of values that cross as arguments or fields: a TUID is 16 bytes and a String128 is 256
// bytes, 128 units of 2 bytes each.
static_assert(sizeof(TBool) == 1 && sizeof(tresult) == 4 && sizeof(char16) == 2 && sizeof(TUID) == 16);
static_assert(sizeof(Vst::String128) == 256 && sizeof(Vst::ParamID) == 4 && sizeof(Vst::ParamValue) == 8);
static_assert(sizeof(Vst::TSamples) == 8 && sizeof(Vst::SpeakerArrangement) == 8 && sizeof(Vst::IoMode) == 4);
static_assert(sizeof(Linux::FileDescriptor) == 4 && sizeof(Linux::TimerInterval) == 8);
static_assert(sizeof(IPlugViewContentScaleSupport::ScaleFactor) == 4);
static_assert(sizeof(bool) == 1, "ModuleEntry and ModuleExit return a one-byte bool");

// 64 + 256 + 128 text bytes put flags at 448, and 448 + 4 = 452.
static_assert(sizeof(PFactoryInfo) == 452);
static_assert(offsetof(PFactoryInfo, vendor) == 0 && offsetof(PFactoryInfo, url) == 64);
static_assert(offsetof(PFactoryInfo, email) == 320 && offsetof(PFactoryInfo, flags) == 448);

// 16 + 4 + 32 + 64 = 116, with every field packed and no padding.
static_assert(sizeof(PClassInfo) == 116);
static_assert(offsetof(PClassInfo, cid) == 0 && offsetof(PClassInfo, cardinality) == 16);
static_assert(offsetof(PClassInfo, category) == 20 && offsetof(PClassInfo, name) == 52);

// From classFlags at 116: 120 + 128 = 248 for vendor, + 64 = 312 for version, + 64 = 376 for
// sdkVersion, + 64 = 440.
static_assert(sizeof(PClassInfo2) == 440);
static_assert(offsetof(PClassInfo2, cid) == 0 && offsetof(PClassInfo2, cardinality) == 16);
static_assert(offsetof(PClassInfo2, category) == 20 && offsetof(PClassInfo2, name) == 52);
static_assert(offsetof(PClassInfo2, classFlags) == 116 && offsetof(PClassInfo2, subCategories) == 120);
static_assert(offsetof(PClassInfo2, vendor) == 248 && offsetof(PClassInfo2, version) == 312);
static_assert(offsetof(PClassInfo2, sdkVersion) == 376);

// 12 + 256 = 268 for busType, then flags at 272, for a size of 276.
static_assert(sizeof(Vst::BusInfo) == 276);
static_assert(offsetof(Vst::BusInfo, mediaType) == 0 && offsetof(Vst::BusInfo, direction) == 4);
static_assert(offsetof(Vst::BusInfo, channelCount) == 8 && offsetof(Vst::BusInfo, name) == 12);
static_assert(offsetof(Vst::BusInfo, busType) == 268 && offsetof(Vst::BusInfo, flags) == 272);

// Three int32 fields, 4 bytes apart.
static_assert(sizeof(Vst::RoutingInfo) == 12);
static_assert(offsetof(Vst::RoutingInfo, mediaType) == 0 && offsetof(Vst::RoutingInfo, busIndex) == 4);
static_assert(offsetof(Vst::RoutingInfo, channel) == 8);

// Three int32 fields fill 12 bytes, padded to 16 for the double: 24 bytes.
static_assert(sizeof(Vst::ProcessSetup) == 24);
static_assert(offsetof(Vst::ProcessSetup, processMode) == 0 && offsetof(Vst::ProcessSetup, symbolicSampleSize) == 4);
static_assert(offsetof(Vst::ProcessSetup, maxSamplesPerBlock) == 8 && offsetof(Vst::ProcessSetup, sampleRate) == 16);

// 4 + 4 of padding + 8 + 8 = 24, and both union members share offset 16.
static_assert(sizeof(Vst::AudioBusBuffers) == 24);
static_assert(offsetof(Vst::AudioBusBuffers, numChannels) == 0 && offsetof(Vst::AudioBusBuffers, silenceFlags) == 8);
static_assert(offsetof(Vst::AudioBusBuffers, channelBuffers32) == 16 &&
              offsetof(Vst::AudioBusBuffers, channelBuffers64) == 16);

// 20 bytes of int32, 4 of padding, then seven 8-byte pointers: 24 + 56 = 80.
static_assert(sizeof(Vst::ProcessData) == 80);
static_assert(offsetof(Vst::ProcessData, processMode) == 0 && offsetof(Vst::ProcessData, symbolicSampleSize) == 4);
static_assert(offsetof(Vst::ProcessData, numSamples) == 8 && offsetof(Vst::ProcessData, numInputs) == 12);
static_assert(offsetof(Vst::ProcessData, numOutputs) == 16 && offsetof(Vst::ProcessData, inputs) == 24);
static_assert(offsetof(Vst::ProcessData, outputs) == 32 && offsetof(Vst::ProcessData, inputParameterChanges) == 40);
static_assert(offsetof(Vst::ProcessData, outputParameterChanges) == 48 &&
              offsetof(Vst::ProcessData, inputEvents) == 56);
static_assert(offsetof(Vst::ProcessData, outputEvents) == 64 && offsetof(Vst::ProcessData, processContext) == 72);

// 4 + 3 × 256 = 772 for stepCount, 776 for the double, 784 for unitId, 788 for flags, and 792 in
// total.
static_assert(sizeof(Vst::ParameterInfo) == 792);
static_assert(offsetof(Vst::ParameterInfo, id) == 0 && offsetof(Vst::ParameterInfo, title) == 4);
static_assert(offsetof(Vst::ParameterInfo, shortTitle) == 260 && offsetof(Vst::ParameterInfo, units) == 516);
static_assert(offsetof(Vst::ParameterInfo, stepCount) == 772 &&
              offsetof(Vst::ParameterInfo, defaultNormalizedValue) == 776);
static_assert(offsetof(Vst::ParameterInfo, unitId) == 784 && offsetof(Vst::ParameterInfo, flags) == 788);

// 4 + 4 + 256 = 264 for programListId, and 268 in total.
static_assert(sizeof(Vst::UnitInfo) == 268);
static_assert(offsetof(Vst::UnitInfo, id) == 0 && offsetof(Vst::UnitInfo, parentUnitId) == 4);
static_assert(offsetof(Vst::UnitInfo, name) == 8 && offsetof(Vst::UnitInfo, programListId) == 264);

// 4 + 256 = 260 for programCount, and 264 in total.
static_assert(sizeof(Vst::ProgramListInfo) == 264);
static_assert(offsetof(Vst::ProgramListInfo, id) == 0 && offsetof(Vst::ProgramListInfo, name) == 4);
static_assert(offsetof(Vst::ProgramListInfo, programCount) == 260);

// The 256-byte name comes first, so tag is at 256, flags at 260, and the size is 264.
static_assert(sizeof(Vst::IContextMenu::Item) == 264 && offsetof(Vst::IContextMenu::Item, tag) == 256);
static_assert(offsetof(Vst::IContextMenu::Item, flags) == 260);

// Four int32 edges, 4 bytes apart, 16 bytes in all.
static_assert(sizeof(ViewRect) == 16 && offsetof(ViewRect, left) == 0 && offsetof(ViewRect, top) == 4);
static_assert(offsetof(ViewRect, right) == 8 && offsetof(ViewRect, bottom) == 12);

// kStereo is bits 0 and 1, which is 3; kMono is bit 19, which is 0x80000.
static_assert(Vst::SpeakerArr::kStereo == 3 && Vst::SpeakerArr::kMono == 0x80000);
static_assert(Vst::ParameterInfo::kIsProgramChange == 0x8000 && Vst::ParameterInfo::kIsBypass == 0x10000);

// The interfaces listed in these asserts are each checked to be a bare vtable pointer with no
// destructor slots.
static_assert(abi_check::isPureInterface<FUnknown> && abi_check::isPureInterface<IBStream>);
static_assert(abi_check::isPureInterface<IPluginBase> && abi_check::isPureInterface<IPluginFactory2>);
static_assert(abi_check::isPureInterface<IPlugView> && abi_check::isPureInterface<IPlugFrame>);
static_assert(abi_check::isPureInterface<IPlugViewContentScaleSupport>);
static_assert(abi_check::isPureInterface<Linux::IRunLoop> && abi_check::isPureInterface<Linux::IEventHandler>);
static_assert(abi_check::isPureInterface<Linux::ITimerHandler>);
static_assert(abi_check::isPureInterface<Vst::IComponent> && abi_check::isPureInterface<Vst::IAudioProcessor>);
static_assert(abi_check::isPureInterface<Vst::IEditController> && abi_check::isPureInterface<Vst::IUnitInfo>);
static_assert(abi_check::isPureInterface<Vst::IParameterChanges> && abi_check::isPureInterface<Vst::IParamValueQueue>);
static_assert(abi_check::isPureInterface<Vst::IHostApplication> && abi_check::isPureInterface<Vst::IComponentHandler>);
static_assert(abi_check::isPureInterface<Vst::IComponentHandler3> && abi_check::isPureInterface<Vst::IContextMenu>);
static_assert(abi_check::isPureInterface<Vst::IContextMenuTarget>);

namespace abi_check {
// The ids as 16 bytes in Linux order, copied from the byte column of the
// reference table (not derived from the words above).
constexpr uint8 kFUnknown[] = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr uint8 kIPluginBase[] = {0x22, 0x88, 0x8D, 0xDB, 0x15, 0x6E, 0x45, 0xAE,
                                  0x83, 0x58, 0xB3, 0x48, 0x08, 0x19, 0x06, 0x25};
constexpr uint8 kIPluginFactory[] = {0x7A, 0x4D, 0x81, 0x1C, 0x52, 0x11, 0x4A, 0x1F,
                                     0xAE, 0xD9, 0xD2, 0xEE, 0x0B, 0x43, 0xBF, 0x9F};
constexpr uint8 kIPluginFactory2[] = {0x00, 0x07, 0xB6, 0x50, 0xF2, 0x4B, 0x4C, 0x0B,
                                      0xA4, 0x64, 0xED, 0xB9, 0xF0, 0x0B, 0x2A, 0xBB};
constexpr uint8 kIPluginFactory3[] = {0x45, 0x55, 0xA2, 0xAB, 0xC1, 0x23, 0x4E, 0x57,
                                      0x9B, 0x12, 0x29, 0x10, 0x36, 0x87, 0x89, 0x31};
constexpr uint8 kIComponent[] = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                                 0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
constexpr uint8 kIAudioProcessor[] = {0x42, 0x04, 0x3F, 0x99, 0xB7, 0xDA, 0x45, 0x3C,
                                      0xA5, 0x69, 0xE7, 0x9D, 0x9A, 0xAE, 0xC3, 0x3D};
constexpr uint8 kIEditController[] = {0xDC, 0xD7, 0xBB, 0xE3, 0x77, 0x42, 0x44, 0x8D,
                                      0xA8, 0x74, 0xAA, 0xCC, 0x97, 0x9C, 0x75, 0x9E};
constexpr uint8 kIUnitInfo[] = {0x3D, 0x4B, 0xD6, 0xB5, 0x91, 0x3A, 0x4F, 0xD2,
                                0xA8, 0x86, 0xE7, 0x68, 0xA5, 0xEB, 0x92, 0xC1};
constexpr uint8 kIBStream[] = {0xC3, 0xBF, 0x6E, 0xA2, 0x30, 0x99, 0x47, 0x52,
                               0x9B, 0x6B, 0xF9, 0x90, 0x1E, 0xE3, 0x3E, 0x9B};
constexpr uint8 kIParameterChanges[] = {0xA4, 0x77, 0x96, 0x63, 0x0B, 0xB6, 0x4A, 0x56,
                                        0xB4, 0x43, 0x84, 0xA8, 0x46, 0x6F, 0xEB, 0x9D};
constexpr uint8 kIParamValueQueue[] = {0x01, 0x26, 0x3A, 0x18, 0xED, 0x07, 0x4F, 0x6F,
                                       0x98, 0xC9, 0xD3, 0x56, 0x46, 0x86, 0xF9, 0xBA};
constexpr uint8 kIHostApplication[] = {0x58, 0xE5, 0x95, 0xCC, 0xDB, 0x2D, 0x49, 0x69,
                                       0x8B, 0x6A, 0xAF, 0x8C, 0x36, 0xA6, 0x64, 0xE5};
constexpr uint8 kIComponentHandler[] = {0x93, 0xA0, 0xBE, 0xA3, 0x0B, 0xD0, 0x45, 0xDB,
                                        0x8E, 0x89, 0x0B, 0x0C, 0xC1, 0xE4, 0x6A, 0xC6};
constexpr uint8 kIPlugView[] = {0x5B, 0xC3, 0x25, 0x07, 0xD0, 0x60, 0x49, 0xEA,
                                0xA6, 0x15, 0x1B, 0x52, 0x2B, 0x75, 0x5B, 0x29};
constexpr uint8 kIPlugFrame[] = {0x36, 0x7F, 0xAF, 0x01, 0xAF, 0xA9, 0x46, 0x93,
                                 0x8D, 0x4D, 0xA2, 0xA0, 0xED, 0x08, 0x82, 0xA3};
constexpr uint8 kIPlugViewContentScaleSupport[] = {0x65, 0xED, 0x96, 0x90, 0x8A, 0xC4, 0x45, 0x25,
                                                   0x8A, 0xAD, 0xEF, 0x7A, 0x72, 0xEA, 0x70, 0x3F};
constexpr uint8 kIRunLoop[] = {0x18, 0xC3, 0x53, 0x66, 0x97, 0x76, 0x4F, 0x1A,
                               0x9C, 0x5B, 0x83, 0x85, 0x7A, 0x87, 0x13, 0x89};
constexpr uint8 kIEventHandler[] = {0x56, 0x1E, 0x65, 0xC9, 0x13, 0xA0, 0x49, 0x6F,
                                    0x81, 0x3A, 0x2C, 0x35, 0x65, 0x4D, 0x79, 0x83};
constexpr uint8 kITimerHandler[] = {0x10, 0xBD, 0xD9, 0x4F, 0x41, 0x42, 0x47, 0x74,
                                    0x82, 0x1F, 0xAD, 0x8F, 0xEC, 0xA7, 0x2C, 0xA9};
constexpr uint8 kIConnectionPoint[] = {0x70, 0xA4, 0x15, 0x6F, 0x6E, 0x6E, 0x40, 0x26,
                                       0x98, 0x91, 0x48, 0xBF, 0xAA, 0x60, 0xD8, 0xD1};
constexpr uint8 kIComponentHandler3[] = {0x69, 0xF1, 0x16, 0x17, 0xD2, 0x6B, 0x40, 0x0D,
                                         0xA4, 0xB6, 0xB9, 0x64, 0x7B, 0x6E, 0xBB, 0xAB};
constexpr uint8 kIContextMenu[] = {0x2E, 0x93, 0xC8, 0x63, 0x0C, 0x9C, 0x45, 0x88,
                                   0x97, 0xDB, 0xEC, 0xF5, 0xAD, 0x17, 0x81, 0x7D};
constexpr uint8 kIContextMenuTarget[] = {0x3C, 0xDF, 0x2E, 0x75, 0x85, 0xD3, 0x41, 0x44,
                                         0xBF, 0x86, 0xD3, 0x6B, 0xD7, 0xC4, 0x89, 0x4D};
constexpr uint8 kIEditController2[] = {0x7F, 0x4E, 0xFE, 0x59, 0xF3, 0x20, 0x49, 0x67,
                                       0xAC, 0x27, 0xA3, 0xAE, 0xAF, 0xB6, 0x30, 0x38};
}  // namespace abi_check

// Each id built from its words is compared byte for byte with its table. If storeWord wrote the
// low byte first, the FUnknown check would already fail, because byte 8 would be 0x00 instead of
// 0xC0.
static_assert(abi_check::idBytesAre(FUnknown::iid, abi_check::kFUnknown));
static_assert(abi_check::idBytesAre(IPluginBase::iid, abi_check::kIPluginBase));
static_assert(abi_check::idBytesAre(IPluginFactory::iid, abi_check::kIPluginFactory));
static_assert(abi_check::idBytesAre(IPluginFactory2::iid, abi_check::kIPluginFactory2));
static_assert(abi_check::idBytesAre(IPluginFactory3_iid, abi_check::kIPluginFactory3));
static_assert(abi_check::idBytesAre(Vst::IComponent::iid, abi_check::kIComponent));
static_assert(abi_check::idBytesAre(Vst::IAudioProcessor::iid, abi_check::kIAudioProcessor));
static_assert(abi_check::idBytesAre(Vst::IEditController::iid, abi_check::kIEditController));
static_assert(abi_check::idBytesAre(Vst::IUnitInfo::iid, abi_check::kIUnitInfo));
static_assert(abi_check::idBytesAre(IBStream::iid, abi_check::kIBStream));
static_assert(abi_check::idBytesAre(Vst::IParameterChanges::iid, abi_check::kIParameterChanges));
static_assert(abi_check::idBytesAre(Vst::IParamValueQueue::iid, abi_check::kIParamValueQueue));
static_assert(abi_check::idBytesAre(Vst::IHostApplication::iid, abi_check::kIHostApplication));
static_assert(abi_check::idBytesAre(Vst::IComponentHandler::iid, abi_check::kIComponentHandler));
static_assert(abi_check::idBytesAre(IPlugView::iid, abi_check::kIPlugView));
static_assert(abi_check::idBytesAre(IPlugFrame::iid, abi_check::kIPlugFrame));
static_assert(abi_check::idBytesAre(IPlugViewContentScaleSupport::iid, abi_check::kIPlugViewContentScaleSupport));
static_assert(abi_check::idBytesAre(Linux::IRunLoop::iid, abi_check::kIRunLoop));
static_assert(abi_check::idBytesAre(Linux::IEventHandler::iid, abi_check::kIEventHandler));
static_assert(abi_check::idBytesAre(Linux::ITimerHandler::iid, abi_check::kITimerHandler));
static_assert(abi_check::idBytesAre(Vst::IConnectionPoint_iid, abi_check::kIConnectionPoint));
static_assert(abi_check::idBytesAre(Vst::IEditController2_iid, abi_check::kIEditController2));

// The context-menu ids are checked the same way, against their own tables.
static_assert(abi_check::idBytesAre(Vst::IComponentHandler3::iid, abi_check::kIComponentHandler3));
static_assert(abi_check::idBytesAre(Vst::IContextMenu::iid, abi_check::kIContextMenu));
static_assert(abi_check::idBytesAre(Vst::IContextMenuTarget::iid, abi_check::kIContextMenuTarget));

}  // namespace Steinberg
