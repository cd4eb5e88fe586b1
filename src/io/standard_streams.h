// The standard streams: valid descriptors from the start, and output that is
// known to have arrived by the end.
#pragma once

namespace zeb4::io {

// Puts /dev/null on each of descriptors 0, 1 and 2 that is closed, so that
// no file the program opens later takes a standard stream's place. A closed
// stdout or stderr gets it read-only: what is written there fails, and is
// reported, as it would have on the closed descriptor.
void open_missing_standard_streams();

// Flushes and closes stdout and flushes stderr. True when everything written
// to them arrived; otherwise says "PROGRAM: cannot write to standard output:
// REASON" on stderr (except for EPIPE: the reader has gone, which needs no
// word) and returns false. Call once, at the end of main.
bool close_standard_streams(const char* program);

}  // namespace zeb4::io
