/*
 * Do-nothing shot painters that satisfy the linker; linking shots_world.cpp too would define 5-8
 * twice.
 */
#include "scenes.h"
namespace zeb4::picgen {
void draw_shot_1(Canvas&) {}
void draw_shot_2(Canvas&) {}
void draw_shot_3(Canvas&) {}
void draw_shot_4(Canvas&) {}
void draw_shot_5(Canvas&) {}
void draw_shot_6(Canvas&) {}
void draw_shot_7(Canvas&) {}
void draw_shot_8(Canvas&) {}
}
