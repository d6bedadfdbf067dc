// SPDX-License-Identifier: MIT

#include "platform/posix/signal_handling.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/posix/mapped_read_faults.h"

namespace sgedit::platform::posix {
namespace {

// Everything a handler touches is plain static data.

volatile sig_atomic_t quit_requested = 0;
// Written by the quit handler so that a blocked key wait wakes up.
int wake_pipe[2] = {-1, -1};
bool installed = false;

termios saved_termios;
volatile sig_atomic_t termios_saved = 0;

char restore_sequence[512];
volatile sig_atomic_t restore_length = 0;

// A stack overflow's SIGSEGV still gets its handler run.
alignas(16) char alternate_stack[64 * 1024];

constexpr std::array<int, 3> kQuitSignals = {SIGINT, SIGTERM, SIGHUP};
// SIGBUS too, through the handler of the mapped reads (a fault in a window a
// scan reads is a failed read, not a crash).
constexpr std::array<int, 4> kCrashSignals = {SIGSEGV, SIGFPE, SIGILL, SIGABRT};

void OnQuitSignal(int) {
  const int saved_errno = errno;
  quit_requested = 1;
  if (wake_pipe[1] >= 0) {
    const char byte = 0;
    if (write(wake_pipe[1], &byte, 1) < 0) {
      // The pipe is full, so the reader wakes up anyway.
    }
  }
  errno = saved_errno;
}

// Only async-signal-safe calls: the terminal modes back, the prepared bytes
// out, then death by the same signal.
void OnCrashSignal(int signal_number) {
  if (termios_saved) tcsetattr(STDIN_FILENO, TCSANOW, &saved_termios);
  const char* next = restore_sequence;
  size_t left = static_cast<size_t>(restore_length);
  while (left > 0) {
    const ssize_t written = write(STDOUT_FILENO, next, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) break;
    next += written;
    left -= static_cast<size_t>(written);
  }
  // The handler runs with SA_NODEFER (the SIGBUS handler that calls it too),
  // so this raise takes the default action right away: the program dies of
  // the signal it got, core dump included.
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

}  // namespace

void InstallSignalHandling() {
  if (installed) return;
  installed = true;

  if (tcgetattr(STDIN_FILENO, &saved_termios) == 0) termios_saved = 1;
  // pipe and fcntl rather than Linux's pipe2; nothing runs beside this yet.
  const auto set_flags = [](int fd) {
    return fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 &&
           fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
  };
  if (pipe(wake_pipe) != 0 || !set_flags(wake_pipe[0]) || !set_flags(wake_pipe[1])) {
    // Without the pipe a quit signal still ends the wait with EINTR.
    if (wake_pipe[0] >= 0) close(wake_pipe[0]);
    if (wake_pipe[1] >= 0) close(wake_pipe[1]);
    wake_pipe[0] = wake_pipe[1] = -1;
  }

  struct sigaction quit = {};
  quit.sa_handler = OnQuitSignal;
  sigemptyset(&quit.sa_mask);
  for (int signal_number : kQuitSignals) sigaddset(&quit.sa_mask, signal_number);
  quit.sa_flags = SA_RESTART;
  for (int signal_number : kQuitSignals) {
    struct sigaction previous = {};
    sigaction(signal_number, &quit, &previous);
    // A signal the parent chose to ignore (nohup) stays ignored.
    if (previous.sa_handler == SIG_IGN) sigaction(signal_number, &previous, nullptr);
  }

  stack_t stack = {};
  stack.ss_sp = alternate_stack;
  stack.ss_size = sizeof(alternate_stack);
  const bool have_stack = sigaltstack(&stack, nullptr) == 0;

  struct sigaction crash = {};
  crash.sa_handler = OnCrashSignal;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND | SA_NODEFER | (have_stack ? SA_ONSTACK : 0);
  for (int signal_number : kCrashSignals) sigaction(signal_number, &crash, nullptr);
  SetUnrecoveredBusHandler(OnCrashSignal);
  InstallMappedReadFaultHandler();
}

bool QuitWasRequested() { return quit_requested != 0; }

void RequestQuit() { quit_requested = 1; }

int QuitWakeUpDescriptor() { return wake_pipe[0]; }

void DrainQuitWakeUp() {
  char buffer[64];
  while (wake_pipe[0] >= 0 && read(wake_pipe[0], buffer, sizeof(buffer)) > 0) {
  }
}

void SetCrashRestoreSequence(std::string_view sequence) {
  restore_length = 0;
  if (sequence.size() > sizeof(restore_sequence)) return;
  // An empty view may hold a null pointer, which memcpy must never be given.
  if (!sequence.empty()) std::memcpy(restore_sequence, sequence.data(), sequence.size());
  restore_length = static_cast<sig_atomic_t>(sequence.size());
}

}  // namespace sgedit::platform::posix
