// Playing pictures: the opcode loop, the frame and the header, clip regions,
// shapes and comments. The bit-copy opcodes are in okt_picture_bits.cpp,
// region records in okt_picture_region.cpp.
#include "platform/okt_pictures.h"

#include "platform/okt_colors.h"
#include "platform/okt_geometry.h"
#include "platform/okt_memory.h"
#include "platform/okt_pen.h"
#include "platform/okt_pictures_internal.h"
#include "platform/okt_pixmaps_internal.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_regions.h"
#include "platform/okt_resources.h"

#include <algorithm>
#include <iterator>

namespace {

using okt_pictures_internal::PictContext;
using okt_pictures_internal::PictMapping;
using okt_pictures_internal::PictReader;

constexpr OktResType kPictureType = OktFourCC("PICT");

// A picture's 16-bit size and its frame rectangle.
constexpr int32_t kSizeAndFrameBytes = 10;
constexpr uint16_t kVersionOpcode = 0x0011;
constexpr uint8_t kVersion1 = 0x01;
constexpr uint16_t kVersion2 = 0x02FF;
// The header opcode's 24 bytes: a version -2 header gives hRes, vRes and
// the source rectangle at the picture's own resolution.
constexpr size_t kHeaderOpBytes = 24;
constexpr int16_t kExtendedHeader = -2;

enum class Op { NoOp, Clip, Header, Shape, Bits, ShortComment, LongComment, End };

using ShapeFn = void (*)(const OktRect*);

struct OpcodeEntry {
    uint16_t opcode;
    Op op;
    bool inVersion1; // version 1 pictures know it too
    ShapeFn shape = nullptr;
};

constexpr OpcodeEntry kOpcodes[] = {
    {0x0000, Op::NoOp, true},
    {0x0001, Op::Clip, true},
    {0x0030, Op::Shape, true, &OktFrameRect},
    {0x0031, Op::Shape, true, &OktPaintRect},
    {0x0050, Op::Shape, true, &OktFrameOval},
    {0x0051, Op::Shape, true, &OktPaintOval},
    {0x0090, Op::Bits, true},
    {0x0098, Op::Bits, true},
    {0x009A, Op::Bits, false},
    {0x009B, Op::Bits, false},
    {0x00A0, Op::ShortComment, true},
    {0x00A1, Op::LongComment, true},
    {0x00FF, Op::End, true},
    {0x0C00, Op::Header, false},
};

const OpcodeEntry* find_opcode(uint16_t opcode, bool version2)
{
    const auto* entry = std::find_if(std::begin(kOpcodes), std::end(kOpcodes),
                                     [opcode](const OpcodeEntry& e) { return e.opcode == opcode; });
    return entry != std::end(kOpcodes) && (version2 || entry->inVersion1) ? entry : nullptr;
}

// The port fields a picture plays with values of its own: its pen, its
// colours and its clip (the port's intersected with the picture's), put
// back as they were when the picture ends.
class PortState {
  public:
    explicit PortState(OktPort& port)
        : port_(port), pen_size_(port.pnSize), pen_mode_(port.pnMode), pen_pat_(port.pnPat),
          fore_(port.rgbFgColor), back_(port.rgbBkColor), had_clip_(port.clipRgn != nullptr),
          clip_(OktNewRgn())
    {
        if (clip_)
            OktGetClip(clip_.get());
    }
    ~PortState()
    {
        port_.pnSize = pen_size_;
        port_.pnMode = pen_mode_;
        port_.pnPat = pen_pat_;
        port_.rgbFgColor = fore_;
        port_.rgbBkColor = back_;
        // A port that had no clip region gets none back: the one playing
        // made would otherwise outlive the port's owner's bookkeeping.
        if (!had_clip_) {
            OktDisposeRgn(port_.clipRgn);
            port_.clipRgn = nullptr;
        } else if (clip_) {
            OktCopyRgn(clip_.get(), port_.clipRgn);
        }
    }
    PortState(const PortState&) = delete;
    PortState& operator=(const PortState&) = delete;

    bool ok() const { return clip_ != nullptr; }
    // The port's clip region as it was.
    const OktRegion& clip() const { return *clip_; }

  private:
    OktPort& port_;
    OktPoint pen_size_;
    int16_t pen_mode_;
    OktPattern pen_pat_;
    OktRGBColor fore_, back_;
    bool had_clip_;
    OktRegionPtr clip_;
};

class Player {
  public:
    Player(const uint8_t* data, size_t size, OktQDGetPicProcPtr stream, const OktRect& dst,
           const OktPixMap& portMap, const OktRegion& portClip)
        : in_(data, size, stream), dst_(dst),
          port_clip_(portClip), ctx_{in_, map_, reach_of(portMap, portClip), &portMap}
    {
    }

    void play()
    {
        if (!start())
            return;
        for (;;) {
            if (version2_)
                in_.align_even();
            const uint16_t opcode = version2_ ? in_.u16() : in_.u8();
            const OpcodeEntry* entry = find_opcode(opcode, version2_);
            if (!in_.ok() || !entry || !play_opcode(*entry) || !in_.ok())
                return;
        }
    }

  private:
    static OktRect reach_of(const OktPixMap& portMap, const OktRegion& portClip)
    {
        OktRect reach;
        OktSectRect(&portMap.bounds, &portClip.bounds, &reach);
        return reach;
    }

    // The size (ignored: the data's length is the handle's), the frame, and
    // the version opcode of version 1 (one byte, then 0x01) or of version 2
    // (one word, then 0x02FF).
    bool start()
    {
        in_.skip(2);
        const OktRect frame = in_.rect();
        const uint8_t first = in_.u8();
        if (first == kVersionOpcode) {
            version2_ = false;
            if (in_.u8() != kVersion1)
                return false;
        } else {
            version2_ = true;
            if (first != 0 || in_.u8() != kVersionOpcode || in_.u16() != kVersion2)
                return false;
        }
        return in_.ok() && aim(frame);
    }

    // Maps `frame`, the picture's coordinates, onto the destination.
    bool aim(const OktRect& frame)
    {
        if (OktEmptyRect(&frame))
            return false;
        map_.h = {frame.left, int32_t(frame.right) - frame.left, dst_.left, int32_t(dst_.right) - dst_.left};
        map_.v = {frame.top, int32_t(frame.bottom) - frame.top, dst_.top, int32_t(dst_.bottom) - dst_.top};
        OktPenNormal();
        OktPenSize(map_.h.length(1), map_.v.length(1));
        return true;
    }

    bool play_opcode(const OpcodeEntry& entry)
    {
        switch (entry.op) {
        case Op::NoOp:
            return true;
        case Op::Clip:
            return play_clip();
        case Op::Header:
            return play_header();
        case Op::Shape:
            return play_shape(entry.shape);
        case Op::Bits:
            return okt_pictures_internal::play_bits(ctx_, entry.opcode);
        case Op::ShortComment:
            in_.skip(2); // kind
            return true;
        case Op::LongComment:
            in_.skip(2); // kind
            in_.skip(in_.u16());
            return true;
        case Op::End:
            return false;
        }
        return false;
    }

    bool play_clip()
    {
        OktRegionPtr clip(OktNewRgn());
        if (!clip || !okt_pictures_internal::read_region(ctx_, clip.get()))
            return false;
        OktSectRgn(clip.get(), &port_clip_, clip.get());
        OktSetClip(clip.get());
        return true;
    }

    // A version -2 header's source rectangle is the picture's coordinate
    // frame: the frame gives the picture's size at 72 dots per inch, the
    // source rectangle its size in its own pixels, and the opcodes use those.
    bool play_header()
    {
        const uint8_t* bytes = in_.take(kHeaderOpBytes);
        if (!bytes)
            return false;
        PictReader header(bytes, kHeaderOpBytes);
        if (header.i16() != kExtendedHeader)
            return true;
        header.skip(2 + 4 + 4); // reserved, hRes, vRes
        const OktRect source = header.rect();
        return OktEmptyRect(&source) || aim(source);
    }

    bool play_shape(ShapeFn shape)
    {
        const OktRect r = in_.rect();
        if (!in_.ok())
            return false;
        const OktRect mapped = map_.rect(r);
        OktRect seen;
        if (OktSectRect(&mapped, &ctx_.reach, &seen))
            shape(&mapped);
        return true;
    }

    PictReader in_;
    OktRect dst_;
    const OktRegion& port_clip_;
    PictMapping map_;
    PictContext ctx_;
    bool version2_ = true;
};

} // namespace

OktPicHandle OktGetPicture(int16_t id)
{
    return OktGetResource(kPictureType, id);
}

void OktSetStdCProcs(OktCQDProcs* procs)
{
    if (procs)
        *procs = OktCQDProcs{};
}

void OktDrawPicture(OktPicHandle pic, const OktRect* dstRect)
{
    if (!pic || !dstRect || OktEmptyRect(dstRect))
        return;
    OktPort* port = nullptr;
    OktGetPort(&port);
    const OktPixMap* portMap = OktGetPortPixMap(port);
    // A streamed picture's handle holds its size and frame; the rest comes
    // through the port's picture-reading procedure.
    const OktQDGetPicProcPtr stream = port && port->grafProcs ? port->grafProcs->getPicProc : nullptr;
    int32_t size = OktGetHandleSize(pic);
    if (stream)
        size = size >= kSizeAndFrameBytes ? kSizeAndFrameBytes : 0;
    if (size <= 0 || !*pic || !portMap)
        return;
    const auto* data = reinterpret_cast<const uint8_t*>(*pic);
    if (!stream && okt_pictures_internal::is_bitmap_picture(data, size_t(size))) {
        OktRect reach = portMap->bounds;
        if (port->clipRgn)
            OktSectRect(&reach, &port->clipRgn->bounds, &reach);
        okt_pictures_internal::play_bitmap_picture(data, size_t(size), *dstRect, reach, *portMap);
        return;
    }
    PortState saved(*port);
    if (!saved.ok())
        return;
    const OktRGBColor black{}, white{0xFFFF, 0xFFFF, 0xFFFF};
    OktRGBForeColor(&black);
    OktRGBBackColor(&white);
    Player(data, size_t(size), stream, *dstRect, *portMap, saved.clip()).play();
}

void OktKillPicture(OktPicHandle pic)
{
    if (!pic)
        return;
    // Disposing of a resource's handle would leave its file's map pointing
    // at freed memory: a 'PICT' resource is released instead.
    OktGetResInfo(pic, nullptr, nullptr, nullptr);
    if (OktResError() == kOktNoErr)
        OktReleaseResource(pic);
    else
        OktDisposeHandle(pic);
}
