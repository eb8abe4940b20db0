/*
 * Drives Http against a loopback server and checks how each kind of ending shows up in the
 * response: a status and body when an answer came, network_error when none did. Answers reach the
 * test through deliver(), so deliver_until pumps it and fetch wraps start, pump and read for one
 * URL. In the loopback tests the server is declared before the Http that uses it, so the Http is
 * destroyed first. The last test needs no network and fills strings from JSON text.
 */
#include "engine/platform/http.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/log.h"
#include "engine/platform/json_record.h"
#include "tests/support/loopback_server.h"

using namespace engine;
using Clock = std::chrono::steady_clock;

namespace {

// Network answers take real time; the loop hands them over as a game frame would.
bool deliver_until(Http& http, const std::function<bool()>& done, double seconds = 10) {
  // The end time keeps a double duration, so fractions of a second survive and no cast is needed
  // to compare it with Clock::now().
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!done() && Clock::now() < end) {
    http.deliver();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // One more pass after the loop: an answer that came in during the last sleep is still handed
  // over, and done() is asked again instead of a time-out being reported.
  http.deliver();
  return done();
}

// Passes an empty callback and watches the handle instead, which must stay alive until the answer
// is in. A time-out is recorded as a test failure but does not stop the test, so the caller still
// gets whatever response the handle holds.
HttpResponse fetch(Http& http, const std::string& url, HttpOptions opt = {}) {
  HttpRequest r = http.get(url, {}, opt);
  EXPECT_TRUE(deliver_until(http, [&] { return r.done(); }));
  return r.response();
}

}  // namespace

TEST(Http, AnswersComeBackOnTheCallingThreadWithStatusAndBody) {
  LoopbackServer server;
  server.route("/page", {.status = 200, .body = "hello"});
  server.route("/broken", {.status = 500, .body = "oops"});
  Http http;
  // A default id stands for no thread, so the comparison below also fails if the callback never
  // ran.
  std::thread::id seen;
  HttpResponse got;
  HttpRequest r = http.get(server.url("/page"), [&](const HttpResponse& res) {
    seen = std::this_thread::get_id();
    got = res;
  });
  ASSERT_TRUE(deliver_until(http, [&] { return r.done(); }));
  EXPECT_EQ(seen, std::this_thread::get_id());
  EXPECT_EQ(got.status, 200);
  EXPECT_EQ(got.body, "hello");
  EXPECT_FALSE(got.failed());

  HttpResponse broken = fetch(http, server.url("/broken"));
  // A 500 is still an answer: network_error stays false and only failed() turns true, with the
  // error text built from the protocol and status.
  EXPECT_FALSE(broken.network_error);
  EXPECT_EQ(broken.status, 500);
  EXPECT_TRUE(broken.failed());
  EXPECT_EQ(broken.error, "HTTP/1.1 500");
}

TEST(Http, FailuresEndAsNetworkErrors) {
  LoopbackServer server;
  server.route("/silent", {.never_answer = true});
  struct Case {
    const char* name;
    HttpConfig config;
    std::string url;
    // Wide enough for a slow machine, yet it still shows that the request ended by its own rule
    // and not by the 10 seconds of deliver_until.
    double at_most;  // seconds
  };
  // The silent server is cut off by a total time-out of 0.6 s. The offline row asks for the same
  // page but must end within 0.5 s, sooner than that time-out could end it.
  std::vector<Case> cases = {
      {"refused", {}, "http://127.0.0.1:" + std::to_string(LoopbackServer::closed_port()) + "/", 3},
      {"never answers", {.connect_timeout = 0.5, .timeout = 0.6}, server.url("/silent"), 3},
      {"offline", {.offline = true}, server.url("/silent"), 0.5},
      {"not the web", {}, "file:///etc/hostname", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh Http for each row, because the settings are given at construction.
    Http http(c.config);
    auto t0 = Clock::now();
    HttpResponse r = fetch(http, c.url);
    double took = std::chrono::duration<double>(Clock::now() - t0).count();
    EXPECT_TRUE(r.network_error);
    EXPECT_TRUE(r.failed());
    EXPECT_FALSE(r.error.empty());
    EXPECT_LT(took, c.at_most);
  }
  Http offline({.offline = true});
  EXPECT_EQ(fetch(offline, server.url("/silent")).error, "offline");
  // Three fetches named this page, the "never answers" row and two offline ones. A single hit
  // proves that the offline ones sent nothing.
  EXPECT_EQ(server.hits("/silent"), 1);
}

TEST(Http, WithoutLibcurlEveryRequestFailsAndTheGameIsToldOnce) {
  LoopbackServer server;
  server.route("/page", {.status = 200, .body = "hello"});
  struct Case {
    const char* name;
    std::string library;
    std::string why;  // part of dlerror's reason
  };
  // Two ways to fail: a file the loader cannot find, and a real library that loads but lacks the
  // first curl symbol looked up. The reason has to name the missing file or the missing symbol.
  std::vector<Case> cases = {
      {"no such file", "libmindquarry-no-curl.so.4", "cannot open shared object file"},
      {"not libcurl", "libm.so.6", "curl_global_init"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Cleared for each row, so the count of one below belongs to this row alone.
    log::clear();
    const std::string error_prefix = "cannot load " + c.library + ": ";
    Http http({.curl_library = c.library});
    // One asked while the worker is still loading, one after it has given up.
    int called = 0;
    HttpRequest first = http.get(server.url("/page"), [&](const HttpResponse&) { ++called; });
    ASSERT_TRUE(deliver_until(http, [&] { return first.done(); }));
    HttpResponse second = fetch(http, server.url("/page"));
    for (const HttpResponse& r : {first.response(), second}) {
      EXPECT_TRUE(r.network_error);
      EXPECT_EQ(r.status, 0);
      EXPECT_TRUE(r.error.starts_with(error_prefix)) << r.error;
      EXPECT_NE(r.error.find(c.why), std::string::npos) << r.error;
    }
    // Only the first request carried a callback; fetch passes none. One call means the failure was
    // delivered once and not repeated when the second request failed.
    EXPECT_EQ(called, 1);
    // Two requests failed with this text, but the log holds it once.
    EXPECT_EQ(log::count_prefix("web: " + error_prefix), 1u);
  }
  EXPECT_EQ(server.hits("/page"), 0);

  // Offline, the library is never even looked for.
  log::clear();
  Http offline({.offline = true, .curl_library = "libmindquarry-no-curl-offline.so.4"});
  EXPECT_EQ(fetch(offline, server.url("/page")).error, "offline");
  EXPECT_FALSE(log::contains_prefix("web: "));
}

TEST(Http, FollowsFiveRedirectsAndNoMore) {
  LoopbackServer server;
  // Builds the chain /r0 to /r1 and so on up to /r5 to /r6, where the page is. Starting at /r1
  // takes five redirects, starting at /r0 takes six, one over the limit.
  for (int i = 0; i < 6; ++i)
    server.route("/r" + std::to_string(i), {.status = 302, .headers = {"Location: /r" + std::to_string(i + 1)}});
  server.route("/r6", {.status = 200, .body = "arrived"});
  Http http;
  HttpResponse five = fetch(http, server.url("/r1"));
  EXPECT_EQ(five.status, 200);
  EXPECT_EQ(five.body, "arrived");
  HttpResponse six = fetch(http, server.url("/r0"));
  EXPECT_TRUE(six.network_error);
  // The body may hold something from a redirect answer, so only the final page's text is ruled
  // out.
  EXPECT_NE(six.body, "arrived");
}

TEST(Http, ASingleReadTakesAtMostTheCharactersAskedFor) {
  LoopbackServer server;
  std::string page(200, 'a');
  server.route("/long", {.body = page});
  // The server sends 40 bytes first and the other 100 later. With a limit of 80 the read ends with
  // the first part, so the limit is an upper bound and not an amount that is waited for.
  server.route("/split", {.body = std::string(40, 'b') + std::string(100, 'c'), .first_part = 40});
  // Two-byte letters: 80 characters are 160 bytes.
  std::string umlauts;
  for (int i = 0; i < 100; ++i) umlauts += "\xc3\xa4";
  server.route("/utf8", {.body = umlauts});
  Http http;
  HttpOptions opt{.read_chars = 80};
  EXPECT_EQ(fetch(http, server.url("/long"), opt).body, std::string(80, 'a'));
  EXPECT_EQ(fetch(http, server.url("/split"), opt).body, std::string(40, 'b'));
  // substr counts bytes, so 160 is exactly 80 two-byte letters and the cut does not split one.
  EXPECT_EQ(fetch(http, server.url("/utf8"), opt).body, umlauts.substr(0, 160));
  // Without read_chars the whole 200-byte page comes back.
  EXPECT_EQ(fetch(http, server.url("/long")).body, page);
}

TEST(Http, ADroppedRequestNeverCallsBack) {
  LoopbackServer server;
  server.route("/slow", {.body = "late", .first_part = 0, .pause_ms = 300});
  Http http;
  bool called = false;
  {
    // The handle dies at the closing brace while the server still holds the answer back for 300
    // ms, and that is what drops the request.
    HttpRequest r = http.get(server.url("/slow"), [&](const HttpResponse&) { called = true; });
  }
  // Asks for the same slow page after the dropped request. Once this one is done, the first has
  // had at least as long to answer, so a callback that stayed silent means something.
  HttpRequest other = http.get(server.url("/slow"));
  ASSERT_TRUE(deliver_until(http, [&] { return other.done(); }));
  EXPECT_FALSE(called);
}

TEST(Http, EndingWithARequestOutIsQuickAndQuiet) {
  LoopbackServer server;
  server.route("/silent", {.never_answer = true});
  auto t0 = Clock::now();
  bool called = false;
  // Declared outside the block so that it outlives the Http and can still be asked afterwards.
  HttpRequest kept;
  {
    Http http;
    kept = http.get(server.url("/silent"), [&](const HttpResponse&) { called = true; });
    // Gives the request time to get on its way, so that the Http is destroyed with it still
    // unanswered.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    http.deliver();
  }
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - t0).count(), 2.0);
  EXPECT_FALSE(called);
  // Destroying the Http does not complete the request: no callback runs and the handle stays not
  // done.
  EXPECT_FALSE(kept.done());
}

TEST(Http, ASelfSignedCertificateIsRefused) {
  if (std::system("command -v openssl >/dev/null 2>&1") != 0) GTEST_SKIP() << "openssl is not installed";
  auto dir = std::filesystem::temp_directory_path() / ("mq-tls-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  std::string key = (dir / "key.pem").string(), cert = (dir / "cert.pem").string();
  std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -addext "
      "subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " >/dev/null 2>&1";
  ASSERT_EQ(std::system(make.c_str()), 0);
  int port = LoopbackServer::closed_port();
  std::string accept = "127.0.0.1:" + std::to_string(port);
  std::vector<std::string> argv_text = {"openssl", "s_server", "-quiet", "-accept", accept,
                                        "-cert",   cert,       "-key",   key,       "-www"};
  std::vector<char*> argv;
  // These pointers lead into the strings of argv_text, which must not be changed or resized before
  // the spawn. The null pointer added after the loop ends the list.
  for (auto& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t server = 0;
  ASSERT_EQ(posix_spawnp(&server, "openssl", &quiet, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&quiet);
  Http http;
  HttpResponse r;
  // The server needs a moment to listen; a refused connection is tried again.
  for (int i = 0; i < 40; ++i) {
    r = fetch(http, "https://127.0.0.1:" + std::to_string(port) + "/");
    // Matches both "Connect" and "connect". Any other error, or none, means the server was reached
    // and ends the loop; otherwise up to 40 tries are made, 100 ms apart.
    if (r.error.find("onnect") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  // Trusting that certificate on purpose shows the server itself works.
  Http trusting({.ca_file = cert});
  HttpResponse trusted = fetch(trusting, "https://127.0.0.1:" + std::to_string(port) + "/");
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  // The server is stopped and the files are removed before the checks, so a failed check leaves
  // nothing behind.
  std::filesystem::remove_all(dir);
  EXPECT_TRUE(r.network_error);
  EXPECT_NE(r.error.find("certificate"), std::string::npos) << r.error;
  EXPECT_FALSE(trusted.network_error) << trusted.error;
  EXPECT_EQ(trusted.status, 200);
}

TEST(JsonRecord, FillsTheFieldsOfTheSameNamesAndRefusesWhatIsNoObject) {
  std::string code = "old", city = "old", lat;
  std::string err;
  // A number arrives as its text, a key without a field is ignored, and a field without a key
  // keeps its old value.
  EXPECT_TRUE(fill_from_json(R"({"country_code":"DE","latitude":52.5,"extra":true})",
                             {{"country_code", &code}, {"city", &city}, {"latitude", &lat}}, &err));
  EXPECT_EQ(code, "DE");
  EXPECT_EQ(city, "old");
  EXPECT_EQ(lat, "52.5");
  // The last two are valid JSON but not objects. A refusal must also leave the target string
  // untouched.
  for (const char* bad : {"<html>no</html>", "", "[1,2]", "\"DE\""}) {
    SCOPED_TRACE(bad);
    code = "kept";
    EXPECT_FALSE(fill_from_json(bad, {{"country_code", &code}}, &err));
    EXPECT_EQ(code, "kept");
    EXPECT_FALSE(err.empty());
  }
}
