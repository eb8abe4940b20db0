/*
 * Asks a geolocation service which country the device is in and tells the caller whether that
 * country is on the consent list. The routine rebuilds the list, sends the request, waits frame by
 * frame, then parses the JSON into a record it keeps for later reading. A failed request or an
 * unreadable answer ends it early with only a log line.
 */
#include "ads/region_check.h"

#include <algorithm>

#include "engine/core/game.h"
#include "engine/core/log.h"
#include "engine/platform/json_record.h"

using namespace engine;

namespace iBrelServices {

GDPR_Countries::GDPR_Countries()
    // "AU" closes the list, as it always has.
    : countryList{"AT", "BE", "BG", "HR", "DK", "EE", "FI", "FR", "DE", "GR", "HU", "IE", "IT", "LV", "LT", "LU", "MT",
                  "NL", "PL", "PT", "RO", "SK", "SI", "ES", "SE", "GB", "CY", "CZ", "CH", "NO", "IS", "LI", "AU"} {}

bool DeviceRegionData::FromJson(const std::string& json, std::string* error) {
  return fill_from_json(json,
                        {{"ip", &ip},
                         {"country_code", &country_code},
                         {"country_name", &country_name},
                         {"region_code", &region_code},
                         {"region_name", &region_name},
                         {"city", &city},
                         {"zip_code", &zip_code},
                         {"time_zone", &time_zone},
                         {"latitude", &latitude},
                         {"longitude", &longitude},
                         {"metro_code", &metro_code}},
                        error);
}

std::string RegionRequestUrl(const std::string& serviceBase) {
  if (!serviceBase.empty() && serviceBase.back() == '/') return serviceBase + "json/";
  return serviceBase + "/json/";
}

GDPRCountryChecker::GDPRCountryChecker(std::string serviceBase) : serviceBase_(std::move(serviceBase)) {}

Routine GDPRCountryChecker::CreateRequescForCountry(std::function<void(bool)> resultCallback, std::string testCountry) {
  // Rebuilt on each run, so a test country from an earlier run does not stay in the list.
  gDPR_Countries = GDPR_Countries();
  if (!testCountry.empty()) gDPR_Countries.AddTestCountry(testCountry);
  // Dropped with this routine: an owner that goes away gets no answer.
  HttpRequest request = Game::get().http().get(RegionRequestUrl(serviceBase_));
  while (!request.done()) co_await next_frame();
  const HttpResponse& r = request.response();
  if (r.failed()) {
    log::error("Region request failed: " + r.error);
    co_return;
  }
  // Parsed into a fresh record and moved in only on success, so a bad answer leaves the record of
  // an earlier run in place.
  auto data = std::make_unique<iBrelServices::DeviceRegionData>();
  std::string why;
  if (!data->FromJson(r.body, &why)) {
    log::error("Region request failed: " + why);
    co_return;
  }
  deviceRegionData = std::move(data);
  const std::string& code = deviceRegionData->country_code;
  const auto& list = gDPR_Countries.CountryList();
  // The match is exact and case-sensitive: "DE" is inside, "de" and "US" are not. An empty code
  // counts as outside.
  bool inside = !code.empty() && std::find(list.begin(), list.end(), code) != list.end();
  log::info("Country " + code);
  if (resultCallback) resultCallback(inside);
}

}  // namespace iBrelServices
