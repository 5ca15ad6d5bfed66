#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/runtime/object.h"

class TStream;

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A list of byte strings, each with an attached untyped object pointer
// (never owned). Look-ups by text ignore case of every letter of the ANSI
// code page (AnsiSameText), and a sorted list keeps the order of AnsiCompareText.
class TStrings : public TObject {
  public:
    virtual int Count() const = 0;
    virtual const std::string& Strings(int index) const = 0;
    virtual void Put(int index, const std::string& s) = 0;
    virtual void* Objects(int index) const = 0;
    virtual void PutObject(int index, void* object) = 0;
    virtual int AddObject(const std::string& s, void* object) = 0;
    virtual void InsertObject(int index, const std::string& s, void* object) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual int IndexOf(const std::string& s) const;

    const std::string& operator[](int index) const { return Strings(index); }
    int Add(const std::string& s) { return AddObject(s, nullptr); }
    void Insert(int index, const std::string& s) { InsertObject(index, s, nullptr); }
    int IndexOfObject(const void* object) const;
    void AddStrings(const TStrings& other);
    void Assign(const TStrings& other);

    // Lines joined by CR LF, each line ended; setting splits at CR LF, CR or LF.
    std::string Text() const;
    void SetText(const std::string& text);
    // Comma-separated, with quotes around items that hold blanks, commas or quotes.
    std::string CommaText() const;
    void SetCommaText(const std::string& text);

    // Name=Value lines.
    std::string Names(int index) const;
    std::string Values(const std::string& name) const;
    void SetValue(const std::string& name, const std::string& value);
    int IndexOfName(const std::string& name) const;

    void LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    void LoadFromFile(const std::string& fileName);
    // LoadFromFile of a regular file of at most maxSize bytes (see
    // TMemoryStream::LoadFromRegularFile); the lines stay unchanged on failure.
    void LoadFromRegularFile(const std::string& fileName, int64_t maxSize);
    void SaveToFile(const std::string& fileName) const;
};

class TStringList : public TStrings {
  public:
    int Count() const override { return static_cast<int>(items_.size()); }
    const std::string& Strings(int index) const override;
    void Put(int index, const std::string& s) override;
    void* Objects(int index) const override;
    void PutObject(int index, void* object) override;
    // In a sorted list the string goes to its place; a duplicate is dropped
    // (dupIgnore, answering the index of the one present) or refused (dupError).
    int AddObject(const std::string& s, void* object) override;
    void InsertObject(int index, const std::string& s, void* object) override;
    void Delete(int index) override;
    void Clear() override { items_.clear(); }
    int IndexOf(const std::string& s) const override;

    // Binary search of a sorted list, ignoring case: true when found; index is
    // where it is or where it would go.
    bool Find(const std::string& s, int& index) const;
    void Sort();
    void Exchange(int index1, int index2);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates duplicates) { duplicates_ = duplicates; }

  private:
    struct Item {
        std::string text;
        void* object;
    };
    void CheckIndex(int index) const;
    std::vector<Item> items_;
    bool sorted_ = false;
    TDuplicates duplicates_ = dupIgnore;
};
