/*
 * Builds scene objects with their components already attached and returns a reference to the main
 * component, so a scene can adjust it afterwards. UI builders stack on each other: a button is an
 * image with a Button and a text child, and both image and text start from ui_object, which
 * supplies the RectTransform. World sprites and labels are placed by local position, hence
 * relative to their parent when one is given.
 */
#include "shell/scene_kit.h"

using namespace engine;

namespace kit {

Camera& camera(float half_height, Vec3 position) {
  SceneObject& o = create_object("Main Camera");
  o.tag = "MainCamera";
  o.transform.local_position = position;
  Camera& cam = o.add<Camera>();
  cam.orthographic_size = half_height;
  cam.background = kNavy;
  return cam;
}

SceneObject& canvas(std::string name, int sort_order) {
  SceneObject& o = create_object(std::move(name));
  o.add<Canvas>().sort_order = sort_order;
  return o;
}

SceneObject& ui_object(SceneObject& parent, std::string name, Vec2 anchor, Vec2 pos, Vec2 size) {
  SceneObject& o = create_object(std::move(name), &parent);
  o.add<RectTransform>().place(anchor, pos, size);
  return o;
}

Text& text(SceneObject& parent, std::string name, std::string value, Vec2 anchor, Vec2 pos, Vec2 size, float font_size,
           TextAnchor align) {
  SceneObject& o = ui_object(parent, std::move(name), anchor, pos, size);
  Text& t = o.add<Text>();
  t.text = std::move(value);
  t.font_size = font_size;
  t.alignment = align;
  // A button's label is as large as the button itself, so texts leave pointer hits to the image
  // beneath them.
  t.raycast_target = false;
  return t;
}

Image& image(SceneObject& parent, std::string name, std::string_view sprite_path, Vec2 anchor, Vec2 pos, Vec2 size,
             Color color) {
  SceneObject& o = ui_object(parent, std::move(name), anchor, pos, size);
  Image& img = o.add<Image>();
  // An empty path loads nothing and leaves the image without a sprite.
  if (!sprite_path.empty()) img.sprite = assets::sprite(sprite_path);
  img.color = color;
  return img;
}

Button& button(SceneObject& parent, std::string name, std::string label, Vec2 anchor, Vec2 pos, Vec2 size,
               std::function<void()> on_click, Color color) {
  // The name is copied rather than moved because the label's name is built from it below.
  Image& img = image(parent, name, "sprites/rounded_rect.png", anchor, pos, size, color);
  Button& b = img.object().add<Button>();
  b.target = &img;
  if (on_click) b.add_listener(std::move(on_click));
  if (!label.empty()) {
    // The font follows the button's height: a button 100 units high gets a label of size 42. With
    // an empty label no text object is made.
    Text& t = text(img.object(), name + " Label", std::move(label), {0.5f, 0.5f}, {0, 0}, size, size.y * 0.42f);
    t.bold = true;
    t.color = kNavy;
  }
  return b;
}

SpriteRenderer& sprite(std::string name, std::string_view sprite_path, Vec3 position, float pixels_per_unit,
                       SceneObject* parent, int order) {
  SceneObject& o = create_object(std::move(name), parent);
  o.transform.local_position = position;
  SpriteRenderer& r = o.add<SpriteRenderer>();
  r.sprite = assets::sprite(sprite_path, pixels_per_unit);
  r.order_in_layer = order;
  return r;
}

TextLabel& label(std::string name, std::string value, Vec3 position, float size, SceneObject* parent, Color color) {
  SceneObject& o = create_object(std::move(name), parent);
  o.transform.local_position = position;
  TextLabel& t = o.add<TextLabel>();
  t.text = std::move(value);
  t.character_size = size;
  t.color = color;
  t.order_in_layer = 50;
  return t;
}

SpriteRenderer& backdrop(const Camera& cam) {
  SpriteRenderer& r = sprite("Backdrop", "sprites/menu/background.png", {0, 0, 5}, 100);
  // Cover the whole view at any window shape.
  float h = cam.orthographic_size * 2;
  // A missing or empty sprite counts as one unit high, which keeps the division below valid.
  float sprite_h = r.sprite && !r.sprite->empty() ? r.sprite->world_size().y : 1;
  // One scale serves both axes, from the height alone, with a quarter added: a half height of 6.4
  // and a sprite 10 units high give 12.8 / 10 * 1.25 = 1.6.
  float s = h / sprite_h * 1.25f;
  // The position is taken once and the backdrop is not a child of the camera, so it stays put if
  // the camera moves later.
  r.object().transform.local_position = {cam.transform().position().x, cam.transform().position().y, 5};
  r.object().transform.local_scale = {s, s, 1};
  r.sorting_layer = -100;
  return r;
}

}  // namespace kit
