#pragma once
// Builder of the splash scene.

// Build index 0: the logo, and the sound component that lives from here on.
void build_splash_scene();
