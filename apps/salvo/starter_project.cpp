/*
 * Produces the files of a small sample project in memory, as pairs of relative path and content;
 * the caller writes them. Most are fixed texts, the two Lua files get the project name filled in,
 * and the sound clip is computed. The texts refer to each other by asset path, scene object path
 * and module name, so renaming one means changing the others and the path list at the end.
 */
#include "starter_project.h"

#include <cmath>
#include <cstdint>
#include <numbers>

namespace {

// The directory matches the game folder below Assets/Linked/BundledRes, where the note, the spark
// and the beep are placed. Moving them means changing the rule as well.
constexpr const char* kProjectJson = R"({
  "bundleRules": [
    { "directory": "game/", "rule": "PackToRootFolder" }
  ]
}
)";

// Nothing listens there until salvo-serve does: the first boot runs what is installed.
constexpr const char* kSettingsJson = R"({
  "gateway": { "host": "127.0.0.1:8443" }
}
)";

// The host's objects (docs/package.md, Loader) and a list on the canvas.
constexpr const char* kLoaderScene = R"({
  "objects": [
    {"name": "Game", "components": [{"type": "Game"}]},
    {"name": "UI", "children": [
      {"name": "Canvas", "components": [
        {"type": "Canvas", "fields": {"renderMode": 0}},
        {"type": "CanvasScaler", "fields": {"uiScaleMode": 1, "referenceResolution": [1920, 1080], "screenMatchMode": 1}},
        {"type": "RectTransform"}
      ], "children": [
        {"name": "booting", "active": false, "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}}]},
        {"name": "prebreaking", "active": false, "components": [
          {"type": "RectTransform", "fields": {"sizeDelta": [960, 560]}}]},
        {"name": "Scores", "components": [
          {"type": "RectTransform", "fields": {"sizeDelta": [800, 600]}},
          {"type": "ScrollRect", "fields": {"horizontal": false, "movementType": 1}},
          {"type": "VirtualList", "fields": {"layoutType": 1, "spacing": 4, "modelList": [{"model": "UI/Canvas/Scores/Row"}]}}
        ], "children": [
          {"name": "Row", "components": [
            {"type": "RectTransform", "fields": {"sizeDelta": [800, 80]}},
            {"type": "Text", "fields": {"text": "", "fontSize": 32, "alignment": 3}}]}
        ]}
      ]}
    ]}
  ]
}
)";

// A scene without objects, which still has to be valid JSON with an object list.
constexpr const char* kReLoaderScene = "{ \"objects\": [] }\n";

// Relies on the other constants: the module game.motd, the three assets under game/, and the scene
// path UI/Canvas/Scores with its Row child. NAME is a placeholder wherever it occurs, so the
// script cannot use that word for anything else. Item indexes start at 0 and Lua tables at 1,
// hence the + 1: index 0 shows scores[1], "Player 1: 990 points", and index 49 shows "Player 50:
// 500 points".
constexpr const char* kMain = R"(-- The entry module: the host requires it once the update is done; from here
-- the scripts drive the game.
local motd = require "game.motd"

XLuaHelper.CloseBootScreen()
-- This release runs: keep it (a release whose entry module fails twice is taken back).
Updater.ConfirmRelease()
print("[NAME] version " .. GHelper.GameVersion() .. ": " .. motd.Text())

-- An asset, by its path below Assets/Linked/BundledRes.
local note = XLoader.Load("game/note.asset")
print("[NAME] loaded game/note.asset: " .. note.bytes)

-- A sound: its configuration names the clip and the volume.
AudioMgr.Play(XLoader.Load("game/beep.asset"), function(sound)
    print("[NAME] sound " .. sound.res .. " playing")
end)

-- A list: the Loader scene's UI/Canvas/Scores makes rows only for the entries in view.
local scores = {}
for i = 1, 50 do
    scores[i] = string.format("Player %d: %d points", i, 1000 - i * 10)
end
local list = GameObject.Find("UI/Canvas/Scores"):GetComponent("VirtualList")
list:SetDelegate({
    OnGetItemName = function() return "Row" end,
    OnItemEnter = function(item)
        item.gameObject:GetComponent("Text").text = scores[item.index + 1]
    end,
})
list:Fill(#scores, false)
local rows = GameObject.Find("UI/Canvas/Scores/Viewport/List Containner").transform
print("[NAME] list of " .. list.count .. " scores, " .. rows.childCount .. " rows in view")

-- An effect: a burst of sparks at the origin that lasts half a second. Its
-- bundle loads in the background; a second after the effect came, the game ends itself.
EffectMgr.Instance:InitialCacheStrategy()
EffectMgr.Generate(nil, Vector3(0, 0, 0), Vector3(0, 0, 0), "game/spark.asset", 0.5, function(effect)
    print("[NAME] effect " .. effect.gid .. " spawned")
    XLuaHelper.Yieldk(WaitForSeconds(1), function()
        print("[NAME] done")
        Application.Quit()
    end)
end)
)";

// The path game/motd.lua in the file list and the require of game.motd in the main script must
// agree. Text is the one function the main script calls.
constexpr const char* kMotd = R"(-- The message of the day: a module of its own, so a content release can change it.
local M = {}

function M.Text()
    return "Welcome to NAME"
end

return M
)";

constexpr const char* kNote = R"({ "class": "BufferAsset", "fields": { "text": "a note from the game bundle" } }
)";

// Twelve particles come at once at time 0 and none after, as the rate is 0. They live 0.2 seconds
// within a duration of 0.3, so the burst is over before the 0.5 seconds the main script gives the
// effect.
constexpr const char* kSpark = R"({"class": "EffectConfig", "fields": {
  "prefab": {"name": "spark", "components": [
    {"type": "ParticleSystem", "fields": {"duration": 0.3, "loop": false, "startLifetime": 0.2, "rateOverTime": 0,
                                          "bursts": [{"time": 0, "count": 12}]}}]},
  "sortingOrder": 10}}
)";

// The clip is named by its path below BundledRes and must match the entry that holds BeepWav's
// bytes.
constexpr const char* kBeep =
    R"({"class": "AudioConfig", "fields": {"clip": "game/beep_clip.wav", "loop": false, "volume": 1}}
)";

// The search resumes behind the inserted text. With the name "NAME2", a search from the same place
// would find NAME again and never end. The text to replace must not be empty, as an empty one is
// found at every position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Appends the lowest byte first, as WAV files need on any host. 22050 is 0x5622, so with 4 bytes
// it becomes 22 56 00 00. At most 4 bytes may be asked for, since shifting a 32-bit value by 32 is
// undefined.
void PutLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

// A tenth of a second of 880 Hz, 16-bit mono at 22050 Hz, fading out.
std::string BeepWav() {
    constexpr uint32_t kRate = 22050;
    constexpr uint32_t kSamples = kRate / 10;
    std::string wav = "RIFF";
    // The size counts all that follows this field: 4 bytes of "WAVE", 24 of the format chunk, 8 of
    // the data header, then the samples. With 2205 samples of 2 bytes that is 36 + 4410 = 4446,
    // and the whole file has 4454 bytes.
    PutLittleEndian(wav, 36 + kSamples * 2, 4);
    wav += "WAVEfmt ";
    // Length of the format chunk's body, which is the six fields up to the "data" tag; adding a
    // field means changing it.
    PutLittleEndian(wav, 16, 4);
    PutLittleEndian(wav, 1, 2);  // PCM
    PutLittleEndian(wav, 1, 2);  // mono
    PutLittleEndian(wav, kRate, 4);
    // Bytes per second: 22050 samples of 2 bytes, 44100. The next two fields, 2 bytes per sample
    // frame and 16 bits per sample, have to agree with it.
    PutLittleEndian(wav, kRate * 2, 4);
    PutLittleEndian(wav, 2, 2);
    PutLittleEndian(wav, 16, 2);
    wav += "data";
    PutLittleEndian(wav, kSamples * 2, 4);
    for (uint32_t i = 0; i < kSamples; ++i) {
        // Falls in a straight line from 1 at the first sample to 1/2205 at the last, so the sound
        // does not end in a click.
        const double fade = 1.0 - static_cast<double>(i) / kSamples;
        const double sample = 0.4 * fade * std::sin(2 * std::numbers::pi * 880.0 * i / kRate);
        // The factor 0.4 bounds the value at about 13107, well inside 16 bits. Going through
        // int16_t and uint16_t keeps the two's complement form of negative samples: -2 becomes
        // 0xFFFE and is written as FE FF.
        PutLittleEndian(wav, static_cast<uint16_t>(static_cast<int16_t>(std::lround(sample * 32767))), 2);
    }
    return wav;
}

}  // namespace

// The name is pasted into Lua string literals without escaping, so it must hold no quotes,
// backslashes or line breaks. Paths are relative to the project folder, and their parent folders
// are left for the caller to create.
std::vector<StarterFile> StarterProject(const std::string& name) {
    return {
        {"project.json", kProjectJson},
        {"settings.json", kSettingsJson},
        {"Assets/Linked/Scenes/Loader.scene.json", kLoaderScene},
        {"Assets/Linked/Scenes/ReLoader.scene.json", kReLoaderScene},
        {"Assets/Code/Lua/main.lua", Replace(kMain, "NAME", name)},
        {"Assets/Code/Lua/game/motd.lua", Replace(kMotd, "NAME", name)},
        {"Assets/Linked/BundledRes/game/note.asset", kNote},
        {"Assets/Linked/BundledRes/game/spark.asset", kSpark},
        {"Assets/Linked/BundledRes/game/beep.asset", kBeep},
        {"Assets/Linked/BundledRes/game/beep_clip.wav", BeepWav()},
    };
}
