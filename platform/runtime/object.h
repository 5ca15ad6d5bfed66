#pragma once

// The root of every class the system's code derives from: a virtual
// destructor, so owning lists can free any item through a base pointer.
class TObject {
  public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;
};
