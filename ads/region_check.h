#pragma once
// The privacy-region check: the device's country from an IP geolocation service, looked up in
// the list of countries where consent must be asked.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"
#include "engine/platform/http.h"

namespace iBrelServices {

class GDPR_Countries {
 public:
  GDPR_Countries();
  const std::vector<std::string>& CountryList() const { return countryList; }
  void AddTestCountry(std::string country_Code) { countryList.push_back(std::move(country_Code)); }

 private:
  std::vector<std::string> countryList;
};

// The service's JSON answer; each field comes from the key of the same name.
struct DeviceRegionData {
  std::string ip, country_code, country_name, region_code, region_name, city, zip_code, time_zone, latitude, longitude,
      metro_code;

  const std::string& Ip() const { return ip; }
  const std::string& Country_code() const { return country_code; }
  const std::string& Country_name() const { return country_name; }
  const std::string& Region_code() const { return region_code; }
  const std::string& Region_name() const { return region_name; }
  const std::string& City() const { return city; }
  const std::string& Zip_code() const { return zip_code; }
  const std::string& Time_zone() const { return time_zone; }
  const std::string& Latitude() const { return latitude; }
  const std::string& Longitude() const { return longitude; }
  const std::string& Metro_code() const { return metro_code; }

  // False when the text is not a JSON object; `error` says why.
  bool FromJson(const std::string& json, std::string* error);
};

class GDPRCountryChecker {
 public:
  // `serviceBase` is the geolocation service's address; the request goes to its "json/" path.
  explicit GDPRCountryChecker(std::string serviceBase);

  // The routine waits for the answer; a failed request logs an error and calls nothing.
  // The checker must outlive the routine (the routine's owner holds both).
  engine::Routine CreateRequescForCountry(std::function<void(bool)> resultCallback, std::string testCountry);

  const iBrelServices::DeviceRegionData* DeviceRegionData() const { return deviceRegionData.get(); }
  const GDPR_Countries& Countries() const { return gDPR_Countries; }

 private:
  std::string serviceBase_;
  std::unique_ptr<iBrelServices::DeviceRegionData> deviceRegionData;
  GDPR_Countries gDPR_Countries;
};

// The service base with "json/" after it, whether or not the base ends in a slash.
std::string RegionRequestUrl(const std::string& serviceBase);

}  // namespace iBrelServices
