#pragma once
// C_Items: the one or two pictures of one matching attempt.
#include <vector>

class C_GameItem;

struct C_Items {
  std::vector<C_GameItem*> ml_Items;
};
