/*
 * Combines a loading flag and an avoid-ad flag into a button's usable state and a spinning child.
 * Awake finds the child, the setters store their flag and recompute the state, and ShowLoading
 * starts or drops the turn. Update derives the angle from elapsed time and does nothing while no
 * turn is set.
 */
#include "ui/ad_button.h"

#include <cmath>

#include "engine/component_registry.h"
#include "engine/json_fields.h"
#include "engine/time.h"
#include "engine/transform.h"

namespace {

void ReadAdButton(AdButton& b, const rapidjson::Value& f, engine::SceneReadContext&) {
    b.interactable = engine::json::Bool(f, "interactable", b.interactable);
}

}  // namespace

namespace ui {
void RegisterAdButton() { engine::ComponentRegistry::Register<AdButton>("AdButton", ReadAdButton); }
}  // namespace ui

void AdButton::Awake() { loadTransform = transform()->Find("Loading"); }

void AdButton::SetIsLoading(bool loading) {
    _isLoading = loading;
    const bool waiting = loading && !_avoidAd;
    ShowLoading(waiting);
    interactable = !waiting && _interactable;
}

void AdButton::SetAvoidAd(bool avoid) {
    _avoidAd = avoid;
    SetIsLoading(_isLoading);
}

void AdButton::SetInteractable(bool value) {
    _interactable = value;
    interactable = value && !_isLoading;
}

void AdButton::ShowLoading(bool show) {
    engine::Transform* loading = loadTransform.get();
    if (!loading) return;
    loading->gameObject()->SetActive(show);
    StopRotation();
    if (!show) return;
    // The child's present angles become the base that Update adds the turn to, so a tilted child
    // keeps its tilt.
    rotationStart_ = loading->localEulerAngles();
    rotationElapsed_ = 0.0f;
    rotation_ = tweeny::from(0.0f).to(LOADING_ROTATE.z).during(uint32_t(kTurnSeconds * 1000.0f));
}

void AdButton::Update() {
    engine::Transform* loading = loadTransform.get();
    if (!rotation_ || !loading) return;
    // The remainder keeps the time within one turn: 1.9 s plus 0.2 s wraps to about 0.1 s, and the
    // tween is sought near 100 ms.
    rotationElapsed_ = std::fmod(rotationElapsed_ + engine::Time::unscaledDeltaTime(), kTurnSeconds);
    const float degrees = rotation_->seek(uint32_t(rotationElapsed_ * 1000.0f));
    loading->SetLocalEulerAngles(rotationStart_ + glm::vec3(0.0f, 0.0f, degrees));
}
