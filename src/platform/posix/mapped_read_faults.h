// SPDX-License-Identifier: MIT
// SIGBUS, which the system raises when a mapped page is read that the file
// no longer holds. The mapped reads own its handler: a fault inside the
// window a thread is reading jumps back to that thread's recovery point
// (platform/mapped_file.h); any other is handed to the crash handler.
#pragma once

namespace sgedit::platform::posix {

// Installs the SIGBUS handler; calls after the first do nothing. Safe to
// call from several threads at once.
void InstallMappedReadFaultHandler();

// What a SIGBUS outside every window being read does: handler, which must
// end the program (the crash handler restores the terminal and re-raises).
// Until one is set, the signal's default action ends it.
void SetUnrecoveredBusHandler(void (*handler)(int));

}  // namespace sgedit::platform::posix
