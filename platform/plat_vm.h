// platform/plat_vm.h: reserved address space committed a range at a time, and
// the machine's memory figures.
//
// A reservation is inaccessible address space; committing makes a page-
// aligned range inside it readable and writable (its content is then zero or
// what it held before a decommit's pages were reused: callers assume
// nothing); decommitting gives the pages back to the system. Thread-safe.
#pragma once
#include <cstddef>
#include <cstdint>

// Reserves `size` bytes of address space; null when it cannot be had.
void* plat_vm_reserve(std::size_t size);
// Makes the pages of [address, address + size) usable; false when they cannot be had.
bool plat_vm_commit(void* address, std::size_t size);
// Gives the pages of [address, address + size) back and makes them inaccessible.
bool plat_vm_decommit(void* address, std::size_t size);
// Releases a whole reservation made by plat_vm_reserve; null is ignored.
void plat_vm_release(void* address, std::size_t size);
// Bytes per virtual-memory page.
std::size_t plat_vm_page_size();
// Bytes of physical memory in the machine.
uint64_t plat_physical_memory();
