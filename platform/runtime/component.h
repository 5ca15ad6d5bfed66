#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/runtime/object.h"

// Components own the components made with them as owner: an owner frees what
// it owns when it goes, and a component that goes first leaves its owner's
// list. Free() is the way to let a component go that may be busy: while one of
// its own handlers (or one of a control inside it) is running, the release
// waits until that handler has returned; a direct delete is only for
// components that are certainly idle.

// An event without arguments besides its sender.
using TNotifyEvent = std::function<void(TObject* Sender)>;

enum TComponentStateItem { csLoading, csDesigning, csDestroying };

class TComponent : public TObject {
  public:
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    TComponent* Owner() const { return owner_; }
    int ComponentCount() const { return static_cast<int>(components_.size()); }
    TComponent* Components(int index) const { return components_.at(static_cast<size_t>(index)); }
    // Moves a component between owners (the class library's InsertComponent/RemoveComponent).
    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);

    const std::string& Name() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    intptr_t Tag() const { return tag_; }
    void SetTag(intptr_t tag) { tag_ = tag; }

    bool InState(TComponentStateItem state) const { return (state_ & (1u << state)) != 0; }
    // Marks the component as being freed: its windows stop delivering events
    // (and a control leaves the screen at once, even when its release waits).
    virtual void Destroying();

    // Deletes the component now, or, while a handler of it or of a control
    // inside it is running, as soon as the last such handler returns.
    void Free();

    // The component this one sits in on screen (a control's parent), besides
    // its owner: a busy child keeps its parent's release waiting too.
    virtual TComponent* ParentComponent() const { return nullptr; }

  protected:
    void SetState(TComponentStateItem state, bool on);

  private:
    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    std::string name_;
    intptr_t tag_ = 0;
    uint32_t state_ = 0;
};

// Frees the component and clears the pointer (the class library's FreeAndNil).
template <typename T>
void FreeAndNil(T*& component) {
    T* c = component;
    component = nullptr;
    if (c != nullptr) c->Free();
}
