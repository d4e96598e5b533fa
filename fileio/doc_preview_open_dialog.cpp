// The Open dialog's hook and its preview box.
#include "fileio/doc_preview.h"

#include <cstdio>
#include <cstring>

#include "fileio/doccmds_services.h"
#include "fileio/file_routing.h"
#include "platform/okt_controls.h"
#include "platform/okt_dialog_mgr.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_fonts.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_pictures.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "platform/okt_stdfile.h"
#include "platform/okt_windows.h"
#include "shell/alerts.h"
#include "toolkit/be_io.h"
#include "toolkit/counted_string.h"

namespace {

constexpr uint32_t kNativeType = 0x52494646;

// String list 1: the texts of the box and the numbered-files option.
constexpr int16_t kSizeFormat = 102, kMemoryFormat = 103, kNoPreviewText = 104, kFramesFormat = 311;
constexpr int16_t kNumberedFirstText = 305, kNumberedLastText = 306;

// The types the dialog describes, with the string naming each format.
struct DescribedType {
    uint32_t type;
    int16_t name;
};
// Also decides what the dialog describes at all: a type without an entry gets no texts and no
// picture.
constexpr DescribedType kDescribedTypes[] = {
    {kNativeType, 105},  {0x54494646, 106},          {0x50494354, 107}, {0x424D5020, 109},
    {0x38425053, 208},   {0x50435820, 110},          {0x54504943, 111}, {kQuickTimeFileType, 304},
    {kAviFileType, 361}, {kFrameStackFileType, 303}, {0x47494666, 407}, {0x4A504547, 414},
};

// The result points into the constant table, so it stays valid; null means the type is not
// described.
const DescribedType* described_type(uint32_t type)
{
    for (const DescribedType& entry : kDescribedTypes)
        if (entry.type == type)
            return &entry;
    return nullptr;
}

bool is_movie(uint32_t type)
{
    return type == kQuickTimeFileType || type == kAviFileType || type == kFrameStackFileType;
}

// A string of list 1 with its single %d, %ld or %s conversions filled in
// order by `values` (numbers) or `text` (the first %s).
void format_message(int16_t index, const long* values, int count, const uint8_t* text, uint8_t* out)
{
    uint8_t format[256];
    OktGetIndString(format, kGeneralMessagesList, index);
    std::string result;
    int next = 0;
    // Counted strings start at index 1. A percent sign in the last position has no conversion
    // after it and is copied as it is.
    for (int i = 1; i <= format[0]; ++i) {
        if (format[i] != '%' || i == format[0]) {
            result += char(format[i]);
            continue;
        }
        ++i;
        // The length letter is skipped, so %d and %ld behave alike. A conversion with no value
        // left, or of another kind, adds nothing to the result.
        if (format[i] == 'l' && i < format[0])
            ++i;
        if (format[i] == 's' && text != nullptr)
            result.append(reinterpret_cast<const char*>(text + 1), text[0]);
        else if (format[i] == 'd' && next < count)
            result += std::to_string(values[next++]);
        else if (format[i] == '%')
            result += '%';
    }
    // One count byte can describe at most 255 characters, so a longer result is cut there.
    const size_t length = std::min<size_t>(result.size(), 255);
    out[0] = uint8_t(length);
    std::memcpy(out + 1, result.data(), length);
}

// Returns null when the dialog yields no handle, so callers test it before use. Pass `box` to get
// the item's rectangle as well.
OktHandle open_item_handle(OktDialogRecord* dialog, int16_t item, OktRect* box = nullptr)
{
    OktHandle handle = nullptr;
    OktGetDialogItem(dialog, item, nullptr, &handle, box);
    return handle;
}

void set_item_text(OktDialogRecord* dialog, int16_t item, const uint8_t* text)
{
    if (OktHandle handle = open_item_handle(dialog, item))
        OktSetDialogItemText(handle, text);
}

bool same_spec(const OktFileSpec& a, const OktFileSpec& b)
{
    // The comparison includes the count byte, so names of different lengths differ at once. Case
    // matters here, unlike in the preview lookup.
    return a.volume == b.volume && a.parID == b.parID &&
           std::memcmp(a.name, b.name, size_t(a.name[0]) + 1) == 0;
}

// The file's picture size; false when it gives none.
bool probe_file(const OktFileSpec& spec, uint32_t type, int16_t* height, int16_t* width)
{
    const int16_t kind = file_kind_of_type(type);
    if (kind == 0 || kind == kFileKindEps)
        return false; // movies give no size here
    int16_t file = 0;
    if (OktHOpen(spec.volume, spec.parID, spec.name, kOktPermRead, &file) != kOktNoErr)
        return false;
    // The result is held until the file is closed, so a failed probe does not leave it open.
    const bool probed = probe_document_file(kind, file, height, width);
    (void)OktFSClose(file);
    return probed;
}

// The file's preview picture from the preview file of its folder, drawn in
// the box; false when there is none.
bool draw_preview_picture(const OktFileSpec& spec, const OktRect& box)
{
    uint8_t file_name[256];
    OktGetIndString(file_name, kPreviewFileNameList, kPreviewFileNameItem);
    // The lookup searches the current resource file and relies on the open having made the preview
    // file current; the earlier one is put back after the close.
    const int16_t saved = OktCurResFile();
    const int16_t previews = OktHOpenResFile(spec.volume, spec.parID, file_name, kOktPermRead);
    if (previews == -1)
        return false;
    // Drawing must finish before the file is closed, since the picture is a resource of that file.
    const bool drawn = draw_named_preview_picture(spec.name, box);
    OktCloseResFile(previews);
    OktUseResFile(saved);
    return drawn;
}

void draw_no_preview_text(const OktRect& box)
{
    uint8_t text[256];
    OktGetIndString(text, kGeneralMessagesList, kNoPreviewText);
    // Centres the text by its measured width and puts the baseline 6 pixels below the middle: in a
    // box from 0 to 122 it lies at 67.
    OktMoveTo(int16_t((box.left + box.right - OktStringWidth(text)) / 2),
              int16_t((box.top + box.bottom + 12) / 2));
    OktDrawString(text);
}

// Has the form the dialog expects of an item's drawing procedure. The item number goes unused
// because only the preview box is given this procedure.
void draw_preview_item(OktDialogRecord* dialog, int16_t)
{
    draw_open_preview(dialog);
}

void toggle_numbered_files(OktDialogRecord* dialog)
{
    OpenDialogState& state = open_dialog_state();
    state.numbered_on = !state.numbered_on;
    // Turning the option on always starts a new series, so the next OK picks its first file again.
    state.first_to_choose = state.numbered_on;
    if (auto* box = reinterpret_cast<OktControl*>(open_item_handle(dialog, kOpenNumberedOption)))
        OktSetControlValue(box, state.numbered_on ? 1 : 0);
    // A highlight of 255 disables the button and 0 enables it, so the browser cannot be asked for
    // while a series is being chosen.
    if (auto* browser = reinterpret_cast<OktControl*>(open_item_handle(dialog, kOpenBrowserButton)))
        OktHiliteControl(browser, state.numbered_on ? 255 : 0);
    // Starts empty so that turning the option off clears the note.
    uint8_t text[256] = {0};
    if (state.numbered_on)
        OktGetIndString(text, kGeneralMessagesList, kNumberedFirstText);
    set_item_text(dialog, kOpenNumberedNote, text);
}

// OK while the series' first file is still to be chosen: the selection
// becomes it, and the dialog stays for the last one.
bool take_first_numbered_file(OktDialogRecord* dialog)
{
    OpenDialogState& state = open_dialog_state();
    // False lets OK through as usual. Once the first file is recorded, the next OK also gets false
    // here, and the dialog's own selection is then the last file.
    if (!state.numbered_on || !state.first_to_choose)
        return false;
    OktFileSpec spec{};
    if (!OktSFGetSelection(dialog, &spec))
        return true; // nothing chosen yet: the dialog stays
    state.first_file = spec;
    state.first_to_choose = false;
    uint8_t text[256];
    format_message(kNumberedLastText, nullptr, 0, spec.name, text);
    set_item_text(dialog, kOpenNumberedNote, text);
    return true;
}

// Draws nothing itself. It compares the selection with what was last drawn and, if they differ,
// invalidates the box, so that the next update reaches draw_open_preview through
// draw_preview_item.
void selection_changed(OktDialogRecord* dialog)
{
    const OpenDialogState& state = open_dialog_state();
    OktFileSpec spec{};
    uint32_t type = 0;
    const bool selected = OktSFGetSelection(dialog, &spec) && file_type_of_spec(&spec, &type);
    if (state.drawn && selected == (state.drawn_type != 0) && type == state.drawn_type &&
        (!selected || same_spec(spec, state.drawn_file)))
        return;
    // Invalidation applies to the current port, so the dialog's port is set for the call and the
    // previous one restored.
    OktPort* saved = nullptr;
    OktGetPort(&saved);
    OktSetPort(OktGetDialogPort(dialog));
    OktInvalRect(&state.box);
    OktSetPort(saved);
}

} // namespace

bool preview_picture_place(const uint8_t* picture, int32_t size, const OktRect& box, OktRect* place)
{
    // Ten bytes are the size word and the four words of the frame; anything shorter cannot be
    // read.
    if (size < 10)
        return false;
    // The frame follows the size word: top, left, bottom, right.
    const int32_t frame_height = int16_t(load_be16(picture + 6)) - int16_t(load_be16(picture + 2));
    const int32_t frame_width = int16_t(load_be16(picture + 8)) - int16_t(load_be16(picture + 4));
    if (frame_height <= 0 || frame_width <= 0)
        return false;
    // The 1-pixel inset leaves the border undrawn over and turns the 122-pixel box into the
    // 120-pixel side used below.
    OktRect inner = box;
    OktInsetRect(&inner, 1, 1);
    OktRect target = inner;
    // A frame 90 high and 120 wide in a box at (0, 0) keeps its 90 rows and starts (120 - 90) / 2
    // = 15 below the inset top: rows 16 to 106, columns 1 to 121. Edges not assigned keep the
    // inset box's values.
    if (frame_width >= frame_height) {
        const int32_t shorter = frame_height * kPreviewSide / frame_width;
        target.top = int16_t(inner.top + (kPreviewSide - shorter) / 2);
        target.bottom = int16_t(target.top + shorter);
        target.right = int16_t(inner.left + kPreviewSide);
    } else {
        const int32_t shorter = frame_width * kPreviewSide / frame_height;
        target.left = int16_t(inner.left + (kPreviewSide - shorter) / 2);
        target.right = int16_t(target.left + shorter);
        target.bottom = int16_t(inner.top + kPreviewSide);
    }
    *place = target;
    return true;
}

bool draw_named_preview_picture(const uint8_t* name, const OktRect& box)
{
    uint8_t folded[256];
    std::memcpy(folded, name, size_t(name[0]) + 1);
    ascii_upper_in_place(reinterpret_cast<char*>(folded + 1), folded[0]);
    OktPicHandle picture = OktGet1NamedResource(kPreviewPictType, folded);
    OktRect target{};
    // The null test must come first, because the second operand dereferences the handle.
    if (picture == nullptr || !preview_picture_place(reinterpret_cast<const uint8_t*>(*picture),
                                                     OktGetHandleSize(picture), box, &target))
        return false;
    OktDrawPicture(picture, &target);
    return true;
}

// One state is shared by the hook, the drawing procedure and the dialog's caller, and it lasts
// between dialogs. That is why reset_open_dialog_state has to run before a new one.
OpenDialogState& open_dialog_state()
{
    static OpenDialogState state;
    return state;
}

void reset_open_dialog_state(bool numbered_allowed)
{
    // Replaces the whole state with its defaults, so the permission has to be set after this line.
    open_dialog_state() = OpenDialogState{};
    open_dialog_state().numbered_allowed = numbered_allowed;
}

void open_preview_texts(uint32_t type, int16_t height, int16_t width, int32_t frames, uint8_t* size_text,
                        uint8_t* memory_text, uint8_t* frames_text)
{
    // Done before the type is looked up, so an undescribed type still leaves three valid empty
    // strings.
    size_text[0] = memory_text[0] = frames_text[0] = 0;
    const DescribedType* entry = described_type(type);
    if (entry == nullptr)
        return;
    const long size[2] = {height, width};
    format_message(kSizeFormat, size, 2, nullptr, size_text);
    // Counts four bytes a pixel and rounds up to whole kilobytes: 100 x 100 with one frame is
    // 40000 bytes, giving 40. The product is formed in 64 bits so that large pictures do not
    // overflow.
    const long kilobytes[1] = {long((int64_t(height) * width * frames * 4 + 1023) / 1024)};
    format_message(kMemoryFormat, kilobytes, 1, nullptr, memory_text);
    uint8_t name[256];
    OktGetIndString(name, kGeneralMessagesList, entry->name);
    // The format's name is added after two spaces only if all of it fits in 255 characters;
    // otherwise the text stays without it.
    if (memory_text[0] + 2 + name[0] <= 255) {
        memory_text[memory_text[0] + 1] = ' ';
        memory_text[memory_text[0] + 2] = ' ';
        std::memcpy(memory_text + memory_text[0] + 3, name + 1, name[0]);
        memory_text[0] = uint8_t(memory_text[0] + 2 + name[0]);
    }
    if (is_movie(type)) {
        const long count[1] = {frames};
        format_message(kFramesFormat, count, 1, nullptr, frames_text);
    }
}

int16_t open_dialog_hook(int16_t item, OktDialogRecord* dialog)
{
    OpenDialogState& state = open_dialog_state();
    // After Cancel or the browser button, items pass through unchanged, so an Open returned for
    // the browser is not taken as the first file of a series.
    if (state.closing)
        return item;
    switch (item) {
    case kOktSFHookFirstCall: {
        // Forces the first drawing even if a file was drawn before.
        state.drawn = false;
        OktRect box{};
        (void)open_item_handle(dialog, kOpenPreviewBox, &box);
        // The size is set here rather than taken from the dialog's item, because the picture's
        // placement assumes 122 x 122. The box is stored before the drawing procedure is
        // installed, as that procedure reads it.
        box.bottom = int16_t(box.top + kPreviewBoxSide);
        box.right = int16_t(box.left + kPreviewBoxSide);
        state.box = box;
        OktSetDialogItem(dialog, kOpenPreviewBox, kOktUserItem, draw_preview_item, &box);
        if (auto* option = reinterpret_cast<OktControl*>(open_item_handle(dialog, kOpenNumberedOption)))
            OktHiliteControl(option, state.numbered_allowed ? 0 : 255);
        return item;
    }
    case kOktSFHookSelection:
        selection_changed(dialog);
        return item;
    case kOpenNumberedOption:
        if (state.numbered_allowed)
            toggle_numbered_files(dialog);
        return item;
    case kOktSFOpenItem:
        // Refused while the series' first file is taken: an item of the
        // dialog's own that does nothing.
        return take_first_numbered_file(dialog) ? int16_t(kOpenNumberedNote) : item;
    case kOpenBrowserButton: {
        state.closing = true;
        state.browser_asked = true;
        // The folder is read while the dialog is still open to answer.
        state.browser_folder_known = OktSFGetFolder(dialog, &state.browser_volume, &state.browser_folder);
        OktFileSpec spec{};
        // Either result ends the dialog: Open when something is selected, Cancel when not. The
        // caller has to check browser_asked to tell this from an ordinary answer.
        return OktSFGetSelection(dialog, &spec) ? int16_t(kOktSFOpenItem) : int16_t(kOktSFCancelItem);
    }
    case kOktSFCancelItem:
        state.closing = true;
        return item;
    default:
        return item;
    }
}

void draw_open_preview(OktDialogRecord* dialog)
{
    OpenDialogState& state = open_dialog_state();
    OktFileSpec spec{};
    uint32_t type = 0;
    const bool selected = OktSFGetSelection(dialog, &spec) && file_type_of_spec(&spec, &type);
    // With nothing selected only the type is compared, as there is no file to match.
    if (state.drawn && type == state.drawn_type && (!selected || same_spec(spec, state.drawn_file)))
        return;
    state.drawn = true;
    // Type 0 records that nothing was selected, which is how selection_changed reads it.
    state.drawn_type = selected ? type : 0;
    state.drawn_file = spec;
    OktEraseRect(&state.box);
    OktFrameRect(&state.box);
    // Start empty and are set on every path below, so texts of the previous file do not linger.
    uint8_t size_text[256] = {0}, memory_text[256] = {0}, frames_text[256] = {0};
    int16_t height = 0, width = 0;
    if (selected && described_type(type) != nullptr && probe_file(spec, type, &height, &width)) {
        // The frame count passed is 1, so the memory figure covers a single frame.
        open_preview_texts(type, height, width, 1, size_text, memory_text, frames_text);
        if (!draw_preview_picture(spec, state.box))
            draw_no_preview_text(state.box);
    } else if (selected && described_type(type) != nullptr) {
        // A described file whose size cannot be read still gets the message; an undescribed one
        // leaves just the empty frame.
        draw_no_preview_text(state.box);
    }
    set_item_text(dialog, kOpenSizeText, size_text);
    set_item_text(dialog, kOpenMemoryText, memory_text);
    set_item_text(dialog, kOpenFramesText, frames_text);
}
