#include "engine/support/alloc_block.h"

#include <cstdlib>

#include "platform/runtime/exceptions.h"

static bool IsGlobalSize(int size) {
    return size >= GlobalMemoryThreshold;
}

std::unique_ptr<AllocRec> AllocBlock(int size) {
    auto rec = std::make_unique<AllocRec>();
    rec->Size = size;
    rec->FromGlobal = IsGlobalSize(size);
    // malloc(0) may answer null; a zero-sized block is still a valid block.
    rec->Memory = size >= 0 ? std::malloc(size > 0 ? static_cast<size_t>(size) : 1) : nullptr;
    if (!rec->Memory) {
        if (rec->FromGlobal) throw EAbort();
        throw EOutOfMemory();
    }
    return rec;
}

void FreeBlock(std::unique_ptr<AllocRec> rec) {
    if (!rec) return;
    // Both kinds are heap memory here, so the choice by size frees the same way.
    std::free(rec->Memory);
    rec->Memory = nullptr;
}
