// toolkit/qz_resource_stream.h: the big-endian stream over one resource's data.
//
// The resource-file code reads string lists through it. The stream reads the
// bytes in place: the caller owns them and keeps them alive (and unmoved)
// while the stream lives. A read past the end of the block sets the end bit
// and delivers only what was there.
#pragma once
#include <cstdint>

#include "toolkit/qz_byteswap_stream.h"

class QZResource;

class TQZResourceStream : public TQZByteSwapStream {
  public:
    // TQZResourceStream_empty: growable, without a resource.
    TQZResourceStream() = default;
    // TQZResourceStream_mem: size bytes of caller memory, without a resource.
    TQZResourceStream(const void* data, int32_t size) : TQZByteSwapStream(data, size) {}
    // The resource's data block (size bytes, owned by the caller), keeping the
    // resource record; the stream does not release it.
    TQZResourceStream(QZResource* resource, const void* data, int32_t size)
        : TQZByteSwapStream(data, size), resource_(resource)
    {
    }

    QZResource* Resource() const { return resource_; }

  private:
    QZResource* resource_ = nullptr; // not owned
};
