#include "toolkit/counted_object.h"

#include <new>

namespace {

template <class T> void replace_with_new(T** holder)
{
    if (*holder)
        (*holder)->Release();
    // The pooled allocator answers null instead of throwing; the nothrow form
    // makes the expression test for it before constructing.
    *holder = new (std::nothrow) T;
}

} // namespace

QZResult TQZCountedObject::QueryInterface(const QZInterfaceId&, void**)
{
    return kQZNoInterface;
}

int32_t TQZCountedObject::AddRef()
{
    return ++refCount_;
}

int32_t TQZCountedObject::Release()
{
    if (--refCount_ != 0)
        return refCount_;
    delete this;
    return 0;
}

void release_counted_ref(TQZCountedObject** holder)
{
    replace_with_new(holder);
}

void release_smp_counted_ref(TQZSMPCountedObject** holder)
{
    replace_with_new(holder);
}
