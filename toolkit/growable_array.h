// toolkit/growable_array.h: the toolkit's array of values that grows by a
// step or by a fifth of its count.
//
// Storage comes from memmgr_alloc and is moved with a byte copy when it is
// reallocated, so T must be movable bytewise (records of plain values and
// toolkit strings are). Failures answer false and leave the array as it was
// (SetCapacity below the count drops the elements past it first).
// Not thread-safe: one owner at a time.
#pragma once
#include <cassert>
#include <cstdint>
#include <new>
#include <utility>

#include "toolkit/mem_mgr.h"

// Bits of GrowableArray's flags word.
constexpr uint32_t kGrowStepMask = 0x07FFFFFF;   // growth step, or in percentage mode the growth limit
constexpr uint32_t kGrowFixedStorage = 1u << 27; // storage is never reallocated or freed by the array
constexpr uint32_t kGrowZeroFill = 1u << 28;     // newly gained slots are cleared to 0
constexpr uint32_t kGrowLive = 1u << 29;         // the array owns its elements; cleared by Destroy
constexpr uint32_t kGrowPercent = 1u << 31;      // grow by 1 + count / 5, at most the limit

enum class GrowableFill : uint8_t { None, Zero };

template <class T> class GrowableArray {
    static_assert(alignof(T) <= 16, "memmgr blocks are 16-byte aligned");

  public:
    // One growth step of at most 128 KB.
    static constexpr uint32_t kDefaultGrowthLimit = uint32_t(131072 / sizeof(T));

    explicit GrowableArray(GrowableFill fill = GrowableFill::None)
        : flags_(kGrowLive | (fill == GrowableFill::Zero ? kGrowZeroFill : 0) | 1)
    {
        SetGrowthLimit(kDefaultGrowthLimit);
    }
    ~GrowableArray() { Destroy(); }

    GrowableArray(const GrowableArray&) = delete;
    GrowableArray& operator=(const GrowableArray&) = delete;
    GrowableArray(GrowableArray&& other) noexcept { TakeFrom(other); }
    GrowableArray& operator=(GrowableArray&& other) noexcept
    {
        if (this != &other) {
            Destroy();
            TakeFrom(other);
        }
        return *this;
    }

    uint32_t Count() const { return count_; }
    uint32_t Capacity() const { return capacity_; }
    uint32_t Flags() const { return flags_; }
    T* Data() { return data_; }
    const T* Data() const { return data_; }
    T* begin() { return data_; }
    T* end() { return data_ + count_; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + count_; }
    T& operator[](uint32_t index)
    {
        assert(index < count_);
        return data_[index];
    }
    const T& operator[](uint32_t index) const
    {
        assert(index < count_);
        return data_[index];
    }

    // Grows by n elements at a time (n in the low 27 bits); percentage mode off.
    void SetGrowStep(uint32_t n)
    {
        flags_ = (flags_ & ~(kGrowStepMask | kGrowPercent)) | (n & kGrowStepMask);
    }
    // Grows by 1 + count / 5, at most n elements at a time; percentage mode on.
    void SetGrowthLimit(uint32_t n)
    {
        flags_ = (flags_ & ~kGrowStepMask) | (n & kGrowStepMask) | kGrowPercent;
    }

    // Lends the array storage it will never reallocate or free, holding
    // `count` live elements. Only for an array without storage of its own.
    void SetFixedStorage(T* storage, uint32_t capacity, uint32_t count = 0)
    {
        assert(capacity_ == 0 && count <= capacity);
        data_ = storage;
        capacity_ = capacity;
        count_ = count;
        flags_ |= kGrowFixedStorage;
    }

    [[nodiscard]] bool SetCapacity(uint32_t n)
    {
        if (n == capacity_)
            return true;
        if (flags_ & kGrowFixedStorage)
            return false;
        TrimTo(n);
        return Reallocate(n);
    }

    // Shrinking destroys the dropped elements; growing raises the capacity to
    // exactly n when it is below, then default-constructs the new elements.
    [[nodiscard]] bool SetCount(uint32_t n)
    {
        if (n <= count_) {
            TrimTo(n);
            return true;
        }
        if (n > capacity_ && !SetCapacity(n))
            return false;
        for (uint32_t i = count_; i < n; ++i)
            new (data_ + i) T{};
        count_ = n;
        return true;
    }

    // Appends a copy of value (which may be an element of this array).
    bool Append(const T& value)
    {
        const T* source = &value;
        const bool inside = source >= data_ && source < data_ + count_;
        const uint32_t sourceIndex = inside ? uint32_t(source - data_) : 0;
        if (count_ == capacity_) {
            const uint32_t increment = GrowthIncrement();
            if (increment != 0) {
                if (flags_ & kGrowFixedStorage)
                    return false;
                // A failure here still leaves the one-element step below.
                (void)Reallocate(capacity_ + increment);
            }
        }
        if (capacity_ < count_ + 1 && !SetCapacity(count_ + 1))
            return false;
        new (data_ + count_) T(inside ? data_[sourceIndex] : *source);
        ++count_;
        return true;
    }

    // The element, or T{} when index is not below the count.
    T At(uint32_t index) const { return index < count_ ? data_[index] : T{}; }

    // The first element equal to value, or null.
    const T* Find(const T& value) const
    {
        for (const T& element : *this) {
            if (element == value)
                return &element;
        }
        return nullptr;
    }

    // Frees elements and storage (fixed storage: only the count drops to 0)
    // and gives up ownership; a second call does nothing.
    void Destroy()
    {
        if (!(flags_ & kGrowLive))
            return;
        if (flags_ & kGrowFixedStorage) {
            count_ = 0;
        } else if (capacity_ != 0) {
            TrimTo(0);
            memmgr_free(data_);
            data_ = nullptr;
            capacity_ = 0;
        }
        flags_ &= ~kGrowLive;
    }

  private:
    uint32_t GrowthIncrement() const
    {
        const uint32_t field = flags_ & kGrowStepMask;
        if (!(flags_ & kGrowPercent))
            return field;
        // A fifth in single precision, truncated, as the growth rule has always been computed.
        const uint32_t fifth = uint32_t(float(count_) * 0.2f);
        return fifth + 1 < field ? fifth + 1 : field;
    }

    void TrimTo(uint32_t n)
    {
        for (uint32_t i = n; i < count_; ++i)
            data_[i].~T();
        if (n < count_)
            count_ = n;
    }

    // Moves the storage to a block of n slots (n >= count), copying the
    // whole old capacity; false with nothing changed when no block can be had.
    bool Reallocate(uint32_t n)
    {
        T* fresh = nullptr;
        if (n > 0) {
            const uint64_t bytes = uint64_t(n) * sizeof(T);
            if (bytes > uint64_t(INT32_MAX))
                return false;
            fresh = static_cast<T*>(memmgr_alloc(uint32_t(bytes)));
            if (!fresh)
                return false;
            const uint32_t kept = capacity_ < n ? capacity_ : n;
            block_copy(fresh, data_, int32_t(kept * sizeof(T)));
            if ((flags_ & kGrowZeroFill) && n > capacity_)
                block_fill_bytes(0, fresh + capacity_, int32_t((n - capacity_) * sizeof(T)));
        }
        memmgr_free(data_);
        data_ = fresh;
        capacity_ = n;
        return true;
    }

    void TakeFrom(GrowableArray& other)
    {
        count_ = std::exchange(other.count_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        flags_ = other.flags_;
        data_ = std::exchange(other.data_, nullptr);
        other.flags_ &= ~kGrowFixedStorage;
    }

    uint32_t count_ = 0;
    uint32_t capacity_ = 0;
    uint32_t flags_ = 0;
    T* data_ = nullptr;
};
