// The loader variables of music.h and the machine's form of fill output; the
// other entry points live with their parts (loader, replayer, mixer, sound
// output).
#include "music/music.h"

#include "music/machine_memory.h"
#include "music/mixer.h"
#include "music/music_state.h"

namespace zeb4::music {

uint16_t& mix_rate(Music& music) {
  return music.mix_rate;
}

void fill_output(platform::Machine& pc, Music& music, uint8_t* destination, uint16_t count) {
  fill_output(music, MachineMemory(pc), destination, count);
}

}  // namespace zeb4::music
