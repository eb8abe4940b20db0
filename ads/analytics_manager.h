#pragma once
// AnalyticsManager: names a screen opening to the analytics service.
#include <string>

#include "engine/platform/analytics.h"

class AnalyticsManager {
 public:
  static void CustomEvent(const std::string& customEventName, const engine::EventData& eventData = {});
};
