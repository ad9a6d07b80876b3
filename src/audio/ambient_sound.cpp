/*
 * Plays random clips on one audio source, with a pause between them. Start finds or adds the
 * source. Update adds frame time to lastPlay_ and, once that exceeds the interval, takes an index
 * from Pick and plays the clip as a one-shot. The list is read anew for each clip, so it may
 * change while the component runs.
 */
#include "audio/ambient_sound.h"

#include <cmath>

#include <rapidjson/document.h>

#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/json_check.h"
#include "engine/json_fields.h"
#include "engine/random.h"
#include "engine/time.h"
#include "loading/xloader.h"
#include "util/log.h"

namespace {

// "interval": seconds between clips; "sounds": ["audio/wind.wav", ...], asset
// paths loaded through XLoader (one that does not load: one error line, left out).
void ReadFields(AmbientSound& a, const rapidjson::Value& f, engine::SceneReadContext&) {
    const float interval = engine::json::Float(f, "interval", a.interval);
    // Update tests lastPlay_ <= interval: with NaN that is false, so a clip would start on each
    // frame; with positive infinity none would ever start.
    if (std::isfinite(interval)) a.interval = interval;
    else
        util::LogError("[AmbientSound] interval is not finite; it stays {0}", a.interval);
    engine::json::FieldAudit::Note(f, "sounds", engine::json::FieldKind::Array);
    const auto sounds = f.FindMember("sounds");
    if (sounds == f.MemberEnd() || !sounds->value.IsArray()) return;
    a.sounds.clear();
    for (const auto& entry : sounds->value.GetArray()) {
        // An entry that is not a string becomes an empty path and ends in the same error branch as
        // a failed load.
        const std::string path = entry.IsString() ? entry.GetString() : std::string();
        auto clip = path.empty() ? nullptr : XLoader::Load<engine::AudioClip>(path);
        if (clip) a.sounds.push_back(std::move(clip));
        else
            util::LogError("[AmbientSound] sounds: '{0}' did not load as an audio clip; it is left out", path);
    }
}

int32_t UniformRange(int32_t min, int32_t max) { return engine::Random::Range(min, max); }

}  // namespace

namespace audio {
void RegisterAmbientSound() { engine::ComponentRegistry::Register<AmbientSound>("AmbientSound", ReadFields); }
}  // namespace audio

void AmbientSound::Start() {
    engine::AudioSource* source = GetComponent<engine::AudioSource>();
    if (!source) source = gameObject()->AddComponent<engine::AudioSource>();
    source->playOnAwake = false;
    source->loop = false;
    audioSource_ = source;
}

int32_t AmbientSound::Pick() {
    const auto& range = Range ? Range : UniformRange;
    const int32_t count = static_cast<int32_t>(sounds.size());
    int32_t index = range(0, count);
    // One redraw makes a repeat rarer, not impossible: with 4 clips its chance falls from 1/4 to
    // 1/16. A single clip gives 0 both times.
    if (index == prevIndex_) index = range(0, count);
    prevIndex_ = index;
    return index;
}

void AmbientSound::Update() {
    lastPlay_ += engine::Time::deltaTime();
    if (lastPlay_ <= interval) return;
    engine::AudioSource* source = audioSource_.get();
    // Must come before Pick, whose index would be out of range for an empty list. Resetting the
    // clock limits the error to one per interval.
    if (sounds.empty() || !source) {
        util::LogError("[AmbientSound] {0} has no clip to play", name());
        lastPlay_ = 0;
        return;
    }
    const auto& clip = sounds[static_cast<size_t>(Pick())];
    source->PlayOneShot(clip);
    // Starting below zero counts the interval from the clip's end: a 3 second clip sets -3, so
    // with interval 5 the next one starts after just over 8 seconds.
    lastPlay_ = clip ? -clip->length() : 0;
}
