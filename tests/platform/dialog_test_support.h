// tests/platform/dialog_test_support.h: dialog, item-list, alert, control
// and icon resources written field by field (big-endian, the stored layouts),
// and a resource file of them opened on top of the chain for one test.
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_controls.h"
#include "platform/okt_dialogs.h"
#include "platform/okt_events.h"
#include "platform/okt_input.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resfile.h"
#include "platform/okt_resources.h"
#include "tests/support/scene_windows.h"
#include "tests/support/temp_folder.h"

namespace dialog_test {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, int32_t v)
{
    b.push_back(uint8_t(uint32_t(v) >> 8));
    b.push_back(uint8_t(v));
}
inline void put32(Bytes& b, int32_t v)
{
    put16(b, int32_t(uint32_t(v) >> 16));
    put16(b, v & 0xFFFF);
}
inline void put_rect(Bytes& b, const OktRect& r)
{
    for (const int16_t v : {r.top, r.left, r.bottom, r.right})
        put16(b, v);
}
inline void put_counted(Bytes& b, const std::string& text)
{
    b.push_back(uint8_t(text.size()));
    b.insert(b.end(), text.begin(), text.end());
}

// One 'DITL' entry: texts for kinds 4, 5, 6, 8 and 16, a resource id for 7,
// 32 and 64, nothing for user items.
struct ItemSpec {
    uint8_t type = 0;
    OktRect rect{};
    std::string text;
    int16_t resID = 0;
};

inline Bytes item_list(const std::vector<ItemSpec>& items)
{
    Bytes b;
    put16(b, int32_t(items.size()) - 1);
    for (const ItemSpec& item : items) {
        put32(b, 0);
        put_rect(b, item.rect);
        b.push_back(item.type);
        switch (item.type & ~kOktItemDisable) {
        case kOktUserItem:
            b.push_back(0);
            break;
        case kOktControlItem:
        case kOktIconItem:
        case kOktPictureItem:
            b.push_back(2);
            put16(b, item.resID);
            break;
        default:
            put_counted(b, item.text);
            break;
        }
        if (b.size() % 2 != 0)
            b.push_back(0);
    }
    return b;
}

inline Bytes dialog_template(const OktRect& bounds, int16_t itemsID, bool visible,
                             const std::string& title = "", int16_t procID = 1, int32_t refCon = 0)
{
    Bytes b;
    put_rect(b, bounds);
    put16(b, procID);
    b.push_back(visible ? 1 : 0);
    b.push_back(0);
    b.push_back(0); // no close box
    b.push_back(0);
    put32(b, refCon);
    put16(b, itemsID);
    put_counted(b, title);
    if (b.size() % 2 != 0)
        b.push_back(0);
    put16(b, 0); // no positioning
    return b;
}

inline Bytes alert_template(const OktRect& bounds, int16_t itemsID, uint16_t stages)
{
    Bytes b;
    put_rect(b, bounds);
    put16(b, itemsID);
    put16(b, stages);
    put16(b, 0); // no positioning
    return b;
}

inline Bytes control_template(const OktRect& bounds, int16_t value, int16_t min, int16_t max, int16_t procID,
                              const std::string& title)
{
    Bytes b;
    put_rect(b, bounds);
    put16(b, value);
    b.push_back(1); // visible
    b.push_back(0);
    put16(b, max);
    put16(b, min);
    put16(b, procID);
    put32(b, 0);
    put_counted(b, title);
    return b;
}

// A 32 x 32 icon whose pixel (h, v) is set where `set(h, v)` says.
template <class Set> Bytes icon(Set set)
{
    Bytes b(128, 0);
    for (int v = 0; v < 32; ++v)
        for (int h = 0; h < 32; ++h)
            if (set(h, v))
                b[size_t(v * 4 + h / 8)] |= uint8_t(0x80 >> (h % 8));
    return b;
}

inline OktResItem resource(const char (&type)[5], int16_t id, Bytes data)
{
    OktResItem item;
    item.type = OktFourCC(type);
    item.id = id;
    item.data = std::move(data);
    return item;
}

// A version-2 picture whose frame is `frame`, painting `square` black.
inline Bytes square_picture(const OktRect& frame, const OktRect& square)
{
    Bytes b;
    put16(b, 0); // the size's low 16 bits: not read
    put_rect(b, frame);
    put16(b, 0x0011); // version 2
    put16(b, 0x02FF);
    put16(b, 0x0C00); // header: version -2, 72 dpi, the frame as source
    put16(b, -2);
    put16(b, 0);
    put32(b, 72 << 16);
    put32(b, 72 << 16);
    put_rect(b, frame);
    put32(b, 0);
    put16(b, 0x0001); // clip region: the frame
    put16(b, 10);
    put_rect(b, frame);
    put16(b, 0x0031); // paint rectangle
    put_rect(b, square);
    put16(b, 0x00FF);
    return b;
}

// A resource file of `items` in a temporary folder, open on top of the
// resource chain (and current) while the object lives.
class ResourceFile {
  public:
    explicit ResourceFile(const std::vector<OktResItem>& items)
    {
        OktResFileModel model;
        model.items = items;
        Bytes file;
        EXPECT_EQ(OktSerializeResFile(model, file), OktResFileStatus::Ok);
        const std::string path = folder_.path() + "/dialogs.rsrc";
        EXPECT_TRUE(write_file_bytes(path, file));
        ref_ = OktOpenResFile(path.c_str(), kOktResReadOnly);
        EXPECT_GT(ref_, 0) << "error " << OktResError();
    }
    ~ResourceFile()
    {
        if (ref_ > 0)
            OktCloseResFile(ref_);
    }
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

  private:
    TempFolder folder_;
    int16_t ref_ = 0;
};

// A dialog with an item of every kind, played by a user (the headless
// backend's posting hooks or the X server's input): the check box clicked,
// text typed into the first field, Tab, and more text into the second. The
// program's side answers the events as a modeless dialog's loop does. The
// same input must leave the same pixels on every backend.
class DialogScene {
  public:
    static constexpr OktRect kBounds{80, 120, 360, 560}; // global content
    static constexpr OktRect kCheck{60, 20, 78, 200};
    static constexpr OktRect kFirstField{110, 23, 126, 200};
    static constexpr OktRect kSecondField{110, 233, 126, 420};
    static constexpr OktRect kUser{150, 300, 200, 420};

    static std::vector<OktResItem> resources()
    {
        const std::vector<ItemSpec> items = {
            {kOktButtonItem, {240, 340, 260, 420}, "OK"},
            {kOktButtonItem, {240, 240, 260, 320}, "Cancel"},
            {kOktCheckBoxItem, kCheck, "Remember"},
            {kOktRadioButtonItem, {84, 20, 102, 200}, "Choice"},
            {kOktStaticTextItem, {10, 70, 50, 420}, "Hello, ^0: a text that wraps at the edge of its item."},
            {kOktEditTextItem, kFirstField, "first"},
            {kOktEditTextItem, kSecondField, "second"},
            {kOktIconItem, {10, 20, 42, 52}, "", 300},
            {kOktPictureItem, {150, 20, 190, 60}, "", 300},
            {kOktUserItem, kUser, ""},
            {kOktControlItem, {60, 240, 76, 420}, "", 300},
        };
        return {
            resource("DLOG", 300, dialog_template(kBounds, 300, true, "Scene")),
            resource("DITL", 300, item_list(items)),
            resource("ICON", 300, icon([](int h, int v) { return (h / 4 + v / 4) % 2 == 0; })),
            resource("PICT", 300, square_picture({0, 0, 20, 20}, {2, 2, 18, 18})),
            resource("CNTL", 300, control_template({0, 0, 16, 100}, 5, 0, 10, kOktScrollBarProc, "")),
        };
    }

    DialogScene() : file_(resources()) {}
    ~DialogScene() { OktDisposeDialog(dialog_); }
    DialogScene(const DialogScene&) = delete;
    DialogScene& operator=(const DialogScene&) = delete;

    // Opens the dialog and plays the input; false when the dialog could not
    // be made, the user's input was refused or the events did not arrive.
    [[nodiscard]] bool run(scene::SceneUser& user)
    {
        static const uint8_t kName[] = "\005World";
        OktParamText(kName, nullptr, nullptr, nullptr);
        dialog_ = OktGetNewDialog(300, nullptr, kOktDialogInFront);
        if (!dialog_)
            return false;
        OktSetDialogItem(dialog_, 10, kOktUserItem, &frame_item, &kUser);
        if (!pump(0))
            return false;
        const OktPoint check{int16_t(kBounds.top + kCheck.top + 9), int16_t(kBounds.left + kCheck.left + 6)};
        const OktPoint field{int16_t(kBounds.top + kFirstField.top + 8),
                             int16_t(kBounds.left + kFirstField.right - 4)};
        return user.move(check) && user.button(true) && user.button(false) && pump(1) && user.move(field) &&
               user.button(true) && user.button(false) && pump(2) && type(user, kOktKeyH, 'h') &&
               type(user, kOktKeyI, 'i') && type(user, kOktKeyTab, kOktCharTab) &&
               type(user, kOktKey4, '4') && type(user, kOktKey2, '2') && pump(7);
    }

    OktDialogRecord* dialog() const { return dialog_; }
    const std::vector<int16_t>& hits() const { return hits_; }

  private:
    static bool type(scene::SceneUser& user, uint8_t keycode, uint8_t character)
    {
        return user.key(keycode, character, true) && user.key(keycode, character, false);
    }

    // The user item: a frame round its rectangle.
    static void frame_item(OktDialogRecord* dialog, int16_t item)
    {
        OktRect r;
        OktGetDialogItem(dialog, item, nullptr, nullptr, &r);
        OktFrameRect(&r);
    }

    // Answers events until `presses` mouse-downs and key-downs were taken and
    // nothing is pending; null events are left alone, so the caret stays as
    // the last key left it.
    bool pump(size_t presses)
    {
        for (int round = 0; round < 300; ++round) {
            OktEventRecord e;
            if (!OktWaitNextEvent(kOktEveryEvent, &e, 1, nullptr)) {
                if (presses_ >= presses)
                    return true;
                continue;
            }
            if (e.what == kOktMouseDown || e.what == kOktKeyDown)
                ++presses_;
            OktDialogRecord* which = nullptr;
            int16_t item = 0;
            if (!OktIsDialogEvent(&e) || !OktDialogSelect(&e, &which, &item))
                continue;
            hits_.push_back(item);
            if (item == 3) {
                OktControl* box = nullptr;
                OktGetDialogItem(dialog_, 3, nullptr, reinterpret_cast<OktHandle*>(&box), nullptr);
                OktSetControlValue(box, int16_t(1 - OktGetControlValue(box)));
            }
        }
        return false;
    }

    ResourceFile file_;
    OktDialogRecord* dialog_ = nullptr;
    size_t presses_ = 0;
    std::vector<int16_t> hits_;
};

} // namespace dialog_test
