// tests/fileio/picture_file_fixture.h: the picture formats' files read and
// probed in the temporary default folder of the document file tests, each
// through its own reader or probe as the file routing calls them.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "platform/okt_files.h"
#include "raster/picture.h"
#include "tests/fileio/document_file_fixture.h"

class PictureFileTest : public DocumentFileTest {
  protected:
    using Reader = DocumentRecord* (*)(int16_t ref_num, const OktFileSpec* spec, bool revert_into_front,
                                       bool placing);
    using Probe = bool (*)(int16_t ref_num, int16_t* height, int16_t* width);

    // The file `name` of the folder.
    OktFileSpec spec_of(const char* name) const
    {
        OktFileSpec spec;
        spec.volume = default_.volume();
        spec.parID = default_.dir();
        spec.name[0] = uint8_t(std::strlen(name));
        std::memcpy(spec.name + 1, name, spec.name[0]);
        return spec;
    }
    // The file `name` opened read-only and given to `read`; the document or
    // null. A document read as a new one is released at the end; a Revert's
    // is the front document, its caller's.
    DocumentRecord* read_with(Reader read, const char* name, bool revert_into_front, bool placing)
    {
        const OktFileSpec spec = spec_of(name);
        int16_t ref = 0;
        EXPECT_EQ(OktHOpen(spec.volume, spec.parID, spec.name, kOktPermRead, &ref), kOktNoErr) << name;
        DocumentRecord* document = read(ref, &spec, revert_into_front, placing);
        OktFSClose(ref);
        if (document != nullptr && !revert_into_front)
            owned_.push_back(document);
        return document;
    }
    // `bytes` written as the file `name` and read with `read`.
    DocumentRecord* read_bytes_with(Reader read, const std::vector<uint8_t>& bytes, const char* name,
                                    bool placing)
    {
        EXPECT_TRUE(write_file_bytes(path(name), bytes));
        return read_with(read, name, false, placing);
    }
    // The file `name` opened read-only and given to `probe`.
    bool probe_with(Probe probe, const char* name, int16_t* height, int16_t* width)
    {
        const OktFileSpec spec = spec_of(name);
        int16_t ref = 0;
        EXPECT_EQ(OktHOpen(spec.volume, spec.parID, spec.name, kOktPermRead, &ref), kOktNoErr) << name;
        const bool found = probe(ref, height, width);
        OktFSClose(ref);
        return found;
    }
    // The canvas's pixels, row after row.
    static std::vector<uint32_t> canvas_pixels(DocumentRecord* document)
    {
        return plane_pixels(&document->color_plane, document->height, document->width);
    }
};
