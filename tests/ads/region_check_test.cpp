/*
 * Runs the country check against a loopback service and looks at its three outcomes: callback
 * true, callback false, or no callback with an error in the log. CreateRequescForCountry yields a
 * routine that a component must start, and stepping the harness in real time carries it to its
 * end. The list of countries, the record filled from the answer and the building of the request
 * address are tested on their own.
 */
#include "ads/region_check.h"

#include <gtest/gtest.h>

#include <optional>

#include "tests/ads/ads_fixture.h"

using namespace engine;
using iBrelServices::GDPR_Countries;
using iBrelServices::GDPRCountryChecker;

namespace {
// Runs one check on a small component of the game, as the advert manager does.
class RegionProbe : public Component {};
}  // namespace

TEST(GDPR_Countries, ThirtyThreeCodesEndingWithAU) {
  GDPR_Countries c;
  ASSERT_EQ(c.CountryList().size(), 33u);
  EXPECT_EQ(c.CountryList().front(), "AT");
  EXPECT_EQ(c.CountryList()[8], "DE");
  EXPECT_EQ(c.CountryList().back(), "AU");
  // A test country is appended, so the codes already in the list keep their places.
  c.AddTestCountry("UA");
  EXPECT_EQ(c.CountryList().back(), "UA");
}

TEST(GDPRCountryChecker, RegionTable) {
  struct Case {
    const char* name;
    LoopbackReply reply;
    std::string test_country;
    // An optional keeps a callback with false apart from no callback at all, which a plain bool
    // could not.
    std::optional<bool> callback;  // none: no callback
    std::string logged;            // a whole line
  };
  // UA passes only when it is handed in as the test country, and "au" fails although AU is listed,
  // so case counts. An answer without a code still calls back, with false, and logs "Country "
  // with nothing after it. The last row leaves its log line open; the error prefix is checked
  // further down instead.
  std::vector<Case> cases = {
      {"DE", {.body = region_answer("DE")}, "UA", true, "Country DE"},
      {"US", {.body = region_answer("US")}, "UA", false, "Country US"},
      {"UA as test country", {.body = region_answer("UA")}, "UA", true, "Country UA"},
      {"UA without a test country", {.body = region_answer("UA")}, "", false, "Country UA"},
      {"au", {.body = region_answer("au")}, "UA", false, "Country au"},
      {"AU", {.body = region_answer("AU")}, "UA", true, "Country AU"},
      {"no country code", {.body = R"({"ip":"127.0.0.1","city":"Town"})"}, "UA", false, "Country "},
      {"status 500", {.status = 500, .body = "{}"}, "UA", std::nullopt, "Region request failed: HTTP/1.1 500"},
      {"not JSON", {.body = "<html>busy</html>"}, "UA", std::nullopt, "Region request failed: the answer is not JSON"},
      {"never answers", {.never_answer = true}, "UA", std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row uses the same path, so it gets its own server; that also makes the hit count of one
    // belong to this row.
    LoopbackServer server;
    server.route("/json/", c.reply);
    Harness h(loopback_def(server));
    auto& probe = create_object("Probe").add<RegionProbe>();
    // Declared before the routine starts, and alive until the loop below has seen it end.
    GDPRCountryChecker checker(server.url("/"));
    std::optional<bool> got;
    RoutineHandle run = probe.start_routine(checker.CreateRequescForCountry([&](bool r) { got = r; }, c.test_country));
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(step_real_until(
        h, [&] { return !run.running(); }, 5));
    double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_EQ(got, c.callback);
    EXPECT_EQ(server.hits("/json/"), 1);
    if (!c.logged.empty()) {
      EXPECT_EQ(log::count(c.logged), 1u);
    }
    if (!c.callback) {
      // log::count looks at the text alone, so the lines are searched again to make sure that the
      // failure was logged at Error level.
      auto lines = log::recent();
      bool error = std::any_of(lines.begin(), lines.end(), [](const log::Line& l) {
        return l.level == log::Level::Error && l.text.rfind("Region request failed: ", 0) == 0;
      });
      EXPECT_TRUE(error);
      // A failed request leaves no record behind. The row without a country code does get one,
      // because its answer was a JSON object.
      EXPECT_EQ(checker.DeviceRegionData(), nullptr);
    } else {
      ASSERT_NE(checker.DeviceRegionData(), nullptr);
      EXPECT_EQ(checker.DeviceRegionData()->Ip(), "127.0.0.1");
    }
    // The web layer's time-out (1 s here) ends a server that never answers.
    if (std::string(c.name) == "never answers") {
      EXPECT_LT(took, 3.0);
    }
  }
}

TEST(GDPRCountryChecker, TheRecordTakesTheKeysOfItsFields) {
  iBrelServices::DeviceRegionData d;
  std::string err;
  ASSERT_TRUE(d.FromJson(region_answer("DE"), &err));
  EXPECT_EQ(d.Country_code(), "DE");
  EXPECT_EQ(d.Country_name(), "Somewhere");
  EXPECT_EQ(d.City(), "Town");
  // Latitude and metro code are held as text, like the names.
  EXPECT_EQ(d.Latitude(), "52.5");
  EXPECT_EQ(d.Metro_code(), "0");
  EXPECT_EQ(d.Region_name(), "");
}

// The service address may end with a slash or not; either way exactly one stands before "json/".
TEST(GDPRCountryChecker, TheRequestGoesToTheJsonPathOfTheService) {
  EXPECT_EQ(iBrelServices::RegionRequestUrl("http://127.0.0.1:9/"), "http://127.0.0.1:9/json/");
  EXPECT_EQ(iBrelServices::RegionRequestUrl("http://127.0.0.1:9"), "http://127.0.0.1:9/json/");
}
