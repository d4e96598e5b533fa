// fileio/doc_reader_shape.cpp: the shape data of a shape block. Until the
// shapes code reads shape records, the tree is checked and kept as its bytes.
#include <algorithm>
#include <cstring>

#include "fileio/doc_reader.h"
#include "fileio/docio_services.h"
#include "raster/picture.h"
#include "shell/alerts.h"
#include "toolkit/be_io.h"
#include "toolkit/buffered_file.h"

namespace {

constexpr size_t kShapeRecordSize = 108;
constexpr size_t kShapeRecordMax = 512;
constexpr size_t kShapePointSize = 40;
// Shapes nest no deeper than this in a file the reader accepts.
constexpr int kShapeDepthLimit = 32;

bool take_shape_bytes(BufferedFile* file, std::vector<uint8_t>* out, size_t n)
{
    if (n == 0)
        return true;
    if (int64_t(n) > file->remaining)
        return false;
    const size_t at = out->size();
    out->resize(at + n);
    return file->Read(out->data() + at, int32_t(n)) == kBufferedReadOk;
}

// One shape and its children; the top record's offset in *record_at.
bool read_shape_bytes(BufferedFile* file, std::vector<uint8_t>* out, int level, size_t* record_at)
{
    if (level >= kShapeDepthLimit)
        return false;
    const size_t at = out->size();
    if (!take_shape_bytes(file, out, 2))
        return false;
    const size_t length = load_be16(out->data() + at);
    if (length > kShapeRecordMax) {
        alert_message(kAlertShapeTooLong);
        return false;
    }
    if (length < kShapeRecordSize || !take_shape_bytes(file, out, length - 2))
        return false;
    if (record_at != nullptr)
        *record_at = at;
    const uint32_t children = load_be32(out->data() + at + 4);
    const size_t points = size_t(load_be16(out->data() + at + 86)) + 1;
    const size_t link_at = out->size() + points * kShapePointSize;
    if (!take_shape_bytes(file, out, points * kShapePointSize) || !take_shape_bytes(file, out, 2))
        return false;
    const size_t link = load_be16(out->data() + link_at);
    if (!take_shape_bytes(file, out, (link + 1) & ~size_t(1)))
        return false;
    // Every child takes at least a record, so the count is bounded by the file.
    for (uint32_t i = 0; i < children; ++i)
        if (int64_t(kShapeRecordSize) > file->remaining || !read_shape_bytes(file, out, level + 1, nullptr))
            return false;
    return true;
}

} // namespace

bool read_shape_tree(BufferedFile* file, FloaterRecord* shape)
{
    DocioExtras* extras = docio_extras(shape);
    if (extras == nullptr) {
        alert_message(kAlertShapeNotMade);
        return false;
    }
    std::vector<uint8_t> data;
    size_t record_at = 0;
    if (!read_shape_bytes(file, &data, 0, &record_at))
        return false;
    const uint8_t* record = data.data() + record_at;
    shape->depth = int16_t(load_be16(record + 10));
    shape->selected = record[13];
    shape->bounds = OktRect{int16_t(load_be16(record + 14)), int16_t(load_be16(record + 16)),
                            int16_t(load_be16(record + 18)), int16_t(load_be16(record + 20))};
    shape->flags = load_be32(record + 22);
    const size_t name_length = std::min<size_t>(record[26], 31);
    shape->name[0] = uint8_t(name_length);
    std::memcpy(shape->name + 1, record + 27, name_length);
    extras->shape_data = std::move(data);
    return true;
}
