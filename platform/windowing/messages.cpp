#include "platform/windowing/messages.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <unordered_map>

#include "platform/runtime/component_p.h"
#include "platform/windowing/application.h"
#include "platform/windowing/controls.h"
#include "platform/windowing/controls_p.h"

namespace platform_detail {
namespace {

// Handles are numbers, never reused, so a stale handle finds nothing.
struct HiddenWindow {
    TComponent* owner;
    TWndMethod method;
};

struct HandleTable {
    uintptr_t next = 1;
    std::unordered_map<uintptr_t, TWinControl*> controls;
    std::unordered_map<uintptr_t, HiddenWindow> hidden;
};

HandleTable& Handles() {
    static HandleTable table;
    return table;
}

HiddenWindow* FindHidden(HWND window) {
    auto it = Handles().hidden.find(reinterpret_cast<uintptr_t>(window));
    return it != Handles().hidden.end() ? &it->second : nullptr;
}

void DeliverHidden(HWND window, TMessage& message) {
    HiddenWindow* w = FindHidden(window);
    if (w == nullptr || w->owner->InState(csDestroying)) return;
    // The method may release the window while it runs: it works on a copy.
    TWndMethod method = w->method;
    EnterComponent(w->owner, [&] { method(message); });
}

const QEvent::Type PostedMessageType = static_cast<QEvent::Type>(QEvent::registerEventType());

class PostedMessage : public QEvent {
  public:
    PostedMessage(HWND target, const TMessage& message)
        : QEvent(PostedMessageType), target(target), message(message) {}
    HWND target;
    TMessage message;
};

void Deliver(TWinControl* control, TMessage& message) {
    EnterComponent(control, [&] { control->WndProc(message); });
}

// One receiver for every posted message keeps them in the order of posting.
class MessageQueue : public QObject {
  public:
    bool event(QEvent* e) override {
        if (e->type() != PostedMessageType) return QObject::event(e);
        auto* pm = static_cast<PostedMessage*>(e);
        if (FindHidden(pm->target) != nullptr) {
            DeliverHidden(pm->target, pm->message);
            return true;
        }
        TWinControl* control = FindControl(pm->target);
        // The window went after the message was posted: no one to tell.
        if (control != nullptr && !control->InState(csDestroying)) Deliver(control, pm->message);
        return true;
    }
};

MessageQueue* Queue() {
    static MessageQueue* queue = [] {
        TApplication::Initialize();
        return new MessageQueue();
    }();
    return queue;
}

}  // namespace

HWND RegisterHandle(TWinControl* control) {
    const uintptr_t id = Handles().next++;
    Handles().controls[id] = control;
    return reinterpret_cast<HWND>(id);
}

void UnregisterHandle(HWND handle) {
    Handles().controls.erase(reinterpret_cast<uintptr_t>(handle));
}

}  // namespace platform_detail

TWinControl* FindControl(HWND window) {
    auto& controls = platform_detail::Handles().controls;
    auto it = controls.find(reinterpret_cast<uintptr_t>(window));
    return it != controls.end() ? it->second : nullptr;
}

bool IsWindow(HWND window) {
    return FindControl(window) != nullptr || platform_detail::FindHidden(window) != nullptr;
}

HWND AllocateHWnd(TComponent* Owner, TWndMethod Method) {
    auto& handles = platform_detail::Handles();
    const uintptr_t id = handles.next++;
    handles.hidden[id] = platform_detail::HiddenWindow{Owner, std::move(Method)};
    return reinterpret_cast<HWND>(id);
}

void DeallocateHWnd(HWND window) {
    platform_detail::Handles().hidden.erase(reinterpret_cast<uintptr_t>(window));
}

bool PostMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(window)) return false;
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    QCoreApplication::postEvent(platform_detail::Queue(),
                                new platform_detail::PostedMessage(window, m));
    return true;
}

LRESULT SendMessage(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (platform_detail::FindHidden(window) != nullptr) {
        TMessage m;
        m.Msg = msg;
        m.WParam = wParam;
        m.LParam = lParam;
        platform_detail::DeliverHidden(window, m);
        return m.Result;
    }
    TWinControl* control = FindControl(window);
    if (control == nullptr || control->InState(csDestroying)) return 0;
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    platform_detail::Deliver(control, m);
    return m.Result;
}
