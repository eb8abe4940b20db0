/*
 * Runs the whole game without a window, under a test's control. The harness builds a Game on a
 * headless backend with a fixed step of 1/60 s, a fixed seed and a data directory of its own, so
 * that timing and chance repeat. Input is queued as actions and handed to the game's input at the
 * start of a later frame; the press and tap helpers queue it and step the frames themselves.
 * Results are read from the scene, the settings, the log, the last drawn frame and the played
 * clips.
 */
#include "tests/support/harness.h"

#include <unistd.h>
#include <atomic>

#include "app/game_settings.h"
#include "app/scene_list.h"

using namespace engine;

namespace {
// The process id keeps parallel test processes apart and the counter the harnesses within one.
// Leftovers from an earlier process with the same id are removed first.
std::filesystem::path fresh_dir() {
  static std::atomic<int> n{0};
  auto dir = std::filesystem::temp_directory_path() /
             ("mindquarry-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}
}  // namespace

Vec2 world_to_screen(Vec2 world) {
  Camera* cam = Camera::main();
  // Without a main camera the point is passed through unchanged.
  return cam ? cam->world_to_screen({world.x, world.y, 0}) : world;
}

Harness::Harness(HarnessDef def) : def_(std::move(def)) {
  // Tests look for messages in the log, so it starts empty for each harness, with tracing on. A
  // restart doesn't clear it.
  log::set_echo(false);
  log::clear();
  log::set_tracing(true);
  if (def_.data_dir.empty()) {
    data_dir_ = fresh_dir();
    // A directory made here is deleted at the end; one given by the test stays.
    own_dir_ = true;
  } else {
    data_dir_ = def_.data_dir;
  }
  make_game();
}

Harness::~Harness() {
  // The game holds a reference to the backend, so it has to go first.
  game_.reset();
  backend_.reset();
  if (own_dir_) {
    // With an error code the removal doesn't throw, which a destructor must not do.
    std::error_code ec;
    std::filesystem::remove_all(data_dir_, ec);
  }
}

void Harness::make_game() {
  // Seeded before the game is built, so that random draws made while building repeat too.
  random::seed(def_.seed);
  backend_ = std::make_unique<HeadlessBackend>(def_.width, def_.height);
  backend_->set_system_language(def_.language);
  GameConfig cfg;
  cfg.data_dir = data_dir_;
  cfg.language = def_.language;
  cfg.fixed_step = 1.0f / 60.0f;
  load_game_settings(cfg.values, {}, def_.settings);
  apply_http_settings(cfg);
  // Set after the HTTP settings are applied, so the test's choice has the last word.
  cfg.http.offline = def_.offline;
  game_ = std::make_unique<Game>(*backend_, make_scene_list(), cfg);
  game_->on_frame_input([this] {
    // The waiting actions are taken out before they run, so one that queues another action adds it
    // to the next frame without disturbing this loop. Those in after_ move up by one frame.
    auto actions = std::move(next_frame_);
    next_frame_ = std::move(after_);
    after_.clear();
    for (auto& a : actions) a(game_->input());
  });
}

void Harness::restart() {
  game_.reset();
  backend_.reset();
  // Cached assets and waiting input are dropped so that nothing but the data directory carries
  // over into the new game.
  assets::clear_cache();
  next_frame_.clear();
  after_.clear();
  make_game();
}

void Harness::boot() { game_->boot(0); }

// The splash's first frame runs, then the scene comes in built and not yet started: a test
// can set up its watchers before the scene's first frame.
void Harness::start_at(std::string_view scene) {
  game_->boot(0);
  step();
  // The load is applied here directly instead of in a frame. If the scene can't be loaded, the
  // splash stays.
  if (scene != "Splash" && game_->load_scene(scene)) game_->apply_pending_load();
}

void Harness::start_at(int build_index) {
  game_->boot(0);
  step();
  if (build_index != 0 && game_->load_scene(build_index)) game_->apply_pending_load();
}

void Harness::step(int frames) {
  for (int i = 0; i < frames; ++i) game_->frame();
}

void Harness::step_seconds(double seconds) {
  // Time moves in whole frames, rounding up: 0.25 s is 15 frames. The tiny margin keeps rounding
  // errors in the clock from adding a frame.
  double until = now() + seconds - 1e-9;
  while (now() < until) game_->frame();
}

bool Harness::step_until(const std::function<bool()>& done, double max_seconds) {
  double until = now() + max_seconds;
  // The condition is checked before the first frame, so one that already holds returns true
  // without moving time.
  while (!done()) {
    if (now() >= until) return false;
    game_->frame();
  }
  return true;
}

void Harness::queue(std::function<void(Input&)> action) { next_frame_.push_back(std::move(action)); }

void Harness::press(Vec2 world) {
  // The point is converted when the frame runs, with the camera of that moment.
  queue([world](Input& in) { in.press(world_to_screen(world)); });
  step();
}

void Harness::release(Vec2 world) {
  queue([world](Input& in) { in.release(world_to_screen(world)); });
  step();
}

void Harness::tap(Vec2 world) {
  press(world);
  release(world);
}

bool Harness::click(std::string_view name) {
  SceneObject* o = game_->find(name);
  RectTransform* rt = o ? o->get<RectTransform>() : nullptr;
  if (!rt) return false;
  // Worked out once, before the press, so the release hits the same point even if the button
  // shrinks or moves.
  Vec2 screen = Canvas::canvas_to_screen(rt->canvas_rect().center());
  queue([screen](Input& in) { in.press(screen); });
  step();
  queue([screen](Input& in) { in.release(screen); });
  step();
  return true;
}

void Harness::back() {
  queue([](Input& in) { in.press_back(); });
  step();
}

std::vector<std::string> Harness::texts() const {
  std::vector<std::string> out;
  // Reads the last drawn frame, so a change shows up after another step.
  for (const DrawItem& d : backend_->last_frame().items)
    if (d.kind == DrawKind::Text) out.push_back(d.label);
  return out;
}

bool Harness::shows_text(std::string_view fragment) const {
  for (const std::string& t : texts())
    if (t.find(fragment) != std::string::npos) return true;
  return false;
}

// Labels must match in full, and the count runs from the backend's creation or its last
// clear_played.
int Harness::times_played(std::string_view label) const {
  int n = 0;
  for (const PlayedClip& c : backend_->played())
    if (c.label == label) ++n;
  return n;
}
