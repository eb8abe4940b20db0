/*
 * Plays the picture puzzle through taps, key presses and button clicks on a harness and checks
 * what the player would see. The fixture loads the scene, hooks in a recording analytics sink and
 * runs one frame before a test body starts. Tests either lay the pieces out with arrange() to get
 * a known board, or read the shuffled board and let the solver work out the taps. The SplitTexture
 * tests at the end leave play aside and check how a picture is cut for a given screen size.
 */
#include "fifteen/picture_game.h"

#include <gtest/gtest.h>

#include "fifteen/split_texture.h"
#include "tests/fifteen/fifteen_solver.h"
#include "tests/support/harness.h"

using namespace engine;
using Assets::scripts::All::SplitTexture;
using Assets::scripts::Fifteen::C_Game;

namespace {

// Keeps events in the order they arrive, so a test can check both their content and their count.
class RecordingSink : public AnalyticsSink {
 public:
  std::vector<std::pair<std::string, EventData>> events;
  void custom_event(const std::string& name, const EventData& data) override { events.emplace_back(name, data); }
};

class PictureGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.start_at("Picture");
    auto owned = std::make_unique<RecordingSink>();
    // Ownership moves to the game next, so the plain pointer has to be taken first; it is valid
    // only while the game keeps this sink.
    sink = owned.get();
    h.game().set_analytics(std::move(owned));
    // The sink has to be in place before this frame, because the start event is expected in it.
    h.step();
    game = h.find("Game")->get<C_Game>();
    ASSERT_EQ(game->a_sr.size(), 16u);
  }
  Vec2 cell(int c) const { return game->m_toWin.at(static_cast<std::size_t>(c)).xy(); }
  Vec3 where(int tile) const { return game->a_sr.at(static_cast<std::size_t>(tile))->transform().position(); }
  bool flying() const {
    for (auto* sr : game->a_sr)
      if (sr->object().get<C_PuzzleElement>()->m_InFlight) return true;
    return false;
  }
  // Taps a cell and waits up to three seconds for any flight to end. A tap that moves nothing is
  // fine, as no piece is then in flight. A failed ASSERT returns from this helper alone, not from
  // the calling test.
  void move(int c) {
    h.tap(cell(c));
    ASSERT_TRUE(h.step_until([&] { return !flying(); }, 3));
  }

  Harness h;
  RecordingSink* sink = nullptr;
  C_Game* game = nullptr;
};

}  // namespace

TEST_F(PictureGameTest, StartsWithTheEventAShuffledPictureAndABlackSlotAwayFromTheTopRight) {
  ASSERT_EQ(sink->events.size(), 1u);
  EXPECT_EQ(sink->events[0].first, "Game 15 Puzzle");
  EXPECT_TRUE(sink->events[0].second.empty());
  EXPECT_EQ(game->a_sr.back()->color, colors::black);
  EXPECT_EQ(game->a_sr.back()->object().tag, "Empty");
  EXPECT_TRUE(C_Game::_go);
  EXPECT_TRUE(log::contains("RANDOM"));

  // Column by column from the bottom-left, centred on (2, 2).
  Vec3 lo, hi;
  game->a_sr[0]->object().get<BoxCollider>()->world_box(lo, hi);
  // The piece size is measured from a collider, so the expected positions below follow it whatever
  // it is.
  const float s = hi.x - lo.x;
  EXPECT_NEAR(game->m_radius, s + 0.11f, 1e-4f);
  const float at[] = {-1.5f, -0.5f, 0.5f, 1.5f};
  for (int k = 0; k < 16; ++k) {
    // The quotient picks the column and the remainder the row: k = 6 is column 1, row 2, so x = 2
    // - 0.5s and y = 2 + 0.5s.
    EXPECT_NEAR(cell(k).x, 2 + at[k / 4] * s, 1e-4f) << k;
    EXPECT_NEAR(cell(k).y, 2 + at[k % 4] * s, 1e-4f) << k;
    EXPECT_GT(distance(where(k), game->m_toWin[static_cast<std::size_t>(k)]), s / 2) << k;
  }
  // Tile 0 shows the bottom-left square of the cut block, tile 1 the one above it.
  const Rect r0 = game->a_sr[0]->sprite->rect, r1 = game->a_sr[1]->sprite->rect, r4 = game->a_sr[4]->sprite->rect;
  EXPECT_EQ(r1.x, r0.x);
  EXPECT_EQ(r1.y, r0.y + r0.h);
  EXPECT_EQ(r4.x, r0.x + r0.w);
  EXPECT_TRUE(fifteen_test::solve(fifteen_test::read_board(game->a_sr, game->m_toWin)).has_value());
}

TEST_F(PictureGameTest, MovesFollowTheEdgeRuleAndMovedPiecesKeepTheSizeOfTheOthers) {
  fifteen_test::Board b = fifteen_test::solved();
  // The slot goes to cell 5 and tile 5 to cell 15.
  std::swap(b[5], b[15]);
  fifteen_test::arrange(game->a_sr, game->m_toWin, b);
  const Rect before = game->a_sr[0]->bounds();
  // Cell 5 borders 1, 4, 6 and 9. Cells 0 and 10 touch it only at a corner, 7 and 13 lie two steps
  // away in a straight line, and 5 is the slot itself, so none of these taps may move a piece.
  for (int c : {0, 10, 7, 13, 5}) {
    SCOPED_TRACE("cell " + std::to_string(c));
    int tile = b[static_cast<std::size_t>(c)];
    move(c);
    EXPECT_EQ(where(tile), Vec3(cell(c)));
  }
  move(4);
  EXPECT_EQ(where(4), Vec3(cell(5)));
  EXPECT_EQ(where(15), Vec3(cell(4)));
  // Landing does not prove that the piece's routines are over, so sizes are compared once none is
  // running.
  ASSERT_TRUE(h.step_until([&] { return game->a_sr[4]->object().get<C_PuzzleElement>()->running_routines() == 0; }, 2));
  // The moved piece is drawn at the size of a piece that never moved.
  const Rect moved = game->a_sr[4]->bounds(), still = game->a_sr[0]->bounds();
  EXPECT_NEAR(moved.w, still.w, 1e-4f);
  EXPECT_NEAR(moved.h, still.h, 1e-4f);
  EXPECT_NEAR(still.w, before.w, 1e-4f);
}

TEST_F(PictureGameTest, TheSolvedPictureShowsTheMissingPieceAndOnlyTheBackButtonLeaves) {
  auto moves = fifteen_test::solve(fifteen_test::read_board(game->a_sr, game->m_toWin));
  ASSERT_TRUE(moves.has_value());
  // Each entry is the cell the slot moves to next, which is also the cell of the piece to tap.
  for (int c : *moves) {
    ASSERT_TRUE(C_Game::_go);
    move(c);
  }
  EXPECT_FALSE(C_Game::_go);
  EXPECT_EQ(game->a_sr.back()->color, colors::white);
  EXPECT_EQ(log::count("True"), 1u);
  // With n moves, the last one logs True and the n - 1 before it must leave the board unsolved,
  // hence at least n - 1 lines of False.
  EXPECT_GE(log::count("False"), moves->size() - 1);
  h.step();
  EXPECT_TRUE(h.shows_text("WELL DONE!"));
  for (int k = 0; k < 16; ++k) EXPECT_EQ(where(k), game->m_toWin[static_cast<std::size_t>(k)]);

  h.back();
  h.step();
  EXPECT_EQ(h.scene(), 7);
  ASSERT_TRUE(h.click("Back"));
  h.step();
  EXPECT_EQ(h.scene(), 1);
}

TEST_F(PictureGameTest, AFlyingPieceTouchedAgainStaysOnItsWay) {
  // Tile 14 stands on cell 15 and the slot on cell 14, so one tap on cell 15 solves the board.
  fifteen_test::arrange(game->a_sr, game->m_toWin, fifteen_test::one_move_left(14));
  h.press(cell(15));
  h.step();
  // Aims at the piece's present position in mid-flight, not at a cell.
  h.tap(where(14).xy());
  ASSERT_TRUE(h.step_until([&] { return !flying(); }, 3));
  EXPECT_FALSE(C_Game::_go);
  EXPECT_EQ(where(14), Vec3(cell(14)));
  EXPECT_EQ(where(15), Vec3(cell(15)));
}

TEST(PictureGame, BackKeyLoadsTheMenuWithoutASound) {
  Harness h;
  h.start_at("Picture");
  h.step();
  h.back();
  h.step();
  EXPECT_EQ(h.scene(), 1);
  EXPECT_EQ(h.times_played("effects 2"), 0);
}

TEST(SplitTexture, CutsTheCentredBlockWithTheFiguresOfATallScreen) {
  Harness h({.width = 1080, .height = 1920});
  h.start_at("15");
  auto big = std::make_shared<Texture>();
  big->width = big->height = 2048;
  log::clear();
  std::vector<SceneObject*> parts = SplitTexture().Texture2DSplit(big, {4, 4});
  ASSERT_EQ(parts.size(), 16u);
  for (const char* line : {"ScreenWidth = 1080", "ScreenHeight = 1920", "ScreenCenter = (1024, 1024)",
                           "ScreenWidth = 972", "ScreenHeight = 1728", "pImageHeight = 432"})
    EXPECT_EQ(log::count(line), 1u) << line;
  // Nine tenths of the screen is 972 x 1728, and a quarter of that is 243 x 432. The smaller side
  // is used both ways, so the width is logged twice as 243, the height once as 432 and once as
  // 243.
  EXPECT_EQ(log::count("pImageWidth = 243"), 2u);
  EXPECT_EQ(log::count("pImageHeight = 243"), 1u);
  EXPECT_EQ(parts[0]->name, "part0");
  EXPECT_EQ(parts[6]->name, "part6");
  EXPECT_EQ(parts[0]->tag, "Image_Puzzle");
  const Rect r0 = parts[0]->get<SpriteRenderer>()->sprite->rect;
  // Four pieces of 243 make a block of 972; half of it taken from the centre gives 1024 - 486 =
  // 538.
  EXPECT_EQ(r0.x, 538);
  EXPECT_EQ(r0.y, 538);
  EXPECT_EQ(r0.w, 243);
  EXPECT_EQ(parts[6]->get<SpriteRenderer>()->sprite->rect.x, 538 + 243);
  EXPECT_EQ(parts[6]->get<SpriteRenderer>()->sprite->rect.y, 538 + 2 * 243);
  // The whole picture covers the view: 12.8 high over 20.48, and each piece shows at that scale.
  SceneObject* whole = h.find("WholePicture");
  ASSERT_NE(whole, nullptr);
  EXPECT_NEAR(whole->transform.local_scale.x, 0.625f, 1e-5f);
  EXPECT_EQ(whole->transform.local_position, (Vec3{0, 0, 1}));
  EXPECT_NEAR(parts[0]->get<SpriteRenderer>()->bounds().w, 2.43f * 0.625f, 1e-4f);
  EXPECT_EQ(parts[0]->transform.local_scale, (Vec3{1, 1, 1}));
}

TEST(SplitTexture, APictureSmallerThanTheScreenIsItsOwnReferenceAndAMissingOneIsRefused) {
  Harness h({.width = 1080, .height = 1920});
  h.start_at("15");
  auto small = std::make_shared<Texture>();
  small->width = 512;
  small->height = 640;
  log::clear();
  std::vector<SceneObject*> parts = SplitTexture().Texture2DSplit(small, {4, 4});
  EXPECT_EQ(log::count("ScreenWidth = 512"), 1u);
  EXPECT_EQ(log::count("ScreenHeight = 640"), 1u);
  // 460 / 4 = 115 across, 576 / 4 = 144 down; the smaller wins.
  EXPECT_EQ(parts[0]->get<SpriteRenderer>()->sprite->rect.w, 115);
  // Nine tenths of 512 is 460.8, cut to 460; half of that block taken from the centre (256, 320)
  // puts the corner at (26, 90).
  EXPECT_EQ(parts[0]->get<SpriteRenderer>()->sprite->rect.x, 256 - 230);
  EXPECT_EQ(parts[0]->get<SpriteRenderer>()->sprite->rect.y, 320 - 230);

  try {
    SplitTexture().Texture2DSplit(nullptr, {4, 4});
    ADD_FAILURE() << "no error for a missing picture";
  } catch (const std::invalid_argument& e) {
    EXPECT_NE(std::string(e.what()).find("texture"), std::string::npos);
  }
}
