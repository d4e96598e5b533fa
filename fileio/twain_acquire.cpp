// fileio/twain_acquire.cpp: the acquisition commands over the source
// manager's entry point.
#include "fileio/twain_acquire.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "fileio/acquired_document.h"
#include "platform/okt_events.h"
#include "platform/okt_memory.h"
#include "platform/okt_native.h"
#include "platform/okt_resources.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/menu_state.h"
#include "shell/program_entry.h"

namespace {

// How long the acquisition's wait sleeps between looks at its flag (ticks).
constexpr uint32_t kWaitTicks = 6;
// Flags of the transfer's memory: the program's block, a plain pointer.
constexpr uint32_t kTransferMemoryFlags = TWMF_APPOWNS | TWMF_POINTER;
constexpr uint16_t kShowUserInterface = 1;
constexpr uint16_t kHideUserInterface = 255;

// With no entry point loaded this answers TWRC_FAILURE, so callers need no separate test for a
// missing manager. A null destination addresses the manager itself; otherwise the call goes to the
// source whose identity is passed.
uint16_t call_manager(TW_IDENTITY* destination, uint32_t group, uint16_t data_type, uint16_t message,
                      void* data)
{
    TwainState& state = twain_state();
    if (state.entry == nullptr)
        return TWRC_FAILURE;
    return state.entry(&state.application, destination, group, data_type, message, data);
}

uint16_t call_source(uint32_t group, uint16_t data_type, uint16_t message, void* data)
{
    return call_manager(&twain_state().source, group, data_type, message, data);
}

// Item `index` of the identity's string list as a text of at most 33
// characters.
void identity_text(int16_t index, TW_STR32 out)
{
    uint8_t counted[256] = {};
    OktGetIndString(counted, kTwainIdentityList, index);
    // The first byte is the text's length. Capping it at one less than the field leaves a closing
    // zero after the longest text.
    const size_t length = std::min<size_t>(counted[0], sizeof(TW_STR32) - 1);
    std::memset(out, 0, sizeof(TW_STR32));
    std::memcpy(out, counted + 1, length);
}

// Takes ownership of the container and disposes of it whether or not the source accepts the
// setting. A null container, from a failed build, skips the setting. The answer is dropped, so the
// settings are only requests; image_accepted later checks what the source really offers.
void set_capability(uint16_t capability, uint16_t container_type, OktHandle container)
{
    if (container == nullptr)
        return;
    TW_CAPABILITY record;
    record.Cap = capability;
    record.ConType = container_type;
    record.hContainer = container;
    (void)call_source(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &record);
    OktDisposeHandle(container);
}

// One image, grey or RGB, in memory blocks, uncompressed.
void ask_for_memory_transfer()
{
    set_capability(CAP_XFERCOUNT, TWON_ONEVALUE, twain_build_onevalue(TWTY_INT16, 1));
    set_capability(ICAP_XFERMECH, TWON_ONEVALUE, twain_build_onevalue(TWTY_UINT16, TWSX_MEMORY));
    // RGB stands first because the two zeros passed below make item 0 both the current and the
    // default choice, with grey as the alternative.
    const uint16_t pixel_types[] = {TWPT_RGB, TWPT_GRAY};
    set_capability(ICAP_PIXELTYPE, TWON_ENUMERATION,
                   twain_build_enumeration(TWTY_UINT16, pixel_types, 2, 0, 0));
    // Chocolate means that 0 is black, so grey samples rise with brightness.
    set_capability(ICAP_PIXELFLAVOR, TWON_ONEVALUE, twain_build_onevalue(TWTY_UINT16, TWPF_CHOCOLATE));
    set_capability(ICAP_COMPRESSION, TWON_ONEVALUE, twain_build_onevalue(TWTY_UINT16, TWCP_NONE));
}

bool image_accepted(const TW_IMAGEINFO& info)
{
    // A source reports -1 for a dimension it does not know yet. Such an image is refused, since
    // acquire_begin and the plane counts need the real size up front.
    if (info.ImageWidth == -1 || info.ImageLength == -1 || info.Compression != TWCP_NONE)
        return false;
    return (info.SamplesPerPixel == 3 && info.BitsPerPixel == 24) ||
           (info.SamplesPerPixel == 1 && info.BitsPerPixel == 8);
}

// Tells the user that the manager gave up on a source that stopped
// answering, when it did since the last look; true when it did.
bool report_lost_source()
{
    if (!plat_twain_take_source_lost())
        return false;
    alert_message(kAlertTwainSourceLost);
    return true;
}

// Runs `command` with the message filter installed and removes it after.
template <class Command> void with_message_filter(Command command)
{
    // The command is a callable, so a return inside it leaves only the callable and the filter is
    // still removed below.
    OktSetMessageFilter(twain_message_filter, nullptr);
    command();
    OktSetMessageFilter(nullptr, nullptr);
}

void next_plane(const TW_IMAGEINFO& info, TwainPlanes& planes)
{
    ++planes.plane;
    planes.pixels_left = int64_t(info.ImageWidth) * info.ImageLength;
}

// The planar rows of a block, whole rows to the plane they belong to. A
// plane's rows are placed modulo the image height, so rows that pass a plane
// boundary inside the block start the next plane at its first row whether
// the source counts its offsets per plane or across them. A row across which
// the boundary falls is dropped, and so is everything past the third plane.
void store_planar_rows(const TW_IMAGEINFO& info, int32_t columns, int32_t x, int32_t rows, int64_t y,
                       uint32_t row_step, const uint8_t* buffer, uint32_t buffer_bytes, TwainPlanes& planes)
{
    // Example: a 10 x 4 image and a first block of 6 rows. Plane 0 has 40 pixels left, so 4 rows
    // go to it; the plane advances, y is 4, and 4 modulo 4 puts the last 2 rows at the top of
    // plane 1, which then has 20 pixels left. The next block continues from there, because planes
    // outlives the call.
    const int64_t height = info.ImageLength;
    if (columns <= 0 || height <= 0)
        return;
    // Kept in 64 bits so that adding rows times the row step cannot wrap and slip past the test
    // against the buffer's size.
    uint64_t offset = 0;
    while (rows > 0 && planes.plane < 3 && offset < buffer_bytes) {
        // Whole rows of this block's width that the current plane can still take. Zero means that
        // fewer pixels are left than one row holds: that row is skipped and the next plane starts
        // with its full count.
        const int64_t fit = planes.pixels_left / columns;
        if (fit == 0) {
            offset += row_step;
            --rows;
            ++y;
            next_plane(info, planes);
            continue;
        }
        const int32_t n = int32_t(std::min<int64_t>(rows, fit));
        (void)acquire_put_channel_rows(0, columns, x, n, int32_t(y % height), int32_t(row_step),
                                       buffer + offset, size_t(buffer_bytes - offset), int16_t(planes.plane));
        offset += uint64_t(n) * row_step;
        rows -= n;
        y += n;
        // Counted down by what was consumed, whatever the put routine answered, so the plane
        // boundary stays in step with the data sent.
        planes.pixels_left -= int64_t(n) * columns;
        if (planes.pixels_left <= 0)
            next_plane(info, planes);
    }
}

} // namespace

TwainState& twain_state()
{
    // The one state shared by the commands, the message filter and the transfer; it is built on
    // first use.
    static TwainState state;
    return state;
}

// Whole goes to the upper 16 bits and Frac, already in 65,536ths, to the lower. 300.5 has Whole
// 300 and Frac 32,768 and gives 19,693,568. Shifting as unsigned keeps negative values well
// defined.
int32_t twain_fix32_to_fixed(TW_FIX32 value)
{
    return int32_t(uint32_t(int32_t(value.Whole)) << 16 | value.Frac);
}

// ---- containers -------------------------------------------------------------

OktHandle twain_build_onevalue(uint16_t item_type, uint32_t value)
{
    // The caller owns the handle; set_capability takes it over and disposes of it.
    OktHandle handle = OktNewHandleClear(int32_t(sizeof(TW_ONEVALUE)));
    if (handle == nullptr)
        return nullptr;
    TW_ONEVALUE container;
    container.ItemType = item_type;
    container.Item = value;
    std::memcpy(*handle, &container, sizeof container);
    return handle;
}

OktHandle twain_build_enumeration(uint16_t item_type, const uint16_t* items, uint32_t count,
                                  uint32_t current_index, uint32_t default_index)
{
    // Summed as size_t and checked before the narrowing to int32_t, so a huge count returns null
    // instead of a wrongly sized block. The items follow the head directly: two of them take 4
    // bytes.
    const size_t bytes = sizeof(TW_ENUMERATION) + size_t(count) * sizeof(uint16_t) + 1;
    if (bytes > size_t(INT32_MAX))
        return nullptr;
    OktHandle handle = OktNewHandleClear(int32_t(bytes));
    if (handle == nullptr)
        return nullptr;
    TW_ENUMERATION head;
    head.ItemType = item_type;
    head.NumItems = count;
    head.CurrentIndex = current_index;
    head.DefaultIndex = default_index;
    std::memcpy(*handle, &head, sizeof head);
    if (count > 0)
        std::memcpy(*handle + sizeof head, items, size_t(count) * sizeof(uint16_t));
    return handle;
}

// ---- the manager and the source ------------------------------------------------

void twain_init_identity()
{
    TwainState& state = twain_state();
    TW_IDENTITY& identity = state.application;
    identity = TW_IDENTITY{};
    // The manager assigns the real Id; the frame's handle only holds the place.
    identity.Id = uint32_t(reinterpret_cast<uintptr_t>(frame_hwnd));
    identity.Version.MajorNum = 1;
    identity.Version.MinorNum = 0;
    identity.Version.Language = TWLG_USA;
    identity.Version.Country = TWCY_USA;
    identity_text(2, identity.Version.Info);
    identity.ProtocolMajor = 1;
    identity.ProtocolMinor = 5;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE;
    identity_text(3, identity.Manufacturer);
    identity_text(4, identity.ProductFamily);
    identity_text(5, identity.ProductName);
    // Must be set before the manager is loaded, because opening it passes this window as the
    // parent. The load that follows is only a trial: a manager that opens is closed again at once.
    state.parent_window = frame_hwnd;
    if (twain_load_manager())
        twain_unload_manager();
}

// Repeated calls are harmless but not counted: one unload closes the manager however often it was
// loaded. The entry is stored before the open call, since call_manager goes through it; a refused
// open undoes the load, so the entry is never left set without an open manager.
bool twain_load_manager()
{
    TwainState& state = twain_state();
    if (state.manager_loaded)
        return true;
    state.entry = plat_twain_load_manager();
    if (state.entry == nullptr)
        return false;
    state.library_loaded = true;
    state.manager_loaded =
        call_manager(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &state.parent_window) == TWRC_SUCCESS;
    if (!state.manager_loaded) {
        plat_twain_free_manager();
        state.library_loaded = false;
        state.entry = nullptr;
    }
    return state.manager_loaded;
}

void twain_unload_manager()
{
    TwainState& state = twain_state();
    if (!state.manager_loaded)
        return;
    // When the manager refuses to close, the library and the entry stay in place and the state
    // still says loaded, so a later unload can try again.
    if (call_manager(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &state.parent_window) != TWRC_SUCCESS)
        return;
    state.manager_loaded = false;
    plat_twain_free_manager();
    state.library_loaded = false;
    state.entry = nullptr;
}

void twain_user_select()
{
    TwainState& state = twain_state();
    // The open source's identity must not be replaced, since closing and all later calls address
    // the source by it.
    if (state.source_open)
        return;
    // Worked on as a copy, so cancelling the dialog leaves the stored source as it was.
    TW_IDENTITY chosen;
    (void)call_manager(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &chosen);
    if (call_manager(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen) == TWRC_SUCCESS)
        state.source = chosen;
}

bool twain_open_source()
{
    TwainState& state = twain_state();
    state.source_open =
        call_manager(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &state.source) == TWRC_SUCCESS;
    return state.source_open;
}

void twain_close_source()
{
    TwainState& state = twain_state();
    if (!state.source_open)
        return;
    // A refused close keeps source_open set, so the filter goes on passing messages to the source
    // and a later shutdown tries again.
    if (call_manager(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &state.source) != TWRC_SUCCESS)
        return;
    state.source_open = false;
    update_menus();
}

bool twain_enable_source()
{
    TwainState& state = twain_state();
    if (!state.source_open)
        return false;
    update_menus();
    TW_USERINTERFACE ui;
    ui.ShowUI = kShowUserInterface;
    ui.hParent = state.parent_window;
    return call_source(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS;
}

void twain_disable_source()
{
    TwainState& state = twain_state();
    if (!state.source_open)
        return;
    TW_USERINTERFACE ui;
    ui.ShowUI = kHideUserInterface;
    ui.hParent = state.parent_window;
    (void)call_source(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

// Undoes load, open and enable in reverse order. Each step returns early when its flag is already
// clear, so the filter, the transfer and the wait loop may each call this without knowing how far
// the others got.
void twain_shutdown()
{
    twain_disable_source();
    twain_close_source();
    twain_unload_manager();
}

// ---- the commands ----------------------------------------------------------------

void twain_select_source()
{
    with_message_filter([] {
        if (!twain_load_manager()) {
            // A lost source has its own alert; the general message appears only when that one did
            // not, so the user sees one alert per failure.
            if (!report_lost_source())
                report_not_available("Select TWAIN Source (no scanner interface)");
            return;
        }
        twain_user_select();
        twain_unload_manager();
        (void)report_lost_source();
    });
}

void twain_acquire()
{
    acquire_trim_memory();
    with_message_filter([] {
        twain_run_acquisition();
        (void)report_lost_source();
    });
}

// Loads the manager, opens the source, states the wishes and enables it, then waits. The image
// itself arrives inside the wait: taking input runs twain_message_filter, which does the transfer,
// shuts everything down and clears scanning to end the loop.
void twain_run_acquisition()
{
    TwainState& state = twain_state();
    if (!twain_load_manager()) {
        if (!report_lost_source())
            report_not_available("TWAIN Acquire (no scanner interface)");
        return;
    }
    // Id 0 and no product name ask the manager for its default source, the
    // one the user last chose.
    state.source.Id = 0;
    state.source.ProductName[0] = 0;
    if (!twain_open_source()) {
        if (!report_lost_source())
            report_not_available("TWAIN Acquire (no scanner or camera was found)");
        return;
    }
    // Must come between opening and enabling, as sources negotiate capabilities only in that
    // state.
    ask_for_memory_transfer();
    // Set before enabling, because a message handled during the enable call may already clear it.
    // Set afterwards, it would overwrite that and the loop would wait for a source that is closed.
    state.scanning = true;
    if (!twain_enable_source()) {
        state.scanning = false;
        twain_close_source();
        twain_unload_manager();
        return;
    }
    while (state.scanning) {
        // Taking input delivers the source's messages to the filter.
        (void)OktStillDown();
        // The filter may have ended the acquisition during the call above; testing again avoids
        // one more wait.
        if (!state.scanning)
            break;
        if (!OktWaitForInput(kWaitTicks)) {
            // Nothing will come any more (a test's input ran out): as if cancelled.
            state.scanning = false;
            twain_shutdown();
        }
    }
}

// False marks a message that the source consumed and the program must not handle; true lets it
// through. With no source open, as during the select dialog, everything passes.
bool twain_message_filter(void*, const OktNativeMessage* message)
{
    TwainState& state = twain_state();
    if (!state.source_open)
        return true;
    TW_EVENT event;
    event.pEvent = message;
    // Preset so that a source which leaves the field alone starts neither a transfer nor a
    // shutdown.
    event.TWMessage = MSG_NULL;
    const uint16_t result = call_source(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
    // The whole transfer runs inside this call and the source is normally closed on return; the
    // answer for the message was taken beforehand and remains valid.
    if (event.TWMessage == MSG_XFERREADY) {
        twain_transfer_ready();
    } else if (event.TWMessage == MSG_CLOSEDSREQ) {
        state.scanning = false;
        twain_shutdown();
    }
    return result != TWRC_DSEVENT;
}

void twain_transfer_ready()
{
    TW_IMAGEINFO info;
    if (call_source(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS)
        return;
    if (image_accepted(info))
        twain_memory_transfer(info);
    else
        alert_message(kAlertTwainBadImage);
    // Sent after a refused image as well as a stored one, so the source leaves its transfer state
    // before it is disabled. The pending count is ignored, as one image ends the acquisition.
    TW_PENDINGXFERS pending;
    (void)call_source(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    twain_state().scanning = false;
    twain_shutdown();
}

// Every way out calls acquire_end once, with true only after the source reports the transfer done,
// and frees the buffer first if there is one.
void twain_memory_transfer(const TW_IMAGEINFO& info)
{
    if (!acquire_begin(info.ImageWidth, info.ImageLength, twain_fix32_to_fixed(info.XResolution))) {
        acquire_end(false);
        return;
    }
    TW_SETUPMEMXFER sizes{}; // a source that answers nothing leaves the sizes 0
    (void)call_source(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &sizes);
    // Both sizes are capped before becoming signed: 0xFFFFFFFF is passed on as INT32_MAX, not as
    // -1.
    int32_t size = 0;
    // Copies of the sizes: the record's fields are packed.
    void* buffer =
        acquire_alloc_buffer(int32_t(std::min(uint32_t(sizes.MinBufSize), uint32_t(INT32_MAX))),
                             int32_t(std::min(uint32_t(sizes.Preferred), uint32_t(INT32_MAX))), &size);
    if (buffer == nullptr) {
        acquire_end(false);
        return;
    }
    TwainPlanes planes;
    // Starts at the first plane with a full count. It lives outside the loop because a plane may
    // spread over many blocks.
    planes.pixels_left = int64_t(info.ImageWidth) * info.ImageLength;
    for (;;) {
        // Filled in afresh for each block, since the source writes its answers into the same
        // record.
        TW_IMAGEMEMXFER block;
        block.Memory.Flags = kTransferMemoryFlags;
        block.Memory.Length = uint32_t(size);
        block.Memory.TheMem = buffer;
        // TWRC_XFERDONE comes with the last block, so its rows are stored before the document is
        // finished. TWRC_SUCCESS goes round for the next block.
        const uint16_t result = call_source(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &block);
        if (result == TWRC_SUCCESS || result == TWRC_XFERDONE)
            twain_store_block(info, block, static_cast<const uint8_t*>(buffer), uint32_t(size), planes);
        if (result == TWRC_XFERDONE) {
            (void)acquire_colour_correct();
            acquire_free_buffer(buffer);
            acquire_end(true);
            return;
        }
        if (result == TWRC_FAILURE || result == TWRC_CANCEL) {
            acquire_free_buffer(buffer);
            acquire_end(false);
            return;
        }
    }
}

// Sorts a block by layout: grey, planar RGB or interleaved RGB. A block that fails a check is
// dropped without stopping the transfer.
void twain_store_block(const TW_IMAGEINFO& info, const TW_IMAGEMEMXFER& block, const uint8_t* buffer,
                       uint32_t buffer_bytes, TwainPlanes& planes)
{
    if (buffer == nullptr || block.Rows == 0 || block.Columns == 0)
        return;
    // These fields are unsigned 32-bit and become int32_t below; larger values would turn
    // negative.
    if (block.Columns > INT32_MAX || block.Rows > INT32_MAX || block.XOffset > INT32_MAX ||
        block.YOffset > INT32_MAX || block.BytesPerRow > INT32_MAX)
        return;
    // Grey is decided first, so the Planar flag of a one-sample image has no effect.
    const bool grey = info.SamplesPerPixel == 1;
    const bool planar = !grey && info.Planar != 0;
    // 100 interleaved pixels need 300 bytes a row, but grey or planar rows only 100. Longer rows
    // are fine: the step skips their padding.
    const uint64_t bytes_per_pixel = grey || planar ? 1 : 3;
    // A row that claims more pixels than its bytes hold is no row of this image.
    if (uint64_t(block.Columns) * bytes_per_pixel > block.BytesPerRow)
        return;
    const auto columns = int32_t(block.Columns), rows = int32_t(block.Rows);
    const auto x = int32_t(block.XOffset), y = int32_t(block.YOffset);
    const auto step = int32_t(block.BytesPerRow);
    if (grey)
        (void)acquire_put_channel_rows(0, columns, x, rows, y, step, buffer, buffer_bytes, kAcquireGrey);
    else if (planar)
        store_planar_rows(info, columns, x, rows, y, block.BytesPerRow, buffer, buffer_bytes, planes);
    else
        (void)acquire_put_rgb_rows(columns, x, rows, y, step, buffer, buffer_bytes);
}

void bind_twain_commands()
{
    // Returns true whatever the outcome; failures reach the user through alerts, not through the
    // command's result.
    bind_command_routine("twain_select_source", [](const CommandCall&) {
        twain_select_source();
        return true;
    });
    bind_command_routine("twain_acquire", [](const CommandCall&) {
        twain_acquire();
        return true;
    });
}
