/*
 * Plays the two clips at the camera and defines the shared instance pointer.
 */
#include "circle/can_start.h"

#include "shell/sound.h"

C_CanStart* C_CanStart::Instance = nullptr;

void C_CanStart::f_PlaySound() { play_at_camera(blick); }
void C_CanStart::f_PlayLineSound() { play_at_camera(blickLine); }
