// platform/plat_vm.h: reserved address space committed a range at a time,
// whole mappings, locked pages, and the machine's memory figures.
//
// A reservation is inaccessible address space; committing makes a page-
// aligned range inside it readable and writable (its content is then zero or
// what it held before a decommit's pages were reused: callers assume
// nothing); decommitting gives the pages back to the system. Thread-safe.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Reserves `size` bytes of address space; null when it cannot be had.
void* plat_vm_reserve(std::size_t size);
// Makes the pages of [address, address + size) usable; false when they cannot be had.
bool plat_vm_commit(void* address, std::size_t size);
// Gives the pages of [address, address + size) back and makes them inaccessible.
bool plat_vm_decommit(void* address, std::size_t size);
// Maps `size` bytes of fresh zeroed, readable and writable pages; null when they cannot be had.
void* plat_vm_allocate(std::size_t size);
// Releases a whole reservation made by plat_vm_reserve or a mapping made by
// plat_vm_allocate; null is ignored.
void plat_vm_release(void* address, std::size_t size);
// Bytes per virtual-memory page.
std::size_t plat_vm_page_size();
// Bytes of physical memory in the machine.
uint64_t plat_physical_memory();

// Keeps the pages of [address, address + size) in memory; false when the
// system refuses (above all its limit on locked memory, see below).
bool plat_vm_lock(void* address, std::size_t size);
void plat_vm_unlock(void* address, std::size_t size);
// The bytes the process may keep locked (UINT64_MAX: no limit), and a way to
// set it: false when the system refuses (above the ceiling it allows this
// process), with the limit unchanged.
uint64_t plat_vm_lock_limit();
bool plat_vm_set_lock_limit(uint64_t bytes);

// One range of the address space, for reports.
struct PlatVmRegion {
    enum class State : uint8_t { Free, Reserved, Committed }; // reserved: mapped without access
    enum class Kind : uint8_t { Private, Mapped, Image };     // image: a file with code mapped
    uintptr_t start = 0, end = 0;                             // [start, end)
    State state = State::Free;
    Kind kind = Kind::Private; // not meaningful for a free range
    bool read = false, write = false, execute = false;
    bool copyOnWrite = false; // a private writable mapping of a file
};
// The process's address space from address 0 up to its last mapping, free
// ranges included, in address order; empty when it cannot be read.
std::vector<PlatVmRegion> plat_vm_regions();
