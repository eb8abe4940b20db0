/*
 * Prepares one pop-up, picks its question and moves it in and out frame by frame. Init has to run
 * first, since it completes the store addresses and records the hidden position. Showing and
 * hiding differ only in the target they put into vectorTmp; start_move then runs Move, which steps
 * the rectangle towards that target. in_view reads the same target to tell a pop-up coming in from
 * one going out.
 */
#include "rating/popup.h"

#include <cstdio>

#include "rating/rating_texts.h"

using namespace engine;

namespace {
std::string number(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}
}  // namespace

void Popup::Init(float topY, Lang lang) {
  Device& device = Game::get().device();
  GoogleUrl = "market://details?id=" + device.package_id();
  // Puts the scheme in front of the address already in the field, so Init may run only once per
  // pop-up: a second call would add it twice.
  AppleUrl = "itms-apps://" + AppleUrl;
  RectTransform* own = object().get<RectTransform>();
  if (own) data.StartPos = {own->anchored_position.x, own->anchored_position.y, 0};
  float h = data.popupTransform ? data.popupTransform->size().y : 0;
  // Example: a height of 400 and a topY of 640 put the pop-up at y 400 + 2 * 640 = 1680.
  if (data.showType == ShowType::FromTop && data.popupTransform)
    data.popupTransform->anchored_position = {data.popupTransform->anchored_position.x, h + 2 * topY};
  // Read again: a pop-up that moves its own rectangle hides back above the canvas.
  if (own) data.StartPos = {own->anchored_position.x, own->anchored_position.y, 0};

  const std::string* question = nullptr;
  for (const LangInfo& info : data.Ratetexts)
    if (info.lang == lang) {
      question = &info.text;
      break;
    }
  if (RateText) RateText->text = question ? *question : std::string(kDefaultRateQuestion);
  log::info(number(topY) + "  " + number(h) + "  " + number(h + topY) + "  " + number(h / 1.2f));
}

void Popup::ShowPopup() {
  data.vectorTmp = data.DestinationPos;
  start_move();
}

void Popup::HidePopup() {
  data.vectorTmp = data.StartPos;
  start_move();
}

void Popup::start_move() {
  // A new slide replaces the one running, so two never pull against each other.
  stop_routine(move_);
  move_ = start_routine(Move(), "Move");
}

Routine Popup::Move() {
  RectTransform* rt = data.popupTransform;
  if (!rt) co_return;
  // Both loops end on exact equality of y, so they rely on move_towards landing on the target
  // itself in its last step.
  switch (data.showType) {
    case ShowType::FromTop:
      while (rt->anchored_position.y != data.vectorTmp.y) {
        Vec3 at{rt->anchored_position.x, rt->anchored_position.y, 0};
        Vec3 next = move_towards(at, data.vectorTmp, kSlideStep);
        rt->anchored_position = {next.x, next.y};
        co_await next_frame();
      }
      break;
    case ShowType::ScaleOn:
      while (rt->scale.y != data.vectorTmp.y) {
        // z is taken from the target, so the whole step goes into x and y.
        Vec3 next = move_towards({rt->scale.x, rt->scale.y, data.vectorTmp.z}, data.vectorTmp, kScaleStep);
        rt->scale = {next.x, next.y};
        co_await next_frame();
      }
      break;
  }
}

bool Popup::in_view() const {
  if (!data.popupTransform) return false;
  // While it slides out the target is StartPos, so a leaving pop-up stops counting as soon as its
  // y has left the shown value.
  if (data.vectorTmp == data.DestinationPos && running_routines() > 0) return true;
  return data.showType == ShowType::FromTop ? data.popupTransform->anchored_position.y == data.DestinationPos.y
                                            : data.popupTransform->scale.y == data.DestinationPos.y;
}

void Popup::Rate() {
  // Stored before the store opens: the player may never come back to this screen.
  Game::get().settings().set_int("isRate", 42);
  Device& device = Game::get().device();
  device.open_url(std::string(device.platform()) == "IPhonePlayer" ? AppleUrl : GoogleUrl);
  HidePopup();
}
