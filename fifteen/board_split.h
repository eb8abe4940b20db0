#pragma once
// C_Split: lays out a fifteen board (a cut picture or the number tiles) and shuffles it.
#include <vector>

#include "engine/engine.h"

class C_Split {
 public:
  // Gap between neighbouring tiles; a negative gap is stored as 0.
  static float Delta() { return delta; }
  static void Delta(float value) { delta = value < 0 ? 0 : value; }
  // Shift of the whole board.
  static float XCorection() { return xCorection; }
  static void XCorection(float value) { xCorection = value; }
  static float YCorection() { return yCorection; }
  static void YCorection(float value) { yCorection = value; }

  // Cuts `texture` into n columns and m rows; tile 0 bottom-left, column by column.
  static void slice(const engine::TexturePtr& texture, int n, int m, std::vector<engine::SpriteRenderer*>& sprite,
                    std::vector<engine::Vec3>& pos, std::vector<engine::Vec3>& pos2, bool randomize);
  // Makes the number tiles under "PuzzlesConteiner": n rows, m columns, in reading order.
  // False, with the missing pictures logged by file name, when any of Resources/Numbers/01.png
  // onwards is absent or unreadable: blank number tiles cannot be played.
  static bool sliceNumber(std::vector<engine::SpriteRenderer*>& sprite, std::vector<engine::Vec3>& pos,
                          std::vector<engine::Vec3>& pos2, bool randomize, int n, int m);

 private:
  static void shuffle(std::vector<engine::SpriteRenderer*>& sprite, const std::vector<engine::Vec3>& pos, int inner,
                      bool log_draws);

  static float delta;
  static float xCorection;
  static float yCorection;
};
