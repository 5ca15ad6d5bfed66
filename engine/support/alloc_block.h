#pragma once

#include <memory>

#include "platform/runtime/object.h"

// One block of raw memory. Large blocks were taken from the system's global
// memory where the engine was first written; here every block is heap
// memory, but the record still tells which way the size decided, because
// FreeBlock decides again from Size and both must agree.
class AllocRec : public TObject {
  public:
    void* Memory = nullptr;
    int Size = 0;
    bool FromGlobal = false;  // the size reached the global-memory threshold
};

// Blocks of this many bytes or more count as global memory.
constexpr int GlobalMemoryThreshold = 65280;

// A block of Size bytes. A refused large block raises the silent EAbort, a
// refused small one EOutOfMemory, as the two system allocators did.
std::unique_ptr<AllocRec> AllocBlock(int size);
// Releases the block and its record.
void FreeBlock(std::unique_ptr<AllocRec> rec);
