/*
 * Plays the memory game through real touches and clicks and checks the cycle of showing a task,
 * taking the answer, pausing and starting the next task. A helper object owns the harness, reads
 * the game's state and waits for its phases, so a test usually calls start(), wait_for_answer()
 * and then touch() or answer(). Timing checks look just before and just after the moment a change
 * is due. Some tests set m_Step by hand before starting, which gives a longer first task without
 * playing up to it.
 */
#include "memory/memory_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ads/ad_manager.h"
#include "memory/memory_cell.h"
#include "memory/memory_scene.h"
#include "shell/scene_kit.h"
#include "shell/score_manager.h"
#include "shell/sound.h"
#include "tests/support/harness.h"

using engine::Color;

namespace {

// The memory scene after its first frame, and the moves a player makes in it.
class MemoryScene {
 public:
  explicit MemoryScene(HarnessDef def = {}) : h(def) {
    h.start_at("memories");
    h.step();
  }

  C_MainGame2& game() const { return *C_MainGame2::Instanse; }
  C_MemoryCell& cell(int id) const { return *h.find("Cell " + std::to_string(id))->get<C_MemoryCell>(); }
  Color colour(int id) const { return cell(id).renderer()->color; }
  bool blocked() const { return game().m_Block->enabled(); }
  // Returns a copy, so a test can go on using the task after the game has moved on to another one.
  std::vector<int> task() const { return game().ml_TAskID; }

  // Taps the cell's place in the world instead of calling the cell, so that an enabled blocker can
  // catch the touch as it would for a player.
  void touch(int id) { h.tap(memory::cell_position(id)); }
  // Presses the start button; returns the game time at which the task began.
  double start() {
    EXPECT_TRUE(h.click("Start"));
    return h.now();
  }
  // Steps until the showing is over and the cells take touches.
  void wait_for_answer(double max_seconds = 60) {
    // An open blocker alone is not enough: before the first task the list is empty and there is
    // nothing to answer.
    ASSERT_TRUE(h.step_until([&] { return !blocked() && !game().ml_TAskID.empty(); }, max_seconds));
  }
  void answer(const std::vector<int>& ids) {
    for (int id : ids) touch(id);
  }
  // Counts clips by label and exact volume, so the right sound at the wrong loudness is not
  // counted.
  int played(const std::string& label, float volume) const {
    return static_cast<int>(std::count_if(h.played().begin(), h.played().end(), [&](const engine::PlayedClip& c) {
      return c.label == label && c.volume == volume;
    }));
  }
  // Steps until every award has reached the stored total.
  void finish_awards() {
    // Awards reach the stored score over time, so total() is worth reading only after this wait.
    ASSERT_TRUE(h.step_until([&] { return game().scoreManager->pending_awards() == 0; }, 120));
  }
  int total() { return h.settings().get_int("score", 0); }

  // Mutable, so that the const readers above may call harness members that are not const.
  mutable Harness h;
};

// Gives a valid cell that differs from id, as adding 4 modulo 9 cannot lead back to the same
// number: 2 gives 6, 7 gives 2.
int other_than(int id) { return (id + 4) % 9; }

}  // namespace

TEST(C_MainGame2, FirstFrameSpeaksTheGameAndWaitsWithTheCellsBlocked) {
  MemoryScene s;
  EXPECT_EQ(s.h.times_played("phrases 2"), 1);
  EXPECT_EQ(s.game().m_Step, 1);
  EXPECT_TRUE(s.task().empty());
  EXPECT_TRUE(s.blocked());
  EXPECT_TRUE(s.h.shows_text("Curent Step :1"));
  EXPECT_EQ(s.h.find("Cell 4")->tag, "GameItem");
  EXPECT_NE(s.h.find("Blocker")->tag, "GameItem");
  // Every cell carries its own picture, in ID order.
  for (int id = 0; id < 9; ++id) {
    SCOPED_TRACE(id);
    EXPECT_EQ(s.cell(id).f_getID(), id);
    EXPECT_EQ(s.h.find("Cell " + std::to_string(id))->find_child("Picture")->get<engine::SpriteRenderer>()->sprite,
              s.game().ml_Sprite.at(static_cast<std::size_t>(id)));
  }
}

TEST(C_MainGame2, StartButtonHidesAndAOneStepTaskIsShownForOneSecond) {
  MemoryScene s;
  engine::SceneObject* button = s.h.find("Start");
  ASSERT_NE(button, nullptr);
  // Taken while the button is still showing. The centre goes from canvas to screen to world
  // coordinates, because tap() works in world coordinates.
  engine::Vec2 where = engine::Camera::main()
                           ->screen_to_world(engine::Canvas::canvas_to_screen(
                               button->get<engine::RectTransform>()->canvas_rect().center()))
                           .xy();
  double t0 = s.start();
  EXPECT_FALSE(button->active_self());
  EXPECT_EQ(s.played("effects 3", 0.6f), 1);
  ASSERT_EQ(s.task().size(), 1u);
  EXPECT_TRUE(engine::log::contains("task: " + std::to_string(s.task()[0])));
  EXPECT_EQ(s.game().ms_TaskWindow->sprite, s.game().ml_Sprite.at(static_cast<std::size_t>(s.task()[0])));
  EXPECT_TRUE(s.blocked());

  // Steps to a point counted from t0 rather than by a fixed amount, so frame rounding does not add
  // up. The picture must still be there at 0.95 s and gone at about 1.05 s.
  s.h.step_seconds(t0 + 0.95 - s.h.now());
  EXPECT_TRUE(s.blocked());
  EXPECT_NE(s.game().ms_TaskWindow->sprite, nullptr);
  s.h.step_seconds(0.1);
  EXPECT_FALSE(s.blocked());
  EXPECT_EQ(s.game().ms_TaskWindow->sprite, nullptr);
  EXPECT_TRUE(engine::log::contains("null"));

  // The hidden button cannot start a second task, even touched where it was.
  s.h.tap(where);
  EXPECT_EQ(s.played("effects 3", 0.6f), 1);
}

TEST(C_MainGame2, ALongerTaskShowsOnePicturePerSecondInOrderWhileBlocked) {
  MemoryScene s;
  s.game().m_Step = 4;
  double t0 = s.start();
  std::vector<int> task = s.task();
  ASSERT_EQ(task.size(), 4u);
  EXPECT_TRUE(s.h.shows_text("Curent Step :4"));
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    // Looks in the middle of each picture's second: picture 2 is checked at t0 + 2.5.
    s.h.step_seconds(t0 + i + 0.5 - s.h.now());
    EXPECT_EQ(s.game().ms_TaskWindow->sprite, s.game().ml_Sprite.at(static_cast<std::size_t>(task[i])));
    EXPECT_TRUE(s.blocked());
  }
  // Four pictures end at t0 + 4, so the blocker is still on at 3.95 and off at about 4.05.
  s.h.step_seconds(t0 + 3.95 - s.h.now());
  EXPECT_TRUE(s.blocked());
  s.h.step_seconds(0.1);
  EXPECT_FALSE(s.blocked());
  EXPECT_EQ(s.game().ms_TaskWindow->sprite, nullptr);
}

TEST(C_MainGame2, TouchesBeforeTheFirstTaskAreIgnoredEvenWithTheBlockerOff) {
  for (bool blocker_off : {false, true}) {
    SCOPED_TRACE(blocker_off ? "blocker off" : "blocker on");
    MemoryScene s;
    // With the blocker out of the way the touch can reach the cell, so it has to be ignored for
    // want of a task.
    if (blocker_off) s.game().m_Block->set_enabled(false);
    Color before = s.colour(2);
    s.touch(2);
    s.h.step();
    EXPECT_EQ(s.colour(2), before);
    EXPECT_EQ(s.h.times_played("effects 11") + s.h.times_played("effects 4"), 0);
    EXPECT_FALSE(engine::log::contains_fragment("<><><>"));
    EXPECT_EQ(s.game().m_curentStep, 0);
    EXPECT_EQ(s.game().m_Step, 1);
  }
}

TEST(C_MainGame2, TouchesDuringTheShowingAndThePausesHitTheBlocker) {
  MemoryScene s;
  s.game().m_Step = 3;
  s.start();
  std::vector<int> task = s.task();
  // Showing: even the right first cell is ignored.
  s.touch(task[0]);
  s.touch(other_than(task[0]));
  EXPECT_EQ(s.game().m_curentStep, 0);
  EXPECT_FALSE(engine::log::contains_fragment("<><><>"));

  s.wait_for_answer();
  s.answer(task);
  EXPECT_EQ(s.game().m_Step, 4);
  EXPECT_TRUE(s.blocked());
  // Pause after a repeated task.
  int sounds = s.h.times_played("effects 11") + s.h.times_played("effects 4");
  s.touch(other_than(task[0]));
  EXPECT_EQ(s.h.times_played("effects 11") + s.h.times_played("effects 4"), sounds);
  EXPECT_EQ(s.game().m_Step, 4);

  // Pause after a wrong touch.
  s.wait_for_answer();
  int expected = s.task()[0];
  s.touch(other_than(expected));
  EXPECT_EQ(s.game().m_Step, 1);
  int rights = s.h.times_played("effects 11");
  // The restart comes two seconds after a mistake, so one second in the pause is still on and even
  // the cell that was right must do nothing.
  s.h.step_seconds(1.0);
  s.touch(expected);
  EXPECT_EQ(s.game().m_curentStep, 0);
  EXPECT_EQ(s.h.times_played("effects 11"), rights);
}

TEST(C_MainGame2, RepeatingATaskAwardsItsNewLengthAndTheNextTaskIsOneStepLongerASecondLater) {
  MemoryScene s;
  s.start();
  s.wait_for_answer();
  int id = s.task()[0];
  s.touch(id);
  double done = s.h.now();
  EXPECT_EQ(s.colour(id), kit::kGreen);
  EXPECT_EQ(s.played("effects 11", 1.0f), 1);
  EXPECT_EQ(s.game().m_Step, 2);
  EXPECT_EQ(s.game().m_curentStep, 0);
  EXPECT_TRUE(s.blocked());
  EXPECT_TRUE(engine::log::contains(std::to_string(id) + "<><><>" + std::to_string(id)));
  EXPECT_TRUE(engine::log::contains("ghgh2"));

  // The green cell and the old task last until one second after the answer. At 0.95 s nothing has
  // changed; at about 1.05 s the colour is back and the second start sound has played.
  s.h.step_seconds(done + 0.95 - s.h.now());
  EXPECT_EQ(s.played("effects 3", 0.6f), 1);
  EXPECT_EQ(s.colour(id), kit::kGreen);
  s.h.step_seconds(0.1);
  EXPECT_EQ(s.colour(id), s.cell(id).start_color());
  EXPECT_EQ(s.played("effects 3", 0.6f), 2);
  EXPECT_EQ(s.task().size(), 2u);
  EXPECT_TRUE(s.h.shows_text("Curent Step :2"));

  s.wait_for_answer();
  s.answer(s.task());
  EXPECT_TRUE(engine::log::contains("ghgh3"));
  s.finish_awards();
  // An award equals the step number after the answer: 2 for the one-step task and 3 for the
  // two-step one.
  EXPECT_EQ(s.total(), 2 + 3);
}

TEST(C_MainGame2, AWrongTouchOnTheThirdCellOfAFiveStepTaskStartsOverTwoSecondsLater) {
  MemoryScene s;
  s.h.settings().set_int("score", 10);
  s.game().m_Step = 5;
  s.start();
  std::vector<int> task = s.task();
  ASSERT_EQ(task.size(), 5u);
  s.wait_for_answer();
  s.touch(task[0]);
  s.touch(task[1]);
  // Two right touches come first, so the mistake happens with the answer partly given and
  // m_curentStep has to fall back to 0.
  int wrong = other_than(task[2]);
  s.touch(wrong);
  double at = s.h.now();
  EXPECT_EQ(s.colour(wrong), kit::kRed);
  EXPECT_EQ(s.played("effects 4", 0.6f), 1);
  EXPECT_EQ(s.game().m_Step, 1);
  EXPECT_EQ(s.game().m_curentStep, 0);
  EXPECT_TRUE(s.blocked());
  EXPECT_FALSE(engine::log::contains_prefix("ghgh"));

  // The red goes after one second but the new task waits for two, so both moments are checked
  // separately.
  s.h.step_seconds(at + 1.05 - s.h.now());
  EXPECT_EQ(s.colour(wrong), s.cell(wrong).start_color());
  s.h.step_seconds(at + 1.95 - s.h.now());
  EXPECT_EQ(s.played("effects 3", 0.6f), 1);
  s.h.step_seconds(0.1);
  EXPECT_EQ(s.played("effects 3", 0.6f), 2);
  EXPECT_EQ(s.task().size(), 1u);
  EXPECT_TRUE(s.h.shows_text("Curent Step :1"));
  // Leaves time for any award to arrive; the score must stay at the 10 set at the beginning.
  s.h.step_seconds(6);
  EXPECT_EQ(s.total(), 10);
}

TEST(C_MainGame2, ANewTaskNeverStartsOverARunningOne) {
  MemoryScene s;
  s.game().m_Step = 3;
  s.start();
  std::vector<int> task = s.task();
  // 1.2 s into a three-second showing, so the second picture is up when the extra start is tried.
  s.h.step_seconds(1.2);
  s.game().f_StartGame();
  EXPECT_EQ(s.task(), task);
  EXPECT_EQ(s.played("effects 3", 0.6f), 1);
  EXPECT_TRUE(engine::log::contains("f_StartGame: a task is still being shown"));
  // The one showing ends on time.
  s.h.step_seconds(1.9);
  EXPECT_FALSE(s.blocked());

  // A start by hand during the pause replaces the scheduled one.
  s.answer(task);
  s.game().f_StartGame();
  EXPECT_EQ(s.played("effects 3", 0.6f), 2);
  // Runs well past the one-second pause, when the scheduled start would have been due, and no
  // third start sound may appear.
  s.h.step_seconds(2);
  EXPECT_EQ(s.played("effects 3", 0.6f), 2);
}

TEST(C_MainGame2, BackKeyLeavesAtOnceAndTheBackButtonCountsAStepFirst) {
  enum class State { Waiting, Showing, Answering, Pause };
  const std::pair<State, const char*> states[] = {{State::Waiting, "waiting"},
                                                  {State::Showing, "showing"},
                                                  {State::Answering, "answering"},
                                                  {State::Pause, "pause"}};
  for (bool button : {false, true}) {
    for (auto [state, name] : states) {
      SCOPED_TRACE(std::string(button ? "button, " : "key, ") + name);
      MemoryScene s;
      // The states build on each other: showing needs a start, answering also the wait, and the
      // pause a wrong touch after that.
      if (state != State::Waiting) s.start();
      if (state == State::Answering || state == State::Pause) s.wait_for_answer();
      if (state == State::Pause) s.touch(other_than(s.task()[0]));
      int steps = GoogleAdManager::instance->currentStep;
      if (!button) {
        s.h.back();
        EXPECT_EQ(s.played("effects 2", 1.0f), 1);
        // The key's sound plays at once and the scene changes within the next frame, while the
        // step counter stays as it was.
        s.h.step();
        EXPECT_EQ(s.h.scene(), 1);
        EXPECT_EQ(GoogleAdManager::instance->currentStep, steps);
      } else {
        ASSERT_TRUE(s.h.click("Back"));
        double at = s.h.now();
        EXPECT_EQ(s.played("effects 12", 1.0f), 1);
        // The counter wraps to 0 on reaching countStep: with a countStep of 5, a 4 would become 0.
        EXPECT_EQ(GoogleAdManager::instance->currentStep, (steps + 1) % GoogleAdManager::instance->countStep);
        // The button leaves with a short delay: scene 3 is still there at 0.25 s and scene 1 has
        // taken over by about 0.35 s.
        s.h.step_seconds(at + 0.25 - s.h.now());
        EXPECT_EQ(s.h.scene(), 3);
        s.h.step_seconds(0.1);
        EXPECT_EQ(s.h.scene(), 1);
      }
    }
  }
}

TEST(C_MainGame2, BackKeyStillLeavesWithoutASoundComponent) {
  MemoryScene s;
  C_Sound* sound = C_Sound::Instance;
  // The pointer is null only while the key is handled and is put back before the next frame, so
  // later code finds the component again.
  C_Sound::Instance = nullptr;
  s.h.back();
  C_Sound::Instance = sound;
  s.h.step();
  EXPECT_EQ(s.h.scene(), 1);
  EXPECT_EQ(s.h.times_played("effects 2"), 0);
}

TEST(C_MainGame2, PlaysTaskAfterTaskThroughTheRealInputAndStartsOverAfterAMistake) {
  // The fixed seed keeps the run repeatable; the check below that tasks are not simply extended
  // relies on chance draws.
  MemoryScene s(HarnessDef{.seed = 7});
  s.start();
  std::vector<std::vector<int>> tasks;
  for (int length = 1; length <= 6; ++length) {
    SCOPED_TRACE(length);
    s.wait_for_answer();
    std::vector<int> task = s.task();
    ASSERT_EQ(task.size(), static_cast<std::size_t>(length));
    for (std::size_t i = 1; i < task.size(); ++i) EXPECT_NE(task[i], task[i - 1]);
    tasks.push_back(task);
    s.answer(task);
    EXPECT_EQ(s.game().m_Step, length + 1);
  }
  EXPECT_EQ(s.h.times_played("effects 11"), 1 + 2 + 3 + 4 + 5 + 6);
  EXPECT_EQ(s.h.times_played("effects 4"), 0);
  // Each task is drawn anew, not grown from the one before.
  bool all_grown = true;
  // Compares each task with the start of the next one. The next is one entry longer, so the
  // comparison stays within it.
  for (std::size_t i = 1; i < tasks.size(); ++i)
    all_grown = all_grown && std::equal(tasks[i - 1].begin(), tasks[i - 1].end(), tasks[i].begin());
  EXPECT_FALSE(all_grown);

  s.wait_for_answer();
  EXPECT_TRUE(s.h.shows_text("Curent Step :7"));
  s.touch(other_than(s.task()[0]));
  // The wrong touch has already blocked the cells, so this waits for the fresh one-step task and
  // does not return on the old one.
  s.wait_for_answer();
  EXPECT_EQ(s.task().size(), 1u);
  s.answer(s.task());
  s.finish_awards();
  // Six tasks earn 2 to 7, which is 27; the one-step task after the mistake adds 2, making 29.
  EXPECT_EQ(s.total(), (2 + 3 + 4 + 5 + 6 + 7) + 2);
}
