#include "engine/platform/assets.h"

#include <algorithm>
#include <map>
#include <system_error>

#include "engine/audio/wav_info.h"
#include "engine/backend/backend.h"
#include "engine/core/game.h"
#include "engine/core/log.h"

#ifndef MINDQUARRY_INSTALLED_ASSETS
// Relative to the program's own folder: a program in /opt/x/bin looks in /opt/x/share/mindquarry.
#define MINDQUARRY_INSTALLED_ASSETS "../share/mindquarry"
#endif

namespace engine::assets {
namespace {

struct State {
  std::filesystem::path root =
#ifdef MINDQUARRY_ASSET_DIR
      MINDQUARRY_ASSET_DIR;
#else
      "assets";
#endif
  // std::less<> lets find take a string_view without building a string first.
  std::map<std::string, TexturePtr, std::less<>> textures;
  std::map<std::string, ClipPtr, std::less<>> clips;
};

State& state() {
  // Built on first use, so callers do not depend on the order in which static objects are set up.
  static State s;
  return s;
}

}  // namespace

void set_root(std::filesystem::path r) { state().root = std::move(r); }
const std::filesystem::path& root() { return state().root; }

std::filesystem::path locate(const std::filesystem::path& program) {
  std::error_code ec;
  // Found on PATH, argv[0] is a bare name; the kernel still knows which file runs.
  std::filesystem::path exe = program.has_parent_path() ? std::filesystem::weakly_canonical(program, ec)
                                                        : std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // Relative, so the installed game still finds its files when the whole prefix is moved.
    std::filesystem::path dir = exe.parent_path();
    for (const std::filesystem::path& candidate : {dir / "assets", dir / MINDQUARRY_INSTALLED_ASSETS}) {
      // A folder counts when it holds "sounds", so an unrelated folder named assets beside the
      // program is passed over.
      if (std::filesystem::is_directory(candidate / "sounds", ec)) {
        log::trace("assets from " + candidate.lexically_normal().string());
        return candidate.lexically_normal();
      }
    }
  }
  log::trace("assets from " + state().root.string());
  return state().root;
}

TexturePtr texture(std::string_view relative) {
  State& s = state();
  if (auto it = s.textures.find(relative); it != s.textures.end()) return it->second;
  std::filesystem::path file = s.root / relative;
  TexturePtr t;
  // Without a Game there is no backend to load with, and the empty texture below is cached like a
  // real one.
  if (Game::exists()) t = Game::get().backend().load_texture(file);
  if (!t) {
    log::error("missing picture " + file.string() + "; drawing nothing in its place");
    t = std::make_shared<Texture>();
    t->name = std::string(relative);
  }
  s.textures.emplace(std::string(relative), t);
  return t;
}

SpritePtr sprite(std::string_view relative, float pixels_per_unit, Vec2 pivot) {
  TexturePtr t = texture(relative);
  std::string name(relative);
  // The folder part goes first, so a dot in a folder name is not taken for the extension:
  // "ui.v2/icon" gives "icon", and "sprites/rounded_rect.png" gives "rounded_rect".
  if (auto slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
  if (auto dot = name.find_last_of('.'); dot != std::string::npos) name = name.substr(0, dot);
  return make_sprite(t, {}, pivot, pixels_per_unit, name);
}

ClipPtr clip(std::string_view relative) {
  State& s = state();
  if (auto it = s.clips.find(relative); it != s.clips.end()) return it->second;
  std::filesystem::path file = s.root / relative;
  ClipPtr c;
  std::error_code ec;
  std::string problem;
  // A damaged header is caught here, whatever the backend: a clip's length sets timings.
  if (!std::filesystem::exists(file, ec))
    log::error("missing sound " + file.string() + "; it will be silent");
  else if (!read_wav_info(file, &problem))
    log::error("damaged sound " + file.string() + ": " + problem + "; it will be silent");
  else if (Game::exists())
    c = Game::get().backend().load_clip(file);
  // Also reached when the backend itself returns nothing for a file whose header was good.
  if (!c) {
    c = std::make_shared<AudioClip>();
    c->name = file.stem().string();
  }
  s.clips.emplace(std::string(relative), c);
  return c;
}

std::filesystem::path font(bool bold) {
  return state().root / "fonts" / (bold ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf");
}

std::filesystem::path fallback_font(bool bold) {
  return state().root / "fonts" / (bold ? "NotoSansSC-Rating-Bold.otf" : "NotoSansSC-Rating.otf");
}

std::vector<SpritePtr> load_all_sprites(std::string_view folder, float pixels_per_unit) {
  std::vector<SpritePtr> out;
  std::filesystem::path dir = state().root / "Resources" / folder;
  std::error_code ec;
  std::vector<std::string> files;
  // With an error code, a missing folder gives an empty walk instead of an exception, and ec is
  // looked at after the loop.
  for (auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".png") files.push_back(entry.path().filename().string());
  if (ec) {
    log::error("missing resource folder " + dir.string() + ": " + ec.message());
    return out;
  }
  if (files.empty()) {
    log::error("resource folder " + dir.string() + " holds no sprites");
    return out;
  }
  // Directory iteration has no fixed order; sorting gives the same list on each machine.
  std::sort(files.begin(), files.end());
  for (auto& f : files) out.push_back(sprite("Resources/" + std::string(folder) + "/" + f, pixels_per_unit));
  return out;
}

std::size_t release_unused() {
  std::size_t n = 0;
  auto sweep = [&n](auto& cache) {
    for (auto it = cache.begin(); it != cache.end();) {
      // A count of 1 means the cache is the sole holder. Erasing returns the next entry, so the
      // iterator moves on by itself only when the entry stays.
      if (it->second.use_count() == 1) {
        it = cache.erase(it);
        ++n;
      } else {
        ++it;
      }
    }
  };
  sweep(state().textures);
  sweep(state().clips);
  return n;
}

// Whoever still holds a texture or clip keeps it; the next request for that path loads a second
// copy.
void clear_cache() {
  state().textures.clear();
  state().clips.clear();
}

}  // namespace engine::assets
