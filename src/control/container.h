// The container check and the container failure exit. The reads themselves
// are the container reader's (screen/container_reader.h), which throws
// ContainerFailure when an open, seek or read fails; the main sequence
// catches it once, at its top, and takes the failure exit.
//
// The container is checked once at start-up (it opens, and it is as long as
// the catalogue needs), so later readers can rely on it. Should an open or a
// read still fail, the program ends with the container message and exit
// status 1: no read ever goes ahead on an invalid handle.
#pragma once

#include <string_view>

namespace zeb4::control {

struct Magazine;

// "ERROR ──  File "ZEB-4.EXE" Not Found... Please run" CR LF " from the ..."
extern const std::string_view kContainerMessage;

// Opens the container, checks its length, closes it; throws ContainerFailure
// if it cannot be opened or is shorter than the catalogue.
void check_container(Magazine& m);

// Shuts the sound down, brings back a text screen once something has been
// shown, prints the container message and ends the program with status 1.
[[noreturn]] void container_failure_exit(Magazine& m);

}  // namespace zeb4::control
