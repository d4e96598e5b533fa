// platform/okt_twain.cpp: the source manager whose sources are SANE devices.
//
// A SANE device fits a memory-transfer source closely: it delivers one image
// as rows of bytes, grey, RGB triples, or three frames of one colour each,
// and reports its size and resolution before the first byte. The manager
// turns its requests into SANE calls: OPENDSM initialises SANE, the identity
// requests list and open devices, ENABLEDS starts the scan and tells the
// program through a native message that a transfer is ready, and every
// IMAGEMEMXFER fills the program's block with whole rows of the current frame.
#include "platform/okt_twain.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/okt_menus.h"
#include "platform/okt_native.h"
#include "platform/okt_screen.h"
#include "platform/plat_codepage.h"

#if LUMARTI_HAVE_SANE
#include <sane/sane.h>
#include <sane/saneopts.h>
#endif

namespace {

DSMENTRYPROC g_test_entry = nullptr;

} // namespace

void plat_twain_set_manager_for_testing(DSMENTRYPROC entry)
{
    g_test_entry = entry;
}

#if LUMARTI_HAVE_SANE

namespace {

// The pop-up of the source dialog.
constexpr int16_t kSourceMenuId = 32000;

struct SaneManager {
    bool initialised = false;
    std::string default_device; // the user's last choice; empty: the first device
    SANE_Handle handle = nullptr;
    bool started = false;
    SANE_Parameters parameters{};
    int32_t rows_in_frame = 0; // rows of the current frame already handed over
    bool frame_ended = false;
    TW_FIX32 resolution; // read before the scan starts: devices refuse options while scanning
};

SaneManager& manager()
{
    static SaneManager m;
    return m;
}

std::vector<const SANE_Device*> list_devices()
{
    std::vector<const SANE_Device*> devices;
    const SANE_Device** list = nullptr;
    if (sane_get_devices(&list, SANE_TRUE) != SANE_STATUS_GOOD || list == nullptr)
        return devices;
    for (int i = 0; list[i] != nullptr; ++i)
        devices.push_back(list[i]);
    return devices;
}

void copy_text(TW_STR32 out, const char* text)
{
    std::memset(out, 0, sizeof(TW_STR32));
    if (text != nullptr)
        std::strncpy(out, text, sizeof(TW_STR32) - 1);
}

void describe(const SANE_Device* device, uint32_t id, TW_IDENTITY* identity)
{
    identity->Id = id;
    copy_text(identity->Manufacturer, device->vendor);
    copy_text(identity->ProductFamily, device->model);
    copy_text(identity->ProductName, device->name);
}

// The device an identity names: by its product name, or for an identity
// without one (Id 0, empty name) the user's last choice, else the first.
int find_device(const std::vector<const SANE_Device*>& devices, const TW_IDENTITY& identity)
{
    const bool named = identity.ProductName[0] != 0;
    const std::string wanted = named ? std::string(identity.ProductName) : manager().default_device;
    for (size_t i = 0; i < devices.size(); ++i)
        if (!wanted.empty() && wanted == devices[i]->name)
            return int(i);
    return named || devices.empty() ? -1 : 0;
}

int find_option(const char* name)
{
    SANE_Handle handle = manager().handle;
    for (SANE_Int i = 1;; ++i) {
        const SANE_Option_Descriptor* option = sane_get_option_descriptor(handle, i);
        if (option == nullptr)
            return -1;
        if (option->name != nullptr && std::strcmp(option->name, name) == 0)
            return i;
    }
}

// The scan mode of a pixel type, where the device offers it.
bool set_scan_mode(uint16_t pixel_type)
{
    const char* mode = pixel_type == TWPT_RGB ? SANE_VALUE_SCAN_MODE_COLOR : SANE_VALUE_SCAN_MODE_GRAY;
    const int index = find_option(SANE_NAME_SCAN_MODE);
    if (index < 0)
        return false;
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(manager().handle, index);
    if (option->type != SANE_TYPE_STRING || option->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return false;
    for (const SANE_String_Const* item = option->constraint.string_list; *item != nullptr; ++item) {
        if (std::strcmp(*item, mode) != 0)
            continue;
        std::vector<char> value(size_t(std::max<SANE_Int>(option->size, SANE_Int(std::strlen(mode) + 1))), 0);
        std::memcpy(value.data(), mode, std::strlen(mode));
        return sane_control_option(manager().handle, index, SANE_ACTION_SET_VALUE, value.data(), nullptr) ==
               SANE_STATUS_GOOD;
    }
    return false;
}

// The first pixel type of an enumeration that the device takes.
uint16_t set_capability(const TW_CAPABILITY& capability)
{
    if (capability.Cap != ICAP_PIXELTYPE || capability.ConType != TWON_ENUMERATION ||
        capability.hContainer == nullptr || *capability.hContainer == nullptr)
        return TWRC_SUCCESS;
    TW_ENUMERATION head;
    std::memcpy(&head, *capability.hContainer, sizeof head);
    const uint32_t listed = head.NumItems; // a packed field: copied, never bound to a reference
    const uint32_t count = std::min<uint32_t>(listed, 16);
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t type = 0;
        std::memcpy(&type, *capability.hContainer + sizeof head + i * sizeof type, sizeof type);
        if (set_scan_mode(type))
            return TWRC_SUCCESS;
    }
    return TWRC_FAILURE;
}

TW_FIX32 read_resolution()
{
    TW_FIX32 value;
    const int index = find_option(SANE_NAME_SCAN_RESOLUTION);
    if (index < 0)
        return value;
    const SANE_Option_Descriptor* option = sane_get_option_descriptor(manager().handle, index);
    SANE_Word word = 0;
    if (option->size != SANE_Int(sizeof word) ||
        sane_control_option(manager().handle, index, SANE_ACTION_GET_VALUE, &word, nullptr) !=
            SANE_STATUS_GOOD)
        return value;
    const int32_t fixed = option->type == SANE_TYPE_FIXED ? int32_t(word) : int32_t(uint32_t(word) << 16);
    value.Whole = int16_t(fixed >> 16);
    value.Frac = uint16_t(fixed & 0xFFFF);
    return value;
}

void image_info(TW_IMAGEINFO* info)
{
    const SANE_Parameters& p = manager().parameters;
    *info = TW_IMAGEINFO{};
    info->XResolution = info->YResolution = manager().resolution;
    info->ImageWidth = p.pixels_per_line;
    info->ImageLength = p.lines < 0 ? -1 : p.lines;
    const bool grey = p.format == SANE_FRAME_GRAY;
    info->SamplesPerPixel = grey ? 1 : 3;
    for (int i = 0; i < info->SamplesPerPixel; ++i)
        info->BitsPerSample[i] = int16_t(p.depth);
    info->BitsPerPixel = int16_t(p.depth * info->SamplesPerPixel);
    info->Planar = p.format == SANE_FRAME_RED || p.format == SANE_FRAME_GREEN || p.format == SANE_FRAME_BLUE;
    info->PixelType = grey ? TWPT_GRAY : TWPT_RGB;
    info->Compression = TWCP_NONE;
}

bool start_frame()
{
    SaneManager& m = manager();
    if (sane_start(m.handle) != SANE_STATUS_GOOD ||
        sane_get_parameters(m.handle, &m.parameters) != SANE_STATUS_GOOD)
        return false;
    m.started = true;
    m.rows_in_frame = 0;
    m.frame_ended = false;
    return true;
}

void stop_scan()
{
    SaneManager& m = manager();
    if (m.started)
        sane_cancel(m.handle);
    m.started = false;
}

uint16_t return_code(SANE_Status status)
{
    return status == SANE_STATUS_CANCELLED ? TWRC_CANCEL : TWRC_FAILURE;
}

// Fills the block with whole rows of the current frame; XFERDONE with the
// last frame's last rows. Bytes of a row cut short by the device's end are
// left out.
uint16_t transfer_block(TW_IMAGEMEMXFER* block)
{
    SaneManager& m = manager();
    if (!m.started || m.parameters.bytes_per_line <= 0)
        return TWRC_FAILURE;
    if (m.frame_ended) {
        if (m.parameters.last_frame || !start_frame())
            return TWRC_FAILURE;
    }
    const uint32_t line = uint32_t(m.parameters.bytes_per_line);
    const uint32_t rows = block->Memory.Length / line;
    if (rows == 0 || block->Memory.TheMem == nullptr)
        return TWRC_FAILURE;
    auto* out = static_cast<SANE_Byte*>(block->Memory.TheMem);
    const uint32_t wanted = rows * line;
    uint32_t got = 0;
    while (got < wanted) {
        SANE_Int length = 0;
        const SANE_Status status = sane_read(m.handle, out + got, SANE_Int(wanted - got), &length);
        if (status == SANE_STATUS_EOF) {
            m.frame_ended = true;
            break;
        }
        if (status != SANE_STATUS_GOOD)
            return return_code(status);
        got += uint32_t(std::max<SANE_Int>(length, 0));
    }
    block->Compression = TWCP_NONE;
    block->BytesPerRow = line;
    block->Columns = uint32_t(m.parameters.pixels_per_line);
    block->Rows = got / line;
    block->XOffset = 0;
    block->YOffset = uint32_t(m.rows_in_frame);
    block->BytesWritten = block->Rows * line;
    m.rows_in_frame += int32_t(block->Rows);
    return m.frame_ended && m.parameters.last_frame ? TWRC_XFERDONE : TWRC_SUCCESS;
}

// The source dialog: a pop-up of the devices in the middle of the screen,
// the default one checked. With none it says so and can only be dismissed.
uint16_t user_select(TW_IDENTITY* identity)
{
    const std::vector<const SANE_Device*> devices = list_devices();
    OktMenuHandle menu = OktNewMenu(kSourceMenuId, nullptr);
    if (menu == nullptr)
        return TWRC_FAILURE;
    const int current = find_device(devices, TW_IDENTITY{});
    // Item texts are set as they are: a device name may hold menu metacharacters.
    auto append_item = [menu](const std::string& utf8) {
        bool exact = true;
        const std::string text = plat_utf8_to_system(utf8, &exact);
        uint8_t counted[256] = {uint8_t(std::min<size_t>(text.size(), 255))};
        std::memcpy(counted + 1, text.data(), counted[0]);
        OktAppendMenu(menu, reinterpret_cast<const uint8_t*>("\x01x"));
        const auto item = int16_t(OktCountMenuItems(menu));
        OktSetMenuItemText(menu, item, counted);
        return item;
    };
    for (size_t i = 0; i < devices.size(); ++i) {
        const int16_t item = append_item(std::string(devices[i]->vendor) + " " + devices[i]->model + " (" +
                                         devices[i]->name + ")");
        OktCheckMenuItem(menu, item, int(i) == current);
    }
    if (devices.empty())
        OktDisableMenuItem(menu, append_item("No scanner or camera was found"));
    OktInsertMenu(menu, kOktHierMenu);
    const OktRect screen = OktScreenBounds();
    const int32_t chosen = OktPopUpMenuSelect(menu, int16_t((screen.top + screen.bottom) / 2 - 40),
                                              int16_t((screen.left + screen.right) / 2 - 100), 0);
    OktDisposeMenu(menu);
    const int item = int(chosen & 0xFFFF);
    if ((chosen >> 16) != kSourceMenuId || item < 1 || item > int(devices.size()))
        return TWRC_CANCEL;
    manager().default_device = devices[size_t(item - 1)]->name;
    describe(devices[size_t(item - 1)], uint32_t(item), identity);
    return TWRC_SUCCESS;
}

uint16_t identity_request(uint16_t message, TW_IDENTITY* identity)
{
    SaneManager& m = manager();
    if (identity == nullptr)
        return TWRC_FAILURE;
    switch (message) {
    case MSG_GETDEFAULT: {
        const std::vector<const SANE_Device*> devices = list_devices();
        const int index = find_device(devices, TW_IDENTITY{});
        if (index < 0)
            return TWRC_FAILURE;
        describe(devices[size_t(index)], uint32_t(index + 1), identity);
        return TWRC_SUCCESS;
    }
    case MSG_USERSELECT:
        return user_select(identity);
    case MSG_OPENDS: {
        if (m.handle != nullptr)
            return TWRC_FAILURE;
        const std::vector<const SANE_Device*> devices = list_devices();
        const int index = find_device(devices, *identity);
        if (index < 0 || sane_open(devices[size_t(index)]->name, &m.handle) != SANE_STATUS_GOOD) {
            m.handle = nullptr;
            return TWRC_FAILURE;
        }
        describe(devices[size_t(index)], uint32_t(index + 1), identity);
        return TWRC_SUCCESS;
    }
    case MSG_CLOSEDS:
        if (m.handle == nullptr)
            return TWRC_FAILURE;
        stop_scan();
        sane_close(m.handle);
        m.handle = nullptr;
        return TWRC_SUCCESS;
    default:
        return TWRC_FAILURE;
    }
}

uint16_t manager_request(uint16_t message)
{
    SaneManager& m = manager();
    if (message == MSG_OPENDSM) {
        SANE_Int version = 0;
        if (!m.initialised)
            m.initialised = sane_init(&version, nullptr) == SANE_STATUS_GOOD;
        return m.initialised ? TWRC_SUCCESS : TWRC_FAILURE;
    }
    if (message == MSG_CLOSEDSM) {
        if (!m.initialised || m.handle != nullptr)
            return TWRC_FAILURE;
        sane_exit();
        m.initialised = false;
        return TWRC_SUCCESS;
    }
    return TWRC_FAILURE;
}

uint16_t control_request(uint16_t data_type, uint16_t message, void* data)
{
    SaneManager& m = manager();
    switch (data_type) {
    case DAT_PARENT:
        return manager_request(message);
    case DAT_IDENTITY:
        return m.initialised ? identity_request(message, static_cast<TW_IDENTITY*>(data)) : TWRC_FAILURE;
    default:
        break;
    }
    if (m.handle == nullptr || data == nullptr)
        return TWRC_FAILURE;
    switch (data_type) {
    case DAT_CAPABILITY:
        return message == MSG_SET ? set_capability(*static_cast<TW_CAPABILITY*>(data)) : TWRC_FAILURE;
    case DAT_USERINTERFACE:
        if (message == MSG_DISABLEDS) {
            stop_scan();
            return TWRC_SUCCESS;
        }
        if (message != MSG_ENABLEDS)
            return TWRC_FAILURE;
        m.resolution = read_resolution();
        if (!start_frame())
            return TWRC_FAILURE;
        OktPostNativeMessage(nullptr, kOktMsgTwainSource, MSG_XFERREADY, 0);
        return TWRC_SUCCESS;
    case DAT_EVENT: {
        auto* event = static_cast<TW_EVENT*>(data);
        const auto* native = static_cast<const OktNativeMessage*>(event->pEvent);
        if (native == nullptr || native->message != kOktMsgTwainSource) {
            event->TWMessage = MSG_NULL;
            return TWRC_NOTDSEVENT;
        }
        event->TWMessage = uint16_t(native->wparam);
        return TWRC_DSEVENT;
    }
    case DAT_SETUPMEMXFER: {
        auto* sizes = static_cast<TW_SETUPMEMXFER*>(data);
        const uint32_t line = uint32_t(std::max<SANE_Int>(m.parameters.bytes_per_line, 1));
        sizes->MinBufSize = line;
        sizes->Preferred = line * std::max<uint32_t>(1, 65536 / line);
        sizes->MaxBufSize = sizes->Preferred * 4;
        return TWRC_SUCCESS;
    }
    case DAT_PENDINGXFERS:
        static_cast<TW_PENDINGXFERS*>(data)->Count = 0;
        stop_scan();
        return TWRC_SUCCESS;
    default:
        return TWRC_FAILURE;
    }
}

} // namespace

uint16_t DSM_Entry(TW_IDENTITY*, TW_IDENTITY*, uint32_t group, uint16_t data_type, uint16_t message,
                   void* data)
{
    if (group == DG_CONTROL)
        return control_request(data_type, message, data);
    SaneManager& m = manager();
    if (group != DG_IMAGE || m.handle == nullptr || data == nullptr || message != MSG_GET)
        return TWRC_FAILURE;
    if (data_type == DAT_IMAGEINFO) {
        if (!m.started)
            return TWRC_FAILURE;
        image_info(static_cast<TW_IMAGEINFO*>(data));
        return TWRC_SUCCESS;
    }
    if (data_type == DAT_IMAGEMEMXFER)
        return transfer_block(static_cast<TW_IMAGEMEMXFER*>(data));
    return TWRC_FAILURE;
}

DSMENTRYPROC plat_twain_load_manager()
{
    return g_test_entry != nullptr ? g_test_entry : DSM_Entry;
}

#else // no SANE: no scanner interface

uint16_t DSM_Entry(TW_IDENTITY*, TW_IDENTITY*, uint32_t, uint16_t, uint16_t, void*)
{
    return TWRC_FAILURE;
}

DSMENTRYPROC plat_twain_load_manager()
{
    return g_test_entry;
}

#endif

void plat_twain_free_manager() {}
