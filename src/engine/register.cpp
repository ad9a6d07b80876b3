/*
 * Gathers the registration functions of the engine's types and runs them in a fixed order, once
 * per process. A new type needs both a declaration here, in the namespace that defines it, and a
 * call inside Register; with the declaration alone the code still builds, but the type stays
 * unregistered.
 */
#include "engine/register.h"

#include <mutex>

namespace engine {

// Defined beside the types they register.
void RegisterAnimator();
void RegisterAnimatorController();
void RegisterSkeletonDataAsset();
void RegisterAudioClip();
void RegisterAudioSource();
void RegisterCanvasScaler();
void RegisterLineRenderer();
void RegisterParticleSystem();
void RegisterSpriteRenderer();
void RegisterTrailRenderer();
void RegisterCollider();
void RegisterRigidbody();
void RegisterCamera();
void RegisterColliderGizmos();
namespace demo {
void RegisterDemoComponents();
}  // namespace demo
namespace ui {
void RegisterButton();
void RegisterCanvas();
void RegisterCanvasGroup();
void RegisterImage();
void RegisterRectMask2d();
void RegisterRectTransform();
void RegisterScrollRect();
void RegisterScrollbar();
void RegisterText();
void RegisterToggle();
}  // namespace ui

void Register() {
    static std::once_flag once;
    // Threads that arrive during the first run wait for it to finish, so the types are registered
    // whenever Register returns. If a function throws, the next call runs the whole list again.
    std::call_once(once, [] {
        RegisterAnimator();
        RegisterAnimatorController();
        RegisterSkeletonDataAsset();
        RegisterAudioClip();
        RegisterAudioSource();
        RegisterCanvasScaler();
        demo::RegisterDemoComponents();
        RegisterLineRenderer();
        RegisterParticleSystem();
        RegisterSpriteRenderer();
        RegisterTrailRenderer();
        RegisterCollider();
        RegisterRigidbody();
        RegisterCamera();
        RegisterColliderGizmos();
        ui::RegisterButton();
        ui::RegisterCanvas();
        ui::RegisterCanvasGroup();
        ui::RegisterImage();
        ui::RegisterRectMask2d();
        ui::RegisterRectTransform();
        ui::RegisterScrollRect();
        ui::RegisterScrollbar();
        ui::RegisterText();
        ui::RegisterToggle();
    });
}

}  // namespace engine
