// The entry points of music.h, on the machine's memory and DOS services.
#include "music/music.h"

#include "music/music_state.h"

namespace zeb4::music {

uint32_t& module_file_offset(Music& music) { return music.module_file_offset; }
uint16_t load_error_flag(const Music& music) { return music.load_error_flag; }
uint16_t& mix_rate(Music& music) { return music.mix_rate; }

void load_module(platform::Machine&, Music& music, const char*) { music.load_error_flag = 1; }
void free_module(platform::Machine&, Music& music) { music.module = {}; }
void detect_card(platform::Machine&, Music&) {}
void start_output(platform::Machine&, Music& music) {
  reset_player(music);
  reset_mixer(music);
}
void stop_output(platform::Machine&, Music&) {}
void refill(platform::Machine&, Music&) {}
void reset_player(Music& music) { music.player = {}; music.channels = {}; }
void reset_mixer(Music& music) { music.mixer.cursor = 0; music.mixer.samples_left = 0; }
void fill_output(platform::Machine&, Music&, uint8_t* destination, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) destination[i] = 0x80;
}

}  // namespace zeb4::music
