/*
 * Runs the connection check against loopback pages and compares its yes or no with what it logs.
 * HaveInetConnection starts the check, stepping the harness in real time lets it finish, and the
 * answer then comes both through the callback and from result(). GetHtmlFromUri is also tested
 * alone, as the step that turns a response into a short text.
 */
#include "ads/inet_check.h"

#include <gtest/gtest.h>

#include "tests/ads/ads_fixture.h"

using namespace engine;
using iBrelServices::CheckInetConnection;

namespace {
const std::string kMarker = "schema.org/WebPage";
const std::string kWarning = "Redirecting since the beginning of googles html";
}  // namespace

TEST(CheckInetConnection, ResultTable) {
  LoopbackServer server;
  // Only 80 characters are looked at. After 70 spaces just "schema.org" fits, so the 18-character
  // marker is cut and not found.
  std::string at70 = std::string(70, ' ') + kMarker + "...";
  // The marker would end at character 58, inside the limit, but the server sends only the 40
  // spaces first and the check goes by that part.
  std::string later = std::string(40, ' ') + kMarker;
  server.route("/marker", {.body = kCheckPage});
  server.route("/portal", {.body = "<html><title>Log in to the station network</title></html>"});
  server.route("/empty", {.status = 204});
  server.route("/299", {.status = 299, .body = kCheckPage});
  server.route("/500", {.status = 500, .body = kCheckPage});
  server.route("/at70", {.body = at70});
  server.route("/split", {.body = later, .first_part = 40});
  server.route("/silent", {.never_answer = true});
  struct Case {
    std::string path;
    bool connected;
    bool warned;
  };
  // The warning belongs to a text that was read but lacks the marker, which includes the empty
  // 204. Status 299, status 500 and silence give no text, so the answer is no without a warning.
  std::vector<Case> cases = {{"/marker", true, false}, {"/portal", false, true}, {"/empty", false, true},
                             {"/299", false, false},   {"/500", false, false},   {"/at70", false, true},
                             {"/split", false, true},  {"/silent", false, false}};
  HarnessDef def = loopback_def(server);
  Harness h(def);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    log::clear();
    CheckInetConnection check(server.url(c.path), kMarker);
    // Starts as the opposite of the expected answer, so a callback that never ran cannot pass.
    bool answered = false, answer = !c.connected;
    check.HaveInetConnection([&](bool ok) {
      answered = true;
      answer = ok;
    });
    ASSERT_TRUE(step_real_until(h, [&] { return check.done(); }));
    EXPECT_TRUE(answered);
    EXPECT_EQ(answer, c.connected);
    EXPECT_EQ(check.result(), c.connected);
    EXPECT_EQ(log::count(kWarning), c.warned ? 1u : 0u);
  }
  CheckInetConnection refused("http://127.0.0.1:" + std::to_string(LoopbackServer::closed_port()) + "/", kMarker);
  log::clear();
  // Started without a callback, so result() is the only way to the answer.
  refused.HaveInetConnection();
  ASSERT_TRUE(step_real_until(h, [&] { return refused.done(); }));
  EXPECT_FALSE(refused.result());
  EXPECT_EQ(log::count(kWarning), 0u);
}

TEST(CheckInetConnection, TheTextIsEmptyOrEightyCharactersPaddedWithNul) {
  // An empty body with a good status still gives 80 NULs, and "abc" gets 77 of them. A network
  // error or status 199 gives a text of length zero, which keeps "nothing there" apart from
  // "failed".
  HttpResponse empty_body{.status = 204};
  std::string text = CheckInetConnection::GetHtmlFromUri(empty_body);
  EXPECT_EQ(text, std::string(80, '\0'));
  HttpResponse short_body{.status = 200, .body = "abc"};
  EXPECT_EQ(CheckInetConnection::GetHtmlFromUri(short_body), "abc" + std::string(77, '\0'));
  HttpResponse failed{.network_error = true, .error = "offline"};
  EXPECT_EQ(CheckInetConnection::GetHtmlFromUri(failed), "");
  HttpResponse low{.status = 199, .body = kCheckPage};
  EXPECT_EQ(CheckInetConnection::GetHtmlFromUri(low), "");
}

TEST(CheckInetConnection, DroppedWhileWaitingItNeverAnswers) {
  LoopbackServer server;
  server.route("/slow", {.body = kCheckPage, .first_part = 0, .pause_ms = 200});
  Harness h(loopback_def(server));
  bool answered = false;
  {
    CheckInetConnection check(server.url("/slow"), kMarker);
    check.HaveInetConnection([&](bool) { answered = true; });
    h.step();
  }
  // Together with the sleep below this is about half a second, well past the server's 200 ms
  // pause. The last steps would then hand over a late answer if there were one.
  step_game_real_seconds(h, 0.1);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  h.step(3);
  EXPECT_FALSE(answered);
}
