// toolkit/counted_object.h: the reference-counted base of the toolkit's objects.
//
// A toolkit class derives first from TQZCountedObject and second from its
// interface (IQZFile, IQZFont ...), whose first three operations forward to
// the counted part. Objects are made with a count of 1 and delete themselves
// when Release brings it to 0. Counts are plain integers: user-interface
// thread only.
#pragma once
#include <cstdint>

#include "toolkit/result_codes.h"

// An interface identifier in the usual 16-byte form; no toolkit object answers
// to any, but the signature keeps the slot.
struct QZInterfaceId {
    uint32_t data1 = 0;
    uint16_t data2 = 0, data3 = 0;
    uint8_t data4[8] = {};
};

class IQZUnknown {
  public:
    // Always kQZNoInterface; `out` is left untouched.
    virtual QZResult QueryInterface(const QZInterfaceId& iid, void** out) = 0;
    virtual int32_t AddRef() = 0;  // the count after incrementing
    virtual int32_t Release() = 0; // the count after decrementing; 0 means deleted
    virtual ~IQZUnknown() = default;
};

class TQZCountedObject : public IQZUnknown {
  public:
    TQZCountedObject() = default;
    TQZCountedObject(const TQZCountedObject&) = delete;
    TQZCountedObject& operator=(const TQZCountedObject&) = delete;

    QZResult QueryInterface(const QZInterfaceId& iid, void** out) override;
    int32_t AddRef() override;
    int32_t Release() override;

  protected:
    ~TQZCountedObject() override = default; // only Release deletes

  private:
    int32_t refCount_ = 1;
};

// The base library's second counted object: the same count and operations,
// with no locking either. Nothing in the program makes one.
class TQZSMPCountedObject : public TQZCountedObject {
  protected:
    ~TQZSMPCountedObject() override = default;
};

// Release the object `*holder` holds (if any), then store a new object with a
// count of 1 in it, or null when it cannot be allocated.
void release_counted_ref(TQZCountedObject** holder);
void release_smp_counted_ref(TQZSMPCountedObject** holder);
