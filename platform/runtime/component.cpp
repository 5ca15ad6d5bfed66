#include "platform/runtime/component.h"

#include <algorithm>
#include <cstdio>
#include <exception>

#include "platform/runtime/component_p.h"

namespace platform_detail {
namespace {

// The targets of the entries now running, innermost last; a target that died
// meanwhile is nulled. Components whose Free() had to wait.
std::vector<TComponent*>& Entries() {
    static std::vector<TComponent*> entries;
    return entries;
}
std::vector<TComponent*>& Pending() {
    static std::vector<TComponent*> pending;
    return pending;
}

// Whether target sits inside component, by ownership or on screen.
bool IsInside(TComponent* target, const TComponent* component) {
    std::vector<TComponent*> todo{target};
    while (!todo.empty()) {
        TComponent* c = todo.back();
        todo.pop_back();
        if (c == nullptr) continue;
        if (c == component) return true;
        todo.push_back(c->Owner());
        if (c->ParentComponent() != c->Owner()) todo.push_back(c->ParentComponent());
    }
    return false;
}

bool Busy(const TComponent* component) {
    return std::any_of(Entries().begin(), Entries().end(),
                       [&](TComponent* t) { return t != nullptr && IsInside(t, component); });
}

void ReleasePending() {
    bool released = true;
    while (released) {
        released = false;
        for (TComponent* p : Pending()) {
            if (Busy(p)) continue;
            std::erase(Pending(), p);
            delete p;
            released = true;
            break;
        }
    }
}

}  // namespace

EntryGuard::EntryGuard(TComponent* target) : index_(Entries().size()) {
    Entries().push_back(target);
}

EntryGuard::~EntryGuard() {
    Entries().resize(index_);
    ReleasePending();
}

bool EntryGuard::Alive() const {
    TComponent* t = Entries()[index_];
    return t != nullptr && !t->InState(csDestroying);
}

int EntryDepth() {
    return static_cast<int>(Entries().size());
}

void ForgetComponent(TComponent* component) {
    std::replace(Entries().begin(), Entries().end(), component, static_cast<TComponent*>(nullptr));
    std::erase(Pending(), component);
}

bool FreeMustWait(TComponent* component) {
    return Busy(component);
}

void DeferFree(TComponent* component) {
    if (std::find(Pending().begin(), Pending().end(), component) == Pending().end())
        Pending().push_back(component);
}

namespace {

void (*&ExceptionRouter())(TComponent*) {
    static void (*router)(TComponent*) = nullptr;
    return router;
}

}  // namespace

void SetExceptionRouter(void (*router)(TComponent* sender)) {
    ExceptionRouter() = router;
}

void RouteCurrentException(TComponent* sender) {
    if (ExceptionRouter() != nullptr) {
        ExceptionRouter()(sender);
        return;
    }
    try {
        throw;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "unknown exception\n");
    }
}

}  // namespace platform_detail

TComponent::TComponent(TComponent* AOwner) {
    if (AOwner != nullptr) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
    SetState(csDestroying, true);
    platform_detail::ForgetComponent(this);
    // The class library frees owned components last to first.
    while (!components_.empty()) delete components_.back();
    if (owner_ != nullptr) owner_->RemoveComponent(this);
}

void TComponent::InsertComponent(TComponent* component) {
    if (component == nullptr || component->owner_ == this) return;
    if (component->owner_ != nullptr) component->owner_->RemoveComponent(component);
    components_.push_back(component);
    component->owner_ = this;
}

void TComponent::RemoveComponent(TComponent* component) {
    if (component == nullptr || component->owner_ != this) return;
    std::erase(components_, component);
    component->owner_ = nullptr;
}

void TComponent::Destroying() {
    SetState(csDestroying, true);
}

void TComponent::SetState(TComponentStateItem state, bool on) {
    if (on)
        state_ |= 1u << state;
    else
        state_ &= ~(1u << state);
}

void TComponent::Free() {
    if (platform_detail::FreeMustWait(this)) {
        Destroying();
        platform_detail::DeferFree(this);
        return;
    }
    delete this;
}
