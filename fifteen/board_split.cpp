/*
 * Lays out the puzzle board in the scene, either by cutting one picture into tiles or from
 * numbered pictures. Both ways fill sprite in tile order, measure the first tile's collider, build
 * the matching grid, store the homes in pos and the gapless positions in pos2, and only then
 * shuffle. The caller must size the three lists beforehand, as they are never grown here.
 */
#include "fifteen/board_split.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "fifteen/board_layout.h"
#include "fifteen/fifteen_number.h"
#include "fifteen/split_texture.h"

using namespace engine;

float C_Split::delta = 0;
float C_Split::xCorection = 0;
float C_Split::yCorection = 0;

namespace {

// Stream output drops trailing zeros: 0.5 prints as 0.5, where std::to_string would give 0.500000.
std::string number_text(float v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// Measures the tile by its world box, so it throws for an object without a BoxCollider.
Vec2 collider_size(const SpriteRenderer& tile) {
  auto* box = tile.object().get<BoxCollider>();
  if (!box) throw std::logic_error("a tile without its box collider");
  Vec3 lo, hi;
  box->world_box(lo, hi);
  return {hi.x - lo.x, hi.y - lo.y};
}

// Puts tile k on its home position; at() throws if the grid or a position list has fewer entries
// than sprite.
void place(std::vector<SpriteRenderer*>& sprite, const fifteen::Grid& grid, std::vector<Vec3>& pos,
           std::vector<Vec3>& pos2) {
  for (std::size_t k = 0; k < sprite.size(); ++k) {
    pos.at(k) = {grid.pos.at(k).x, grid.pos.at(k).y, 0};
    pos2.at(k) = {grid.pos2.at(k).x, grid.pos2.at(k).y, 0};
    sprite[k]->transform().set_position(pos[k]);
  }
}

// Tile k shows Resources/Numbers/NN.png with NN = k + 1, two digits.
bool number_pictures(std::size_t count, std::vector<SpritePtr>& out) {
  std::vector<SpritePtr> found = assets::load_all_sprites("Numbers");
  std::string missing;
  for (std::size_t k = 0; k < count; ++k) {
    std::string name = (k < 9 ? "0" : "") + std::to_string(k + 1);
    auto it = std::find_if(found.begin(), found.end(), [&](const SpritePtr& s) {
      return s->name == name && s->texture && s->texture->width > 0 && s->texture->height > 0;
    });
    if (it == found.end())
      missing += (missing.empty() ? "" : ", ") + name + ".png";
    else
      out.push_back(*it);
  }
  if (missing.empty()) return true;
  log::error("number puzzle: missing pictures in " + (assets::root() / "Resources" / "Numbers").string() + ": " +
             missing + "; back to the menu");
  return false;
}

}  // namespace

// Only the transforms move: sprite keeps the tile order and pos the homes, so tile k is home when
// it stands at pos[k].
void C_Split::shuffle(std::vector<SpriteRenderer*>& sprite, const std::vector<Vec3>& pos, int inner, bool log_draws) {
  random::ClockRandom rng;
  // A single cycle alone leaves about half the boards impossible to finish; draw again until
  // the empty slot stands where the permutation's parity lets it reach home.
  fifteen::Arrangement cell = fifteen::solvable_single_cycle(static_cast<int>(sprite.size()), inner, [&](int e) {
    if (log_draws) log::info("RANDOM");
    // The upper bound must be exclusive: drawing e itself would swap a tile with itself and split
    // the cycle.
    int r = rng.next(0, e);
    if (log_draws) log::info(std::to_string(r));
    return r;
  });
  for (std::size_t k = 0; k < sprite.size(); ++k)
    sprite[k]->transform().set_position(pos.at(static_cast<std::size_t>(cell[k])));
}

void C_Split::slice(const TexturePtr& texture, int n, int m, std::vector<SpriteRenderer*>& sprite,
                    std::vector<Vec3>& pos, std::vector<Vec3>& pos2, bool randomize) {
  Assets::scripts::All::SplitTexture cutter;
  std::vector<SceneObject*> parts = cutter.Texture2DSplit(texture, {static_cast<float>(n), static_cast<float>(m)});
  // The parts must come in the order picture_grid() numbers them: column by column from the left,
  // bottom tile first.
  for (std::size_t k = 0; k < parts.size(); ++k) sprite.at(k) = parts[k]->get<SpriteRenderer>();

  log::info("delta = " + number_text(Delta()));
  XCorection(XCorection() - Delta() * 0.5f);
  Vec2 size = collider_size(*sprite.at(0));
  fifteen::GridDef def{.outer = n,
                       .inner = m,
                       .w = size.x,
                       .h = size.y,
                       .delta = Delta(),
                       .x_correction = XCorection(),
                       .y_correction = YCorection()};
  place(sprite, fifteen::picture_grid(def), pos, pos2);
  if (randomize) shuffle(sprite, pos, m, true);
}

bool C_Split::sliceNumber(std::vector<SpriteRenderer*>& sprite, std::vector<Vec3>& pos, std::vector<Vec3>& pos2,
                          bool randomize, int n, int m) {
  std::vector<SpritePtr> sprites;
  // Checked before anything is created, so a failure leaves the scene and the caller's lists as
  // they were.
  if (!number_pictures(sprite.size(), sprites)) return false;
  SceneObject& container = create_object("PuzzlesConteiner");
  if (auto* game = Assets::scripts::Fifteen::FifteenNumber::instance) game->pazlearray = &container;

  for (std::size_t i = 0; i < sprite.size(); ++i) {
    SceneObject& tile = Assets::scripts::All::SplitTexture::ObjInit(sprites[i]);
    tile.name = "Tile" + std::to_string(i);
    SpriteRenderer* sr = tile.get<SpriteRenderer>();
    sr->order_in_layer = 1;
    sprite[i] = sr;
    tile.transform.set_parent(&container.transform);
  }

  Camera* cam = Camera::main();
  if (!cam) throw std::logic_error("laying out the numbers needs a main camera");
  // One tile takes a sixth of the shorter side of the view.
  float t = 6.0f * sprite.at(0)->sprite->world_size().x;
  Vec3 B = cam->screen_to_world({0, 0});
  // B is the view's lower left corner, so with the camera centred on the origin -2 * B.y is the
  // view height. For a tile 1 wide t is 6; B = (-3, -5) gives 10 / 6, which the width then cuts to
  // 6 / 6 = 1.
  float f = (-2.0f * B.y) / t;
  if (f > std::fabs(2.0f * B.x / t)) f = std::fabs(2.0f * B.x / t);
  Vec3& cs = container.transform.local_scale;
  cs = {f * cs.x, f * cs.y, 0};

  XCorection(XCorection() - Delta() * 0.5f);
  // Measured after the container is scaled; before that, the grid would be spaced for unscaled
  // tiles.
  Vec2 size = collider_size(*sprite.at(0));
  fifteen::GridDef def{.outer = n,
                       .inner = m,
                       .w = size.x,
                       .h = size.y,
                       .delta = Delta(),
                       .x_correction = XCorection(),
                       .y_correction = YCorection()};
  // Here n counts rows and m columns, while slice() takes n as columns; swapping them would break
  // the reading order.
  place(sprite, fifteen::number_grid(def), pos, pos2);
  if (randomize) shuffle(sprite, pos, m, false);
  return true;
}
