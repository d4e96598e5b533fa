// platform/okt_twain.cpp: the source manager whose sources are SANE devices.
//
// A SANE device fits a memory-transfer source closely: it delivers one image
// as rows of bytes, grey, RGB triples, or three frames of one colour each,
// and reports its size and resolution before the first byte. The manager
// turns its requests into SANE calls: OPENDSM initialises SANE, the identity
// requests list and open devices, ENABLEDS starts the scan and tells the
// program through a native message that a transfer is ready, and every
// IMAGEMEMXFER fills the program's block with whole rows of the current frame.
//
// Every SANE call that can block is waited for within a bound
// (platform/sane_calls.h). A device that does not answer in time is given
// up: its handle is forgotten without another call, the request fails as a
// failing device's would, closing the source then succeeds, and
// plat_twain_take_source_lost tells the program once. SANE is not ended in
// a process that gave up on one of its calls.
#include "platform/okt_twain.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/okt_menus.h"
#include "platform/okt_native.h"
#include "platform/okt_screen.h"
#include "platform/plat_codepage.h"

#if LUMARTI_HAVE_SANE
#include <sane/sane.h>
#include <sane/saneopts.h>

#include "platform/okt_sane_frames.h"
#include "platform/sane_calls.h"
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
    bool abandoned = false;      // a call was given up: SANE is never ended
    bool device_lost = false;    // the open device was given up; closing it succeeds
    bool lost_to_report = false; // for plat_twain_take_source_lost
    std::string default_device;  // the user's last choice; empty: the first device
    SANE_Handle handle = nullptr;
    bool started = false;
    SaneFrameState frame;
    TW_FIX32 resolution; // read before the scan starts: devices refuse options while scanning
};

SaneManager& manager()
{
    static SaneManager m;
    return m;
}

// After a call that did not end within its bound: the device, if one was
// open, is forgotten as it is, scan and all.
void give_up()
{
    SaneManager& m = manager();
    m.abandoned = true;
    m.lost_to_report = true;
    if (m.handle != nullptr)
        m.device_lost = true;
    m.handle = nullptr;
    m.started = false;
}

std::vector<const SANE_Device*> list_devices()
{
    std::vector<const SANE_Device*> devices;
    const SANE_Device** list = nullptr;
    SANE_Status status = SANE_STATUS_INVAL;
    if (!sane_bounded_get_devices(&list, &status)) {
        give_up();
        return devices;
    }
    if (status != SANE_STATUS_GOOD || list == nullptr)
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
        const SANE_Option_Descriptor* option = sane_calls().get_option_descriptor(handle, i);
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
    const SANE_Option_Descriptor* option = sane_calls().get_option_descriptor(manager().handle, index);
    if (option->type != SANE_TYPE_STRING || option->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return false;
    for (const SANE_String_Const* item = option->constraint.string_list; *item != nullptr; ++item) {
        if (std::strcmp(*item, mode) != 0)
            continue;
        std::vector<char> value(size_t(std::max<SANE_Int>(option->size, SANE_Int(std::strlen(mode) + 1))), 0);
        std::memcpy(value.data(), mode, std::strlen(mode));
        return sane_calls().control_option(manager().handle, index, SANE_ACTION_SET_VALUE, value.data(),
                                           nullptr) == SANE_STATUS_GOOD;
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
    const uint32_t count = std::min(uint32_t(head.NumItems), 16u); // a copy: the field is packed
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
    const SANE_Option_Descriptor* option = sane_calls().get_option_descriptor(manager().handle, index);
    SANE_Word word = 0;
    if (option->size != SANE_Int(sizeof word) ||
        sane_calls().control_option(manager().handle, index, SANE_ACTION_GET_VALUE, &word, nullptr) !=
            SANE_STATUS_GOOD)
        return value;
    const int32_t fixed = option->type == SANE_TYPE_FIXED ? int32_t(word) : int32_t(uint32_t(word) << 16);
    value.Whole = int16_t(fixed >> 16);
    value.Frac = uint16_t(fixed & 0xFFFF);
    return value;
}

void image_info(TW_IMAGEINFO* info)
{
    sane_frame_image_info(manager().frame.parameters, manager().resolution, info);
}

// The open device's frames.
class DeviceFrames : public SaneFrameSource {
  public:
    // A call the device does not answer in time is given up: the device is
    // forgotten and the transfer fails.
    SANE_Status Read(SANE_Byte* out, SANE_Int max, SANE_Int* length) override
    {
        SANE_Status status = SANE_STATUS_IO_ERROR;
        if (!sane_bounded_read(manager().handle, out, max, length, &status)) {
            give_up();
            *length = 0;
            return SANE_STATUS_IO_ERROR;
        }
        return status;
    }
    bool StartFrame(SANE_Parameters* parameters) override
    {
        SANE_Status status = SANE_STATUS_INVAL;
        if (!sane_bounded_start(manager().handle, parameters, &status)) {
            give_up();
            return false;
        }
        return status == SANE_STATUS_GOOD;
    }
};

bool start_frame()
{
    SaneManager& m = manager();
    DeviceFrames device;
    if (!sane_frame_start(m.frame, device))
        return false;
    m.started = true;
    return true;
}

void stop_scan()
{
    SaneManager& m = manager();
    if (m.started && !sane_bounded_cancel(m.handle))
        give_up();
    m.started = false;
}

uint16_t transfer_block(TW_IMAGEMEMXFER* block)
{
    SaneManager& m = manager();
    if (!m.started)
        return TWRC_FAILURE;
    DeviceFrames device;
    return sane_frame_transfer_block(m.frame, device, block);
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
        SANE_Status status = SANE_STATUS_INVAL;
        if (index < 0)
            return TWRC_FAILURE;
        if (!sane_bounded_open(devices[size_t(index)]->name, &m.handle, &status)) {
            m.handle = nullptr;
            give_up();
            return TWRC_FAILURE;
        }
        if (status != SANE_STATUS_GOOD) {
            m.handle = nullptr;
            return TWRC_FAILURE;
        }
        describe(devices[size_t(index)], uint32_t(index + 1), identity);
        return TWRC_SUCCESS;
    }
    case MSG_CLOSEDS:
        if (m.handle != nullptr)
            stop_scan();
        if (m.handle != nullptr && !sane_bounded_close(m.handle))
            give_up();
        if (m.handle == nullptr && !m.device_lost)
            return TWRC_FAILURE;
        m.handle = nullptr;
        m.device_lost = false;
        return TWRC_SUCCESS;
    default:
        return TWRC_FAILURE;
    }
}

uint16_t manager_request(uint16_t message)
{
    SaneManager& m = manager();
    if (message == MSG_OPENDSM) {
        SANE_Status status = SANE_STATUS_INVAL;
        if (!m.initialised && !m.abandoned) {
            if (!sane_bounded_init(&status))
                give_up();
            m.initialised = !m.abandoned && status == SANE_STATUS_GOOD;
        }
        return m.initialised ? TWRC_SUCCESS : TWRC_FAILURE;
    }
    if (message == MSG_CLOSEDSM) {
        if (!m.initialised || m.handle != nullptr || m.device_lost)
            return TWRC_FAILURE;
        // With a call given up, SANE stays as it is: a thread may still be
        // inside one of its backends. The manager counts as closed all the same.
        if (!m.abandoned) {
            if (!sane_bounded_exit())
                give_up();
            m.initialised = false;
        }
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
    case DAT_SETUPMEMXFER:
        sane_frame_buffer_sizes(m.frame.parameters, static_cast<TW_SETUPMEMXFER*>(data));
        return TWRC_SUCCESS;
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

bool plat_twain_take_source_lost()
{
    return std::exchange(manager().lost_to_report, false);
}

void plat_twain_use_sane_calls_for_testing(const SaneCalls* calls)
{
    manager() = SaneManager{};
    sane_set_calls_for_testing(calls);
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

bool plat_twain_take_source_lost()
{
    return false;
}

#endif

void plat_twain_free_manager() {}
