#pragma once
// A button with a loading state: while an ad loads it is disabled and its
// child "Loading" spins (one turn per 2 s of unscaled time, for ever), unless
// avoidAd says the button works without the ad.
#include <optional>

#include <glm/glm.hpp>
#include <tweeny/tweeny.h>

#include "engine/ref.h"
#include "engine/ui/button.h"

class AdButton : public engine::ui::Button {
public:
    static inline const glm::vec3 LOADING_ROTATE{0.0f, 0.0f, 360.0f};
    static constexpr float kTurnSeconds = 2.0f;

    AdButton() = default;
    AdButton(const AdButton& other)
        : engine::ui::Button(other), _isLoading(other._isLoading), _interactable(other._interactable),
          _avoidAd(other._avoidAd) {}

    bool isLoading() const { return _isLoading; }
    void SetIsLoading(bool loading);
    bool avoidAd() const { return _avoidAd; }
    void SetAvoidAd(bool avoid);
    // The button's actual state.
    bool IsInteractable() const { return interactable; }
    void SetInteractable(bool value);

    engine::Ref<engine::Transform> loadTransform;
    bool rotating() const { return rotation_.has_value(); }

    void Awake() override;
    void Update() override;
    void OnDestroy() override { StopRotation(); }

private:
    void ShowLoading(bool show);
    void StopRotation() { rotation_.reset(); }

    bool _isLoading = false;
    bool _interactable = true;
    bool _avoidAd = false;
    // The turn: degrees by milliseconds, the default easing; restarted each loop.
    std::optional<tweeny::tween<float>> rotation_;
    glm::vec3 rotationStart_{0.0f};
    float rotationElapsed_ = 0.0f;
};
