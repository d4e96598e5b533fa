// platform/okt_twain.h: the image-acquisition source manager, reached through
// one entry point in the manner of the TWAIN standard (protocol 1.5, memory
// transfers), and the records that cross it.
//
// This target has no TWAIN manager: ours stands in for it, and its data
// sources are the scanners and cameras SANE reports. The program calls
// plat_twain_load_manager (the library and its entry point) and then sends
// every request through the entry point it got; the manager answers with the
// standard's return codes. Each source's events reach the program as native
// messages of kind kOktMsgTwainSource posted to the frame, which the
// program hands back with DG_CONTROL / DAT_EVENT / MSG_PROCESSEVENT.
//
// The records are in-memory records of the entry point, packed on 2 bytes
// as the standard lays them out (the identity is 156 bytes); capability
// containers are framework handles. User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

#pragma pack(push, 2)

// A text of at most 33 characters and its terminating zero.
using TW_STR32 = char[34];

struct TW_VERSION {
    uint16_t MajorNum = 0;
    uint16_t MinorNum = 0;
    uint16_t Language = 0;
    uint16_t Country = 0;
    TW_STR32 Info = {};
};

struct TW_IDENTITY {
    uint32_t Id = 0;
    TW_VERSION Version;
    uint16_t ProtocolMajor = 0;
    uint16_t ProtocolMinor = 0;
    uint32_t SupportedGroups = 0;
    TW_STR32 Manufacturer = {};
    TW_STR32 ProductFamily = {};
    TW_STR32 ProductName = {};
};

// A fixed-point number: the whole part and a fraction of 65536.
struct TW_FIX32 {
    int16_t Whole = 0;
    uint16_t Frac = 0;
};

struct TW_CAPABILITY {
    uint16_t Cap = 0;
    uint16_t ConType = 0;
    OktHandle hContainer = nullptr;
};

struct TW_ONEVALUE {
    uint16_t ItemType = 0;
    uint32_t Item = 0; // a 16-bit value sits in the low half
};

// The head of an enumeration; its items follow at their own sizes.
struct TW_ENUMERATION {
    uint16_t ItemType = 0;
    uint32_t NumItems = 0;
    uint32_t CurrentIndex = 0;
    uint32_t DefaultIndex = 0;
};

struct TW_USERINTERFACE {
    uint16_t ShowUI = 0;
    uint16_t ModalUI = 0;
    void* hParent = nullptr;
};

struct TW_EVENT {
    const void* pEvent = nullptr; // the native message (OktNativeMessage)
    uint16_t TWMessage = 0;
};

struct TW_IMAGEINFO {
    TW_FIX32 XResolution;
    TW_FIX32 YResolution;
    int32_t ImageWidth = 0;
    int32_t ImageLength = 0;
    int16_t SamplesPerPixel = 0;
    int16_t BitsPerSample[8] = {};
    int16_t BitsPerPixel = 0;
    uint16_t Planar = 0;
    int16_t PixelType = 0;
    uint16_t Compression = 0;
};

struct TW_SETUPMEMXFER {
    uint32_t MinBufSize = 0;
    uint32_t MaxBufSize = 0;
    uint32_t Preferred = 0;
};

struct TW_MEMORY {
    uint32_t Flags = 0;
    uint32_t Length = 0;
    void* TheMem = nullptr;
};

struct TW_IMAGEMEMXFER {
    uint16_t Compression = 0;
    uint32_t BytesPerRow = 0;
    uint32_t Columns = 0;
    uint32_t Rows = 0;
    uint32_t XOffset = 0;
    uint32_t YOffset = 0;
    uint32_t BytesWritten = 0;
    TW_MEMORY Memory;
};

struct TW_PENDINGXFERS {
    uint16_t Count = 0;
    uint32_t Reserved = 0;
};

#pragma pack(pop)

static_assert(sizeof(TW_IDENTITY) == 156);
static_assert(sizeof(TW_ONEVALUE) == 6);
static_assert(sizeof(TW_ENUMERATION) == 14);

// Groups, data types and messages.
enum : uint32_t {
    DG_CONTROL = 1,
    DG_IMAGE = 2,
};
enum : uint16_t {
    DAT_CAPABILITY = 1,
    DAT_EVENT = 2,
    DAT_IDENTITY = 3,
    DAT_PARENT = 4,
    DAT_PENDINGXFERS = 5,
    DAT_SETUPMEMXFER = 6,
    DAT_USERINTERFACE = 9,
    DAT_IMAGEINFO = 0x0101,
    DAT_IMAGEMEMXFER = 0x0103,
};
enum : uint16_t {
    MSG_NULL = 0,
    MSG_GET = 1,
    MSG_GETDEFAULT = 3,
    MSG_SET = 6,
    MSG_XFERREADY = 0x0101,
    MSG_CLOSEDSREQ = 0x0102,
    MSG_OPENDSM = 0x0301,
    MSG_CLOSEDSM = 0x0302,
    MSG_OPENDS = 0x0401,
    MSG_CLOSEDS = 0x0402,
    MSG_USERSELECT = 0x0403,
    MSG_DISABLEDS = 0x0501,
    MSG_ENABLEDS = 0x0502,
    MSG_PROCESSEVENT = 0x0601,
    MSG_ENDXFER = 0x0701,
};
// Return codes.
constexpr uint16_t TWRC_SUCCESS = 0;
constexpr uint16_t TWRC_FAILURE = 1;
constexpr uint16_t TWRC_CHECKSTATUS = 2;
constexpr uint16_t TWRC_CANCEL = 3;
constexpr uint16_t TWRC_DSEVENT = 4;
constexpr uint16_t TWRC_NOTDSEVENT = 5;
constexpr uint16_t TWRC_XFERDONE = 6;
// Containers, item types, capabilities and their values.
enum : uint16_t {
    TWON_ENUMERATION = 4,
    TWON_ONEVALUE = 5,
};
enum : uint16_t {
    TWTY_INT16 = 1,
    TWTY_UINT16 = 4,
};
enum : uint16_t {
    CAP_XFERCOUNT = 0x0001,
    ICAP_COMPRESSION = 0x0100,
    ICAP_PIXELTYPE = 0x0101,
    ICAP_XFERMECH = 0x0103,
    ICAP_PIXELFLAVOR = 0x111F,
};
enum : uint16_t {
    TWPT_GRAY = 1,
    TWPT_RGB = 2,
    TWSX_MEMORY = 2,
    TWPF_CHOCOLATE = 0,
    TWCP_NONE = 0,
    TWLG_USA = 13,
    TWCY_USA = 1,
};
// TW_MEMORY flags: the program owns the block, which is a plain pointer.
constexpr uint32_t TWMF_APPOWNS = 0x1;
constexpr uint32_t TWMF_POINTER = 0x8;

// The native message that carries a source's event: wparam is the message
// for the program (MSG_XFERREADY, MSG_CLOSEDSREQ). In the layer's range,
// below the program's own messages.
constexpr uint32_t kOktMsgTwainSource = 0x0040;

// The entry point: origin is the program's identity, destination the source
// (null for the manager's own requests).
using DSMENTRYPROC = uint16_t (*)(TW_IDENTITY* origin, TW_IDENTITY* destination, uint32_t group,
                                  uint16_t data_type, uint16_t message, void* data);

// Our manager's entry point.
uint16_t DSM_Entry(TW_IDENTITY* origin, TW_IDENTITY* destination, uint32_t group, uint16_t data_type,
                   uint16_t message, void* data);

// The manager's entry point, or null when this system has no scanner
// interface (built without SANE). What loading the manager's library gives.
DSMENTRYPROC plat_twain_load_manager();
// Lets go of what plat_twain_load_manager took.
void plat_twain_free_manager();

// True once after our manager gave up on a scanner or camera that did not
// answer within the bound of a call (the request that met it failed, and
// the device was let go): the program tells the user.
bool plat_twain_take_source_lost();

#if LUMARTI_HAVE_SANE
struct SaneCalls;
// Test hook: our manager forgets every device and its state (as if SANE had
// never been started) and calls `calls` from now on (null: SANE's own).
void plat_twain_use_sane_calls_for_testing(const SaneCalls* calls);
#endif

// Test hook: makes plat_twain_load_manager give `entry` instead of ours
// (null: ours again), so the program's side can be driven by a script.
void plat_twain_set_manager_for_testing(DSMENTRYPROC entry);
