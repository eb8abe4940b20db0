#pragma once
// Small builders every scene uses: camera, canvas, texts, buttons, sprites, in the game's look.
#include <functional>
#include <string>

#include "engine/engine.h"

namespace kit {

// The game's palette.
inline constexpr engine::Color kNavy{0.04f, 0.07f, 0.18f, 1};
inline constexpr engine::Color kNavyLight{0.10f, 0.15f, 0.32f, 1};
inline constexpr engine::Color kCyan{0, 0.91f, 1, 1};
inline constexpr engine::Color kWhite{1, 1, 1, 1};
inline constexpr engine::Color kYellow{1, 0.84f, 0.2f, 1};
inline constexpr engine::Color kOrange{1, 0.55f, 0.1f, 1};
inline constexpr engine::Color kMagenta{0.93f, 0.3f, 0.85f, 1};
inline constexpr engine::Color kGreen{0.25f, 0.9f, 0.45f, 1};
inline constexpr engine::Color kRed{1, 0.3f, 0.3f, 1};

// The main camera: orthographic, `half_height` world units above and below its centre.
engine::Camera& camera(float half_height = 6.4f, engine::Vec3 position = {0, 0, -10});
// A canvas of 800 x 1280 reference units scaled to the window.
engine::SceneObject& canvas(std::string name = "Canvas", int sort_order = 0);

// A UI element anchored at `anchor` of its parent, `pos` from there, `size` UI units.
engine::SceneObject& ui_object(engine::SceneObject& parent, std::string name, engine::Vec2 anchor, engine::Vec2 pos,
                               engine::Vec2 size);
engine::Text& text(engine::SceneObject& parent, std::string name, std::string value, engine::Vec2 anchor,
                   engine::Vec2 pos, engine::Vec2 size, float font_size = 44,
                   engine::TextAnchor align = engine::TextAnchor::MiddleCenter);
engine::Image& image(engine::SceneObject& parent, std::string name, std::string_view sprite_path, engine::Vec2 anchor,
                     engine::Vec2 pos, engine::Vec2 size, engine::Color color = kWhite);
// A rounded button with a label; `on_click` runs on release over it.
engine::Button& button(engine::SceneObject& parent, std::string name, std::string label, engine::Vec2 anchor,
                       engine::Vec2 pos, engine::Vec2 size, std::function<void()> on_click,
                       engine::Color color = kCyan);

// A world sprite from the assets folder.
engine::SpriteRenderer& sprite(std::string name, std::string_view sprite_path, engine::Vec3 position,
                               float pixels_per_unit = 100, engine::SceneObject* parent = nullptr, int order = 0);
// A world text label.
engine::TextLabel& label(std::string name, std::string value, engine::Vec3 position, float size,
                         engine::SceneObject* parent = nullptr, engine::Color color = kWhite);

// A full-screen backdrop in the game's navy.
engine::SpriteRenderer& backdrop(const engine::Camera& cam);

}  // namespace kit
