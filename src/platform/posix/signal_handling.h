// SPDX-License-Identifier: MIT
// The signals that end the program: SIGINT, SIGTERM and SIGHUP become a quit
// request that the console reads at its next key or progress report; SIGSEGV,
// SIGBUS, SIGFPE, SIGILL and SIGABRT give the terminal back before the
// program dies of them (SIGBUS unless a mapped read recovers from it:
// platform/posix/mapped_read_faults.h). The only process-wide state of the program lives
// here, because a signal handler can reach nothing else.
#pragma once

#include <string_view>

namespace sgedit::platform::posix {

// Saves the terminal modes of standard input (what the crash handler puts
// back) and installs the handlers. Call while standard input is the terminal
// as the user had it; calls after the first do nothing.
void InstallSignalHandling();

// Whether a quit signal arrived, or RequestQuit was called.
bool QuitWasRequested();
// For what the console notices itself, such as the terminal hanging up.
void RequestQuit();

// A descriptor that becomes readable when a quit signal arrives, so that a
// wait for input can include it; -1 when there is none (a signal still
// interrupts the wait). DrainQuitWakeUp empties it after it was seen.
int QuitWakeUpDescriptor();
void DrainQuitWakeUp();

// What the crash handler writes to the terminal after restoring its modes,
// to leave the console's screen; empty (the default) when no console is
// active. Sequences longer than the handler's buffer are left out.
void SetCrashRestoreSequence(std::string_view sequence);

}  // namespace sgedit::platform::posix
