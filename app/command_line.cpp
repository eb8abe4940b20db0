/*
 * Turns the argument list into an Options record in one pass from left to right, stopping at the
 * first argument it cannot accept. A flag's value is the argument after it, and numbers must parse
 * to their last character. The help text, the default data folder and the escaping that makes user
 * text printable in messages are here too.
 */
#include "app/command_line.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Accepts the text only if from_chars reads it to the end: "12" passes, while "12px", " 12", "+12"
// and empty text fail, as does a number too large for T or a minus sign when T is unsigned.
template <class T>
bool number(const std::string& s, T& out) {
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, out);
  return ec == std::errc() && p == end;
}

// "inf", "1e309" and "nan" are not seconds: a run given them would never end.
bool seconds(const std::string& s, double& out) {
  char* end = nullptr;
  // strtod sets errno on overflow but never clears it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  out = std::strtod(s.c_str(), &end);
  return !s.empty() && end == s.c_str() + s.size() && errno != ERANGE && std::isfinite(out) && out >= 0;
}

}  // namespace

// Nothing ties this text to parse_command_line: a flag added or changed there must be edited here
// too.
const char* usage() {
  return "usage: mindquarry [options]\n"
         "  --help                 show this help\n"
         "  --version              show the version\n"
         "  --data-dir DIR         where settings and events are kept\n"
         "  --lang CODE            language code, e.g. en or de\n"
         "  --seed N               make random choices reproducible\n"
         "  --fullscreen           fill the screen\n"
         "  --window WxH           window size in pixels (default: the game's 5:8 shape fitted to the screen)\n"
         "  --headless             run without a window or sound\n"
         "  --renderer MODE        auto, gpu or software (draw on the CPU); auto picks the CPU without a GPU\n"
         "  --fixed-step           advance the game clock by 1/60 s per frame\n"
         "  --quit-after SECONDS   end after this many seconds (the game clock stops under an advert; this does not)\n"
         "  --script FILE          timed input: at T tap X Y | at T click PX PY | at T back | at T screenshot "
         "FILE.png\n"
         "  --scene NAME|INDEX     start at that scene\n"
         "  --trace                log scene loads, clips played, addresses opened, web requests and advert requests\n"
         "  --offline              make no web requests (each fails at once; no adverts start)\n"
         "  --ads MODE             builtin (house adverts), fail (every advert load fails) or off\n"
         "  --config FILE          read settings (key = value lines) over the shipped ones\n"
         "  --set KEY=VALUE        one setting, e.g. --set net.region_service=http://127.0.0.1:8000/\n"
         "  --monkey               random touches, drags and back keys (with --seed to repeat a run)\n";
}

std::string shown(std::string_view text, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Tested before each byte, so text of exactly the limit gets no suffix, while 81 plain
    // characters at limit 80 give 80 and then "... (81 bytes)". An escape adds four characters at
    // once and can overrun the limit by up to three.
    if (out.size() >= limit) {
      out += "... (" + std::to_string(text.size()) + " bytes)";
      break;
    }
    // Through unsigned char, because a byte such as 0xc3 may be negative as a plain char and would
    // then print as more than two hex digits.
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}

std::filesystem::path default_data_dir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::filesystem::path(x) / "mindquarry";
  if (const char* h = std::getenv("HOME"); h && *h) return std::filesystem::path(h) / ".local" / "share" / "mindquarry";
  return std::filesystem::current_path() / "mindquarry-data";
}

ParseResult parse_command_line(const std::vector<std::string>& args) {
  ParseResult r;
  Options& o = r.options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Steps i past the value, so the loop does not read it as a flag. The next argument is taken
    // whatever it looks like: "--ads --headless" gives --ads the value "--headless", which its own
    // check rejects. `a` still refers to the flag after the step, so messages name it.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = shown(a) + " needs a value";
        return false;
      }
      out = args[++i];
      if (out.empty()) {
        r.error = a + " needs a value, not an empty one";
        return false;
      }
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Parsing goes on, so a bad flag after --help is still an error.
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--fixed-step") {
      o.fixed_step = true;
    } else if (a == "--trace") {
      o.trace = true;
    } else if (a == "--offline") {
      o.offline = true;
    } else if (a == "--ads") {
      if (!value(v)) return r;
      if (v != "builtin" && v != "fail" && v != "off") return r.error = "--ads needs builtin, fail or off, not " + v, r;
      o.ads = v;
    } else if (a == "--config") {
      if (!value(v)) return r;
      o.config_files.push_back(v);
    } else if (a == "--set") {
      if (!value(v)) return r;
      // A key is required but a value is not: "a=" passes, "=a" fails. v.front() needs the
      // non-empty text that value() ensures.
      if (v.find('=') == std::string::npos || v.front() == '=') return r.error = "--set needs KEY=VALUE, not " + v, r;
      o.settings.push_back(v);
    } else if (a == "--monkey") {
      o.monkey = true;
    } else if (a == "--data-dir") {
      if (!value(v)) return r;
      o.data_dir = v;
    } else if (a == "--lang") {
      // An empty code keeps the system's language, as no --lang does.
      if (i + 1 >= args.size()) return r.error = a + " needs a value", r;
      o.lang = args[++i];
    } else if (a == "--seed") {
      if (!value(v)) return r;
      std::uint64_t s = 0;
      if (!number(v, s)) return r.error = "--seed needs a whole number, not " + shown(v), r;
      o.seed = s;
    } else if (a == "--window") {
      if (!value(v)) return r;
      auto x = v.find('x');
      int w = 0, h = 0;
      // Split at the first x: "600x960" gives 600 and 960, while "600x960x2" fails because "960x2"
      // has text left over. Each side may be 100 to 16384 inclusive, which keeps 0 free to mean
      // unset.
      if (x == std::string::npos || !number(v.substr(0, x), w) || !number(v.substr(x + 1), h) || w < 100 || h < 100 ||
          w > 16384 || h > 16384)
        return r.error = "--window needs WIDTHxHEIGHT, e.g. 600x960, not " + shown(v), r;
      o.window_w = w;
      o.window_h = h;
    } else if (a == "--renderer") {
      if (!value(v)) return r;
      if (v != "auto" && v != "gpu" && v != "software")
        return r.error = "--renderer needs auto, gpu or software, not " + shown(v), r;
      o.renderer = v;
    } else if (a == "--quit-after") {
      if (!value(v)) return r;
      double s = 0;
      if (!seconds(v, s)) return r.error = "--quit-after needs seconds, not " + shown(v), r;
      o.quit_after = s;
    } else if (a == "--script") {
      if (!value(v)) return r;
      o.script = v;
    } else if (a == "--scene") {
      if (!value(v)) return r;
      o.scene = v;
    } else {
      // Bare words end up here too, as there are no positional arguments.
      r.error = "unknown option " + shown(a);
      return r;
    }
  }
  return r;
}
