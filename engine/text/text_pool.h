#pragma once

#include <cstddef>
#include <memory>
#include <vector>

// The texts of a document's finished blocks, packed one after another into
// large pieces. A long document has very many short texts; an allocation of
// their own would cost each of them about as much again as it holds.
class TTextPool {
  public:
    // Room for n bytes, valid until Clear or the pool's end.
    char* Allocate(size_t n);
    // Lets go of every text at once: the blocks holding them are gone.
    void Clear();

  private:
    static constexpr size_t PieceSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> pieces_;
    // The texts too long to share a piece, each in one of its own.
    std::vector<std::unique_ptr<char[]>> large_;
    // A piece kept from the last document, used before a new one is made.
    std::unique_ptr<char[]> spare_;
    // What is left of the current piece.
    char* next_ = nullptr;
    size_t left_ = 0;
};
