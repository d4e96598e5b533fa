// tests/shell/guarded_block.h: memory that ends where an unreadable page
// begins, for kernels that must read nothing past what they draw from.
#pragma once
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace view_test {

// A block of memory that ends where an unreadable page begins: a read past
// its end stops the test.
class GuardedBlock {
  public:
    explicit GuardedBlock(size_t bytes)
    {
        const auto page = size_t(sysconf(_SC_PAGESIZE));
        const size_t room = (bytes + page - 1) / page * page;
        mapped_bytes_ = room + page;
        void* mapped =
            mmap(nullptr, mapped_bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED)
            return;
        mapped_ = static_cast<uint8_t*>(mapped);
        if (mprotect(mapped_ + room, page, PROT_NONE) != 0)
            return;
        end_ = mapped_ + room;
    }
    ~GuardedBlock()
    {
        if (mapped_ != nullptr)
            munmap(mapped_, mapped_bytes_);
    }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;

    // The first of the block's last `bytes` bytes; null when it could not be made.
    uint8_t* last(size_t bytes) const { return end_ == nullptr ? nullptr : end_ - bytes; }

  private:
    uint8_t* mapped_ = nullptr;
    uint8_t* end_ = nullptr;
    size_t mapped_bytes_ = 0;
};

} // namespace view_test
