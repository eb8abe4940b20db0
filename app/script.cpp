/*
 * Turns a text script into timed steps and plays them into a running game. load_script reads the
 * file under a size cap and hands the text to parse_script, which returns either the steps sorted
 * by time or an error with no steps. ScriptPlayer then hooks into the game's frame input and, on
 * each tick, first lifts the previous press and then runs every step that has come due.
 */
#include "app/script.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "app/command_line.h"

#include "engine/backend/backend.h"
#include "engine/core/game.h"
#include "engine/core/log.h"
#include "engine/render/camera.h"

using namespace engine;

ScriptParse parse_script(const std::string& text) {
  ScriptParse r;
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines are counted too, so the number in an error matches the line in the
    // file.
    ++n;
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string at, verb;
    if (!(words >> at)) continue;
    ScriptStep step{};
    if (at != "at" || !(words >> step.at >> verb) || step.at < 0) {
      r.steps.clear();
      r.error = "script line " + std::to_string(n) + ": expected \"at SECONDS ACTION\", not \"" + shown(line) + "\"";
      return r;
    }
    bool ok = true;
    if (verb == "tap" || verb == "click") {
      step.kind = verb == "tap" ? ScriptStep::Kind::Tap : ScriptStep::Kind::Click;
      ok = static_cast<bool>(words >> step.point.x >> step.point.y);
    } else if (verb == "back") {
      step.kind = ScriptStep::Kind::Back;
    } else if (verb == "screenshot") {
      step.kind = ScriptStep::Kind::Screenshot;
      std::string f;
      ok = static_cast<bool>(words >> f);
      step.file = f;
    } else {
      ok = false;
    }
    // A leftover word is an error as well: "at 2 back now" is refused, not run as a plain back.
    std::string extra;
    if (!ok || (words >> extra)) {
      r.steps.clear();
      r.error = "script line " + std::to_string(n) + ": cannot read \"" + shown(line) + "\"";
      return r;
    }
    r.steps.push_back(step);
  }
  // Steps may be written in any order, but tick only looks at the next one, so they must be
  // sorted. The stable sort keeps file order for steps with equal times.
  std::stable_sort(r.steps.begin(), r.steps.end(),
                   [](const ScriptStep& a, const ScriptStep& b) { return a.at < b.at; });
  return r;
}

ScriptParse load_script(const std::filesystem::path& file) {
  ScriptParse r;
  const std::string name = shown(file.string());
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) {
    r.error = "script " + name + " is a directory, not a file";
    return r;
  }
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    r.error = "cannot read script " + name + ": " + std::strerror(errno);
    return r;
  }
  // Read one byte past the cap: a pipe or device gives no size to ask for beforehand.
  std::string text(kMaxScriptBytes + 1, '\0');
  // A file shorter than the buffer ends in eof and fail, which is the normal case, so only bad()
  // counts as an error and gcount() gives the true length.
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  if (in.bad()) {
    r.error = "cannot read script " + name;
    return r;
  }
  text.resize(static_cast<std::size_t>(in.gcount()));
  if (text.size() > kMaxScriptBytes) {
    r.error = "script " + name + " is larger than " + std::to_string(kMaxScriptBytes / 1024) + " KiB";
    return r;
  }
  return parse_script(text);
}

void ScriptPlayer::attach(Game& game) {
  // The hook keeps pointers to both objects, so the player must stay alive and in place while the
  // game runs frames.
  game.on_frame_input([this, &game] { tick(game); });
}

void ScriptPlayer::tick(Game& game) {
  Input& in = game.input();
  if (release_pending_) {
    in.release(release_at_);
    release_pending_ = false;
  }
  // Real time: the script goes on while the game clock stands still under an advert.
  double now = game.time().real_now();
  // The small tolerance lets a step at 0.5 run on the frame whose summed time falls a rounding
  // error short of 0.5.
  while (next_ < steps_.size() && steps_[next_].at <= now + 1e-9) {
    const ScriptStep& s = steps_[next_++];
    switch (s.kind) {
      case ScriptStep::Kind::Tap:
      case ScriptStep::Kind::Click: {
        // There is one pointer, so a second tap or click due in the same frame is passed over, not
        // postponed: next_ has already moved on.
        if (release_pending_) break;
        Vec2 screen;
        if (s.kind == ScriptStep::Kind::Tap) {
          Camera* cam = Camera::main();
          if (!cam) {
            log::warning("script: tap without a camera");
            break;
          }
          screen = cam->world_to_screen({s.point.x, s.point.y, 0});
        } else {
          screen = game.backend().window_to_screen(s.point);
        }
        in.press(screen);
        release_pending_ = true;
        release_at_ = screen;
        break;
      }
      case ScriptStep::Kind::Back:
        in.press_back();
        break;
      case ScriptStep::Kind::Screenshot:
        game.backend().screenshot(s.file);
        break;
    }
  }
}
