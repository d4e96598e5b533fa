// toolkit/memory_savers.h: the registry of objects that can give memory back
// when an allocation fails, and the call features make before retrying one.
//
// Calling pattern: allocate; on null call ensure_free_memory(); when it
// answers true allocate once more with the same size. Savers are made,
// destroyed and asked on the user-interface thread only; the list is not locked.
#pragma once

bool release_memory_from_savers();

class CMemorySaver {
  public:
    // Pushes the saver on the front of the list (the newest is asked first).
    CMemorySaver();
    // Unlinks the saver; it must be in the list.
    virtual ~CMemorySaver();
    CMemorySaver(const CMemorySaver&) = delete;
    CMemorySaver& operator=(const CMemorySaver&) = delete;

    // Drops what the object can spare: true when something was freed.
    virtual bool ReleaseMemory() = 0;

  private:
    friend bool release_memory_from_savers();
    CMemorySaver* next_ = nullptr;
};

// Asks the savers from the newest on until one frees something; false for an
// empty list or when none did.
bool release_memory_from_savers();
// Asks for a 10000-byte reserve, then asks the savers; true when either gave
// memory. Both are always done, in that order.
bool ensure_free_memory();
