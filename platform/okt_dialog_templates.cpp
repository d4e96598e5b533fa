#include "platform/okt_dialog_templates.h"

#include "platform/okt_dialog_mgr.h"

#include <algorithm>
#include <cstdint>

namespace {

// Reads big-endian fields from the front of a record. Reading past the end
// latches a failure and yields zeros, so a record's fields are read in one
// go and checked once.
class TemplateReader {
  public:
    TemplateReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool ok() const { return ok_; }
    size_t remaining() const { return size_ - at_; }

    uint8_t u8()
    {
        if (!take(1))
            return 0;
        return data_[at_ - 1];
    }
    int16_t i16()
    {
        if (!take(2))
            return 0;
        return int16_t(uint16_t(data_[at_ - 2] << 8 | data_[at_ - 1]));
    }
    int32_t i32()
    {
        const auto high = uint16_t(i16());
        const auto low = uint16_t(i16());
        return int32_t(uint32_t(high) << 16 | low);
    }
    // A rectangle in the stored order top, left, bottom, right; refused when
    // reversed or wider or taller than 16-bit measures take.
    OktRect rect()
    {
        OktRect r;
        r.top = i16();
        r.left = i16();
        r.bottom = i16();
        r.right = i16();
        const int32_t height = int32_t(r.bottom) - r.top, width = int32_t(r.right) - r.left;
        if (height < 0 || width < 0 || height > INT16_MAX || width > INT16_MAX)
            ok_ = false;
        return r;
    }
    // A counted string; refused when its length runs past the data.
    void counted(OktCountedText& out)
    {
        const uint8_t length = u8();
        if (!take(length))
            return;
        out[0] = length;
        std::copy(data_ + at_ - length, data_ + at_, out.begin() + 1);
    }
    void skip(size_t n) { take(n); }
    // Skips the pad byte that keeps the next field at an even offset, when the
    // data hold one (a record may end without its last pad).
    void align_even()
    {
        if (at_ % 2 != 0 && at_ < size_)
            ++at_;
    }
    void refuse() { ok_ = false; }

  private:
    bool take(size_t n)
    {
        if (!ok_ || n > size_ - at_) {
            ok_ = false;
            return false;
        }
        at_ += n;
        return true;
    }

    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Fixed part of a 'DITL' entry: reserved word, rectangle, type, data length.
constexpr size_t kItemHeaderSize = 4 + 8 + 1 + 1;

bool kind_has_text(uint8_t kind)
{
    return kind == kOktButtonItem || kind == kOktCheckBoxItem || kind == kOktRadioButtonItem ||
           kind == kOktStaticTextItem || kind == kOktEditTextItem;
}

bool kind_has_resource(uint8_t kind)
{
    return kind == kOktControlItem || kind == kOktIconItem || kind == kOktPictureItem;
}

void read_item(TemplateReader& in, OktItemTemplate& item)
{
    in.skip(4);
    item.rect = in.rect();
    item.type = in.u8();
    const auto kind = uint8_t(item.type & ~kOktItemDisable);
    if (kind_has_text(kind)) {
        in.counted(item.text);
    } else if (kind_has_resource(kind)) {
        if (in.u8() != 2)
            in.refuse();
        item.resID = in.i16();
    } else if (kind != kOktUserItem || in.u8() != 0) {
        in.refuse();
    }
    in.align_even();
}

} // namespace

bool OktReadDialogTemplate(const uint8_t* data, size_t size, OktDialogTemplate& out)
{
    TemplateReader in(data, size);
    OktDialogTemplate t;
    t.bounds = in.rect();
    t.procID = in.i16();
    t.visible = in.u8() != 0;
    in.skip(1);
    t.goAwayFlag = in.u8() != 0;
    in.skip(1);
    t.refCon = in.i32();
    t.itemsID = in.i16();
    in.counted(t.title);
    if (!in.ok())
        return false;
    out = t;
    return true;
}

bool OktReadItemList(const uint8_t* data, size_t size, std::vector<OktItemTemplate>& out)
{
    TemplateReader in(data, size);
    const int32_t count = int32_t(in.i16()) + 1;
    if (!in.ok() || count < 0 || count > kOktMaxDialogItems ||
        size_t(count) > in.remaining() / kItemHeaderSize)
        return false;
    std::vector<OktItemTemplate> items(static_cast<size_t>(count));
    for (OktItemTemplate& item : items) {
        read_item(in, item);
        if (!in.ok())
            return false;
    }
    out = std::move(items);
    return true;
}

bool OktReadAlertTemplate(const uint8_t* data, size_t size, OktAlertTemplate& out)
{
    TemplateReader in(data, size);
    OktAlertTemplate t;
    t.bounds = in.rect();
    t.itemsID = in.i16();
    t.stages = uint16_t(in.i16());
    if (!in.ok())
        return false;
    out = t;
    return true;
}
