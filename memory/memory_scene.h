#pragma once
// Scene "memories": the memory sequence game.
void build_memory_scene();
