// The pictures of the default magazine, each drawn by one function.
#pragma once

#include <map>
#include <string>

#include "canvas.h"

namespace zeb4::picgen {

using Scene = void (*)(Canvas&);

// Every picture by its content file name (intro-1, shot-3, ...).
const std::map<std::string, Scene>& scenes();

// Shared scenery.
void starfield(Canvas& c, int y0, int y1, int count, uint32_t seed);
// A mountain ridge: its height line from fbm noise, filled down to y1 with a ramp.
void ridge(Canvas& c, float base, float height, float scale, uint32_t seed, int y1,
           const Ramp& fill);

void draw_intro_1(Canvas& c);
void draw_intro_2(Canvas& c);
void draw_closing(Canvas& c);
void draw_shot_1(Canvas& c);
void draw_shot_2(Canvas& c);
void draw_shot_3(Canvas& c);
void draw_shot_4(Canvas& c);
void draw_shot_5(Canvas& c);
void draw_shot_6(Canvas& c);
void draw_shot_7(Canvas& c);
void draw_shot_8(Canvas& c);

}  // namespace zeb4::picgen
