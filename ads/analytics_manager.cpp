/*
 * Passes named events with their data to the engine's analytics service.
 */
#include "ads/analytics_manager.h"

#include "engine/core/game.h"

void AnalyticsManager::CustomEvent(const std::string& customEventName, const engine::EventData& eventData) {
  engine::Game::get().analytics().custom_event(customEventName, eventData);
}
