/*
 * Routes a component's questions and requests to whatever owns the answer. The object, its name
 * and its transform are reached through gameObject_, which may be null, so each accessor tests it
 * first. SetEnabled stores the flag and leaves the life-cycle calls to detail::Lifecycle,
 * coroutines go to Tasks with this component as their owner, and named messages are looked up in a
 * list of handlers before OnMessage is asked.
 */
#include "engine/component.h"

#include "engine/detail/invoke.h"
#include "engine/detail/runtime.h"
#include "engine/log.h"

namespace engine {

namespace detail {
void ReportCallbackException(const Component& c, const char* what, const char* message) {
    const GameObject* go = c.gameObject();
    Log::Error(std::string("[Engine] ") + what + " of a component on '" + (go ? go->name() : std::string("?")) +
               "' failed: " + message);
}
}  // namespace detail

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? &gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
    static const std::string none;
    return gameObject_ ? gameObject_->name() : none;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The flag is already stored, so a component that is not attached keeps the setting without
    // any life-cycle call.
    if (!gameObject_ || isTransform_ || IsDestroyed()) return;
    if (enabled) detail::Lifecycle::ActivateComponent(*this);
    else detail::Lifecycle::DeactivateComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && !IsDestroyed();
}

Coroutine Component::StartCoroutine(Task<> task) { return Tasks::Start(std::move(task), this); }

void Component::StopCoroutine(const Coroutine& handle) {
    auto state = handle.state().lock();
    // A handle whose state is gone, or that another component owns, is ignored.
    if (state && state->owner == this) Tasks::Stop(handle);
}

void Component::StopAllCoroutines() { Tasks::StopAllOf(this); }

void Component::RegisterMessage(std::string method, MessageHandler handler) {
    // Registering a name again replaces its handler in place, so each name occurs once in the
    // list.
    for (auto& [name, h] : messageHandlers_)
        if (name == method) {
            h = std::move(handler);
            return;
        }
    messageHandlers_.emplace_back(std::move(method), std::move(handler));
}

bool Component::OnMessage(const std::string&, const std::string&) { return false; }

bool Component::DeliverMessage(const std::string& method, const std::string& arg) {
    if (IsDestroyed()) return false;
    for (auto& [name, h] : messageHandlers_)
        if (name == method && h) {
            auto handler = h;  // the handler may replace itself
            handler(arg);
            return true;
        }
    return OnMessage(method, arg);
}

}  // namespace engine
