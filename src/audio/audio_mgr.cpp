/*
 * Turns a request by id, define or asset into a sound object. Play finds the record; an idle
 * cached entity is activated again, otherwise PlayAudio gets the configuration, loading it if
 * needed, and MakeEntity builds the object. The manager never starts a source itself: the entity
 * does so in Start or OnEnable. Records belong to the run's manager, while volume levels, the id
 * counter and the mute flag are held by the engine's services.
 */
#include "audio/audio_mgr.h"

#include <stdexcept>

#include "audio/game_sound.h"
#include "core/coroutine_helper.h"
#include "core/glog.h"
#include "core/run.h"
#include "engine/game_object.h"
#include "loading/xloader.h"
#include "util/log.h"

namespace {

// The player's levels and the id counter. The process root holds them: a
// restart keeps the volume the player chose.
struct Levels {
    int32_t configId = 10000;
    std::array<float, 3> volume{1.0f, 1.0f, 1.0f};
    // The sound components reach the manager through their hook, installed
    // once: scripts may replace it.
    Levels() {
        GameSound::Play = [](const std::string& define) { AudioMgr::Play(define); };
    }
};

Levels& TheLevels() { return engine::Services::Current().Get<Levels>(); }

bool Playing(const AudioEntity& entity) {
    engine::AudioSource* source = entity.audioSource();
    return source && source->isPlaying();
}

}  // namespace

// Fetched for the effect of the Levels constructor, which installs the GameSound hook.
AudioMgr::AudioMgr() { TheLevels(); }

AudioMgr& AudioMgr::Instance() { return core::Run().Get<AudioMgr>(); }

int32_t& AudioMgr::ConfigID() { return TheLevels().configId; }

void AudioMgr::RegisterConfig(int32_t id, const std::string& define, const std::string& resPath, bool cache,
                              bool ignorePause) {
    AudioMgr& self = Instance();
    // Both checks come before the first write, so a refused registration leaves the maps as they
    // were.
    if (self.idMap_.contains(id)) throw std::invalid_argument("an audio config with id " + std::to_string(id) + " is registered");
    // A sound played from an asset only lends its name: a registration takes the name over.
    if (auto it = self.defineMap_.find(define); it != self.defineMap_.end() && it->second->define)
        throw std::invalid_argument("an audio config with define " + define + " is registered");
    auto prop = std::make_shared<AudioProp>();
    prop->define = define;
    prop->id = id;
    prop->res = resPath;
    prop->cache = cache;
    prop->ignorePause = ignorePause;
    self.idMap_.emplace(id, prop);
    // Replaces the entry an asset may have left under this name; that asset keeps its own record
    // in configMap_.
    self.defineMap_.insert_or_assign(define, prop);
}

void AudioMgr::Play(int32_t id, std::function<void(int32_t)>) {
    AudioMgr& self = Instance();
    auto it = self.idMap_.find(id);
    if (it == self.idMap_.end()) {
        util::LogError("[AudioManager.Play]: Can't find id({0}) audio config!", id);
        return;
    }
    self.PlayProp(it->second);
}

void AudioMgr::Play(const std::string& define, std::function<void(int32_t)>) {
    AudioMgr& self = Instance();
    auto it = self.defineMap_.find(define);
    if (it == self.defineMap_.end()) {
        util::LogError("[AudioManager.Play]: Can't find define({0}) audio config!", define);
        return;
    }
    self.PlayProp(it->second);
}

void AudioMgr::PlayProp(const PropPtr& prop) {
    if (AudioEntity* entity = prop->audio.get()) {
        // Activating an idle entity runs its OnEnable, which plays again. Before its Start an
        // entity has no source yet and is already active, so a second request in that time adds no
        // second sound.
        if (!entity->audioSource() || !Playing(*entity)) {
            entity->gameObject()->SetActive(true);
            return;
        }
        entity->autoDestroy = true;  // overlapped: the older one ends itself
    }
    PlayAudio(prop);
}

void AudioMgr::PlayAudio(const PropPtr& prop) {
    // Requests made during a load are dropped: three plays before it completes give one sound.
    if (prop->isLoading) return;
    prop->isLoading = true;
    if (prop->config) {
        prop->isLoading = false;
        MakeEntity(prop, prop->config);
        return;
    }
    // The callback shares ownership of the record, so Clear may drop it from the maps meanwhile.
    // The manager is looked up on completion instead of being captured, as the run may have
    // changed by then. The config goes to the entity and is not stored in the record.
    XLoader::LoadAsync<AudioConfig>(prop->res, [prop](std::shared_ptr<AudioConfig> config) {
        prop->isLoading = false;
        if (!config) {
            util::LogError("[AudioManager.PlayAudio]: {0} Can't Load!", prop->res);
            return;
        }
        Instance().MakeEntity(prop, config);
    });
}

void AudioMgr::MakeEntity(const PropPtr& prop, const std::shared_ptr<AudioConfig>& config) {
    auto go = engine::GameObject::Create(config->GetName(), nullptr);
    go->transform().SetParent(objectContainer.get(), false);
    go->SetActive(true);
    AudioEntity* entity = go->AddComponent<AudioEntity>();
    if (!entity) {
        util::LogError("[AudioManager.PlayAudio]: {0} Missing XAuido Component!", prop->res);
        return;
    }
    // The entity reads these fields in its Start, so they must be set before that runs.
    entity->config = config;
    entity->ignorePause = prop->ignorePause;
    // A cached entity is remembered and only deactivated at its end, ready for reuse. Others are
    // not remembered, so overlapping plays each get their own object.
    if (prop->cache) {
        entity->autoDestroy = false;
        prop->audio = entity;
    } else {
        entity->autoDestroy = true;
    }
    entity->id = prop->id;
}

void AudioMgr::Play(const std::shared_ptr<AudioConfig>& config, std::function<void(const PropPtr&)> callback) {
    if (!config) return;
    AudioMgr& self = Instance();
    // Assets keep their own records: one named like a registered define does not take its id.
    PropPtr& slot = self.configMap_[config->GetName()];
    // Records go by asset name: the config of the first play also serves later plays under that
    // name.
    if (!slot) {
        slot = std::make_shared<AudioProp>();
        slot->id = ConfigID()++;
        slot->res = config->GetName();
        slot->cache = true;
        slot->ignorePause = true;
        slot->config = config;
        self.defineMap_.try_emplace(config->GetName(), slot);  // playable by name unless a define has it
    }
    // slot refers into the map, and a callback that calls Clear would destroy it; the copy keeps
    // the record alive.
    PropPtr prop = slot;
    if (AudioEntity* entity = prop->audio.get()) {
        if (Playing(*entity)) {
            entity->autoDestroy = true;
        } else {
            entity->gameObject()->SetActive(true);
            if (callback) callback(prop);
            return;
        }
    }
    self.PlayAudio(prop);
    if (callback) callback(prop);
}

void AudioMgr::Stop(int32_t id) {
    engine::Transform* container = Instance().objectContainer.get();
    if (!container) return;
    // Stop destroys or deactivates objects and may change the container's children, so the matches
    // are collected before the first is stopped. Inactive children are idle cached sounds and are
    // skipped.
    std::vector<AudioEntity*> hits;
    for (int32_t i = 0; i < container->childCount(); ++i) {
        engine::GameObject* child = container->GetChild(i)->gameObject();
        if (!child->activeSelf()) continue;
        if (auto* entity = child->GetComponent<AudioEntity>(); entity && entity->id == id) hits.push_back(entity);
    }
    for (AudioEntity* entity : hits) entity->Stop();
}

void AudioMgr::SetVolumeLevel(int32_t index, float volume) {
    if (index < 0) throw std::out_of_range("volume level index " + std::to_string(index));
    // An index of 3 or more is ignored, matching GetVolumeLevel, which answers 1.0 for it.
    // Entities copy their level in Start, so a change reaches those started afterwards.
    if (index < 3) TheLevels().volume[static_cast<size_t>(index)] = volume;
}

float AudioMgr::GetVolumeLevel(int32_t index) {
    if (index < 0) throw std::out_of_range("volume level index " + std::to_string(index));
    return index < 3 ? TheLevels().volume[static_cast<size_t>(index)] : 1.0f;
}

// The flag is read when an entity begins to play; sounds already playing go on.
void AudioMgr::Mute(bool mute) { GameSound::mute() = mute; }

// Drops the records, not the sound objects: what is playing runs to its end, and Stop still finds
// it by id through the container.
void AudioMgr::Clear() {
    defineMap_.clear();
    configMap_.clear();
    idMap_.clear();
}

// The result points into the map and is valid only until its entry is removed, as by Clear.
const AudioMgr::PropPtr* AudioMgr::FindDefine(const std::string& define) const {
    auto it = defineMap_.find(define);
    return it == defineMap_.end() ? nullptr : &it->second;
}

const AudioMgr::PropPtr* AudioMgr::FindId(int32_t id) const {
    auto it = idMap_.find(id);
    return it == idMap_.end() ? nullptr : &it->second;
}
