// A lobby frame drawn by the frame driver (SDL's software renderer, 1080 x 1920):
// a background, a title and ten rows, each a sliced panel, an avatar sprite, a
// name, a level and a button with its label, against a bare SDL loop that draws
// the same rectangles, texture parts and ready-made text lines. The goal is at
// most 1.3 times the bare loop.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <string>
#include <vector>

#include "bench_main.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/render/frame_driver.h"
#include "engine/settings.h"
#include "engine/sprite_atlas.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace {

namespace ui = engine::ui;
using engine::GameObject;

constexpr int kWidth = 1080, kHeight = 1920, kRows = 10;
// Rows are 150 pixels apart and 136 tall, which leaves a gap of 14. The first row's centre lies
// 260 below the top edge, so row 3 is centred at 260 + 3 * 150 = 710.
constexpr int kRowHeight = 150, kRowTop = 260;

// Both benchmarks take their pixels from here, so they draw the same sheet: the 32 x 32 panel at x
// = 0 and the 64 x 64 avatar at x = 32.
std::shared_ptr<engine::SpriteAtlas> Atlas() {
    auto panel = std::make_shared<engine::Sprite>("panel", engine::Sprite::Rect{0, 0, 32, 32}, 0.5f, 0.5f, "lobby");
    // The 8-pixel border cuts the panel at 0, 8, 24 and 32. The bare loop repeats these cuts by
    // hand, so a change here must be made there too.
    panel->SetBorder({8, 8, 8, 8});
    auto avatar = std::make_shared<engine::Sprite>("avatar", engine::Sprite::Rect{32, 0, 64, 64}, 0.5f, 0.5f, "lobby");
    auto atlas = std::make_shared<engine::SpriteAtlas>("lobby", "lobby", 128, 64,
                                                       std::vector<std::shared_ptr<engine::Sprite>>{panel, avatar});
    auto& t = *atlas->texture();
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 128; ++x) {
            // True only in the panel's 8-pixel frame: (3, 20) gets the frame colour, while (16,
            // 16) gets the gradient value (32, 64, 120). The gradient reaches at most 254 in red
            // and 252 in green, so neither wraps in a byte.
            const bool edge = x < 32 && y < 32 && (x < 8 || y < 8 || x >= 24 || y >= 24);
            t.SetPixel(
                x, y,
                edge ? engine::Color32{90, 110, 160, 255} : engine::Color32{uint8_t(x * 2), uint8_t(y * 4), 120, 255});
        }
    return atlas;
}

struct Lobby {
    std::shared_ptr<engine::SpriteAtlas> atlas = Atlas();
    std::shared_ptr<GameObject> canvas;
    int32_t handler = 0;

    GameObject* Element(GameObject* parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size) {
        auto go = GameObject::Create("e", &parent->transform());
        auto* r = go->AddComponent<ui::RectTransform>();
        // With both anchors on one point the element does not stretch with its parent, and
        // sizeDelta is its full size.
        r->anchorMin = r->anchorMax = anchor;
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        return go.get();
    }
    void Label(GameObject* parent, glm::vec2 anchor, glm::vec2 pos, glm::vec2 size, const std::string& text, float px) {
        auto* t = Element(parent, anchor, pos, size)->AddComponent<ui::Text>();
        t->text = text;
        t->fontSize = px;
        t->alignment = ui::TextAnchor::MiddleLeft;
    }

    Lobby() {
        // Objects of an earlier benchmark are dropped first, and the resolution is set before the
        // canvas is made.
        engine::Engine::Reset();
        engine::Screen::SetResolution(kWidth, kHeight);
        // Images name their atlas by string, so this answer is registered before the first
        // SetSprite. It delivers the one atlas for every name and holds a pointer to this Lobby.
        handler = engine::SpriteAtlasManager::atlasRequested.Add(
            [this](const std::string&, engine::SpriteAtlasManager::Deliver deliver) { deliver(atlas); });
        canvas = GameObject::Create("Canvas");
        canvas->AddComponent<ui::RectTransform>();
        canvas->AddComponent<ui::Canvas>();
        auto* bg = Element(canvas.get(), {0.5f, 0.5f}, {0, 0}, {kWidth, kHeight})->AddComponent<ui::Image>();
        bg->color = {0.08f, 0.08f, 0.1f, 1};
        Label(canvas.get(), {0.5f, 1}, {0, -120}, {900, 100}, "Lobby", 64);
        for (int i = 0; i < kRows; ++i) {
            // Offsets from a top anchor grow upwards, so rows further down have more negative
            // values: row 3 is at -710.
            const float y = -float(kRowTop + i * kRowHeight);
            GameObject* row = Element(canvas.get(), {0.5f, 1}, {0, y}, {1000, 136});
            auto* panel = row->AddComponent<ui::Image>();
            panel->type = ui::Image::Type::Sliced;
            panel->SetSprite("lobby", "panel");
            // The 1000-wide row starts at x = 40 on the screen. The avatar's centre is 80 further
            // in and its half width is 55, so its left edge is 40 + 80 - 55 = 65, the x used in
            // the bare loop.
            Element(row, {0, 0.5f}, {80, 0}, {110, 110})->AddComponent<ui::Image>()->SetSprite("lobby", "avatar");
            // A label is placed by its centre but its text starts at the left edge: 40 + 360 - 180
            // = 220 for the name and 40 + 640 - 70 = 610 for the level, as in the bare loop.
            Label(row, {0, 0.5f}, {360, 0}, {360, 60}, "Player 0000" + std::to_string(i), 40);
            Label(row, {0, 0.5f}, {640, 0}, {140, 60}, "Lv " + std::to_string(10 + i), 34);
            GameObject* button = Element(row, {1, 0.5f}, {-130, 0}, {200, 90});
            button->AddComponent<ui::Image>()->color = {0.2f, 0.45f, 0.85f, 1};
            Label(button, {0.5f, 0.5f}, {0, 0}, {160, 60}, "Invite", 34);
        }
    }
    // The registered lambda captured this object, so it must not stay in the static event after
    // the object is gone.
    ~Lobby() { engine::SpriteAtlasManager::atlasRequested.Remove(handler); }
};

void BM_RenderLobbyFrame(benchmark::State& state) {
    Lobby lobby;
    engine::render::OffscreenTarget target(kWidth, kHeight);
    target.Compose({});  // uploads and text lines made once, as in a running game
    for (auto _ : state) target.Compose({});
}
BENCHMARK(BM_RenderLobbyFrame)->Unit(benchmark::kMillisecond);

// The same draws straight on SDL: every texture and text line made up front.
void BM_RenderLobbyFrameBareSdl(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(surface);
    TTF_Init();
    std::vector<TTF_Font*> fonts;
    // Makes one finished text line: a white texture and its pixel size. Each call opens its own
    // font, 31 in all with the title, and the list keeps them until the end so they can be closed.
    auto line = [&](const std::string& text, int px) {
        TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", px);
        fonts.push_back(font);
        SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
        SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        const SDL_Rect size{0, 0, s->w, s->h};
        SDL_FreeSurface(s);
        return std::pair<SDL_Texture*, SDL_Rect>{t, size};
    };
    auto atlas = Atlas();
    SDL_Texture* sheet = SDL_CreateTexture(r, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, 128, 64);
    SDL_SetTextureBlendMode(sheet, SDL_BLENDMODE_BLEND);
    // The last argument is the length of one row in bytes: 128 pixels of 4 bytes each.
    SDL_UpdateTexture(sheet, nullptr, atlas->texture()->Pixels().data(), 128 * 4);
    auto title = line("Lobby", 64);
    std::vector<std::pair<SDL_Texture*, SDL_Rect>> names, levels, invites;
    for (int i = 0; i < kRows; ++i) {
        names.push_back(line("Player 0000" + std::to_string(i), 40));
        levels.push_back(line("Lv " + std::to_string(10 + i), 34));
        invites.push_back(line("Invite", 34));
    }
    // Draws a line at its natural size, so nothing is scaled. The neutral colour and alpha are set
    // again for each draw, which makes these calls part of the measured cost.
    auto text = [&](const std::pair<SDL_Texture*, SDL_Rect>& t, int x, int y) {
        const SDL_Rect to{x, y, t.second.w, t.second.h};
        SDL_SetTextureColorMod(t.first, 255, 255, 255);
        SDL_SetTextureAlphaMod(t.first, 255);
        SDL_RenderCopy(r, t.first, nullptr, &to);
    };
    for (auto _ : state) {
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        // The canvas background colour in bytes: 0.08 * 255 is about 20 and 0.1 * 255 about 26.
        // The button's 51, 115, 217 come from 0.2, 0.45 and 0.85 in the same way.
        SDL_SetRenderDrawColor(r, 20, 20, 26, 255);
        const SDL_Rect bg{0, 0, kWidth, kHeight};
        SDL_RenderFillRect(r, &bg);
        text(title, 480, 90);
        for (int i = 0; i < kRows; ++i) {
            // From the row's centre up by half its height of 136, so row 0 starts at 260 - 68 =
            // 192.
            const int top = kRowTop + i * kRowHeight - 68;
            // Nine parts of the panel, as a sliced image is drawn.
            const int sx[4] = {0, 8, 24, 32}, sy[4] = {32, 40, 56, 64};
            // The corners keep their 8 pixels and only the middle stretches, from 16 to 984 across
            // and from 16 to 120 down.
            const int dx[4] = {40, 48, 1032, 1040}, dy[4] = {top, top + 8, top + 128, top + 136};
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b) {
                    // The cuts in sy start at 32, so 32 is taken off again to reach the panel at
                    // the top of the sheet. For a = 1 the source starts at y = 8 and is 16 high;
                    // the offset cancels out in the height.
                    const SDL_Rect src{sx[b], sy[a] - 32, sx[b + 1] - sx[b], sy[a + 1] - sy[a]};
                    const SDL_Rect dst{dx[b], dy[a], dx[b + 1] - dx[b], dy[a + 1] - dy[a]};
                    SDL_RenderCopy(r, sheet, &src, &dst);
                }
            const SDL_Rect avatarSrc{32, 0, 64, 64}, avatar{65, top + 13, 110, 110};
            SDL_RenderCopy(r, sheet, &avatarSrc, &avatar);
            text(names[size_t(i)], 220, top + 45);
            text(levels[size_t(i)], 610, top + 45);
            SDL_SetRenderDrawColor(r, 51, 115, 217, 255);
            const SDL_Rect button{850, top + 23, 200, 90};
            SDL_RenderFillRect(r, &button);
            text(invites[size_t(i)], 870, top + 45);
        }
        // SDL may queue draws, so the flush makes the drawing itself happen inside the timed pass.
        SDL_RenderFlush(r);
    }
    for (auto& t : names) SDL_DestroyTexture(t.first);
    for (auto& t : levels) SDL_DestroyTexture(t.first);
    for (auto& t : invites) SDL_DestroyTexture(t.first);
    SDL_DestroyTexture(title.first);
    SDL_DestroyTexture(sheet);
    // Fonts have to be closed before TTF_Quit, and the textures above go before their renderer
    // does.
    for (TTF_Font* f : fonts) TTF_CloseFont(f);
    TTF_Quit();
    // The renderer draws into the surface, so it is destroyed first.
    SDL_DestroyRenderer(r);
    SDL_FreeSurface(surface);
}
BENCHMARK(BM_RenderLobbyFrameBareSdl)->Unit(benchmark::kMillisecond);

}  // namespace

SALVO_BENCHMARK_MAIN();
