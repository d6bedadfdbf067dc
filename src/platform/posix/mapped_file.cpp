// SPDX-License-Identifier: MIT
// Mapped reads over mmap, and the SIGBUS handler that turns a read of a page
// the file no longer holds into a failure of that read.
#include "platform/mapped_file.h"

#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/posix/mapped_read_faults.h"

namespace sgedit::platform {
namespace {

// The window a thread is reading and where a fault in it jumps to.
struct RecoveryPoint {
  const uint8_t* begin = nullptr;
  const uint8_t* end = nullptr;
  sigjmp_buf jump;
};

// Read by the handler on the faulting thread itself: SIGBUS from a read is
// delivered to the thread that made it. Initial-exec, so that the handler's
// read of it is a plain load that allocates nothing.
[[gnu::tls_model("initial-exec")]] thread_local RecoveryPoint* volatile armed = nullptr;

std::atomic<void (*)(int)> unrecovered{nullptr};

void OnBusSignal(int signal_number, siginfo_t* info, void* /*context*/) {
  RecoveryPoint* const point = armed;
  // A fault the system raised (a positive code), not a SIGBUS another
  // program sent, whose si_addr means nothing.
  if (point != nullptr && info->si_code > 0) {
    const auto* address = static_cast<const uint8_t*>(info->si_addr);
    if (address >= point->begin && address < point->end) siglongjmp(point->jump, 1);
  }
  if (void (*handler)(int) = unrecovered.load()) handler(signal_number);
  // No crash handler: the default action, at once (the handler runs with
  // SA_NODEFER, so the raised signal is not held back).
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

size_t PageSize() {
  static const size_t size = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

std::string ErrorText(int error) { return std::strerror(error); }

// Rounds down to a multiple of page, also below 0.
int64_t FloorTo(int64_t value, int64_t page) {
  return value >= 0 ? value / page * page : -((-value + page - 1) / page * page);
}

// Pages are entered as they are first read, a few at a time: asking for all
// of them at once (MAP_POPULATE, MADV_POPULATE_READ) or advising sequential
// reads made the scans slower.
constexpr int kFileMapFlags = MAP_SHARED;

// A window [first, last) that reaches outside the file's whole pages: zeroes,
// the whole pages mapped over them, and the bytes of a last page that the
// file fills in part copied in, so that what lies beyond file_length is 0.
Failure MapOverZeroes(int fd, int64_t file_length, int64_t first, int64_t last, void*& base) {
  const auto length = static_cast<size_t>(last - first);
  base = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (base == MAP_FAILED) return ErrorText(errno);
  const auto give_up = [&](Failure failure) {
    munmap(base, length);
    return failure;
  };
  auto* const bytes = static_cast<uint8_t*>(base);
  const int64_t whole_pages_end = FloorTo(file_length, static_cast<int64_t>(PageSize()));
  const int64_t from = std::max<int64_t>(first, 0);
  const int64_t to = std::min(last, whole_pages_end);
  if (from < to && mmap(bytes + (from - first), static_cast<size_t>(to - from), PROT_READ,
                        kFileMapFlags | MAP_FIXED, fd, static_cast<off_t>(from)) == MAP_FAILED) {
    return give_up(ErrorText(errno));
  }
  for (int64_t at = std::max(first, whole_pages_end); at < std::min(last, file_length);) {
    const ssize_t got =
        pread(fd, bytes + (at - first), static_cast<size_t>(std::min(last, file_length) - at),
              static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) return give_up(kFileBecameShorter);
    if (got < 0) return give_up(ErrorText(errno));
    at += got;
  }
  return std::nullopt;
}

// Runs body with the recovery point armed; an exception disarms it on its
// way out. Nothing here needs destroying when a fault leaves it.
void RunArmed(RecoveryPoint* point, const std::function<void()>& body) {
  armed = point;
  try {
    body();
  } catch (...) {
    armed = nullptr;
    throw;
  }
  armed = nullptr;
}

}  // namespace

namespace posix {

void InstallMappedReadFaultHandler() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction action = {};
    action.sa_sigaction = OnBusSignal;
    sigemptyset(&action.sa_mask);
    // SA_NODEFER: a jump out of the handler leaves the signal mask as it was,
    // so the recovery point need not save it. On the crash handler's stack
    // where the thread has one.
    action.sa_flags = SA_SIGINFO | SA_NODEFER | SA_ONSTACK;
    sigaction(SIGBUS, &action, nullptr);
  });
}

void SetUnrecoveredBusHandler(void (*handler)(int)) { unrecovered.store(handler); }

}  // namespace posix

void MappedBytes::Unmap() {
  if (base_ != nullptr) munmap(base_, length_);
  base_ = nullptr;
  length_ = 0;
  data_ = nullptr;
  size_ = 0;
}

bool MapsFiles() { return true; }

Failure MapForReading(const File& file, int64_t file_length, int64_t offset, size_t size,
                      MappedBytes& mapped) {
  mapped.Unmap();
  if (size == 0) return "Nothing to map";
  posix::InstallMappedReadFaultHandler();
  const auto page = static_cast<int64_t>(PageSize());
  const int64_t first = FloorTo(offset, page);
  const int64_t last = FloorTo(offset + static_cast<int64_t>(size) + page - 1, page);
  const int64_t whole_pages_end = FloorTo(file_length, page);
  const int fd = static_cast<int>(file.Handle());
  const auto length = static_cast<size_t>(last - first);
  void* base = nullptr;
  if (first >= 0 && last <= whole_pages_end) {
    base = mmap(nullptr, length, PROT_READ, kFileMapFlags, fd, static_cast<off_t>(first));
    if (base == MAP_FAILED) return ErrorText(errno);
  } else if (auto failure = MapOverZeroes(fd, file_length, first, last, base)) {
    return failure;
  }
  mapped.base_ = base;
  mapped.length_ = length;
  mapped.data_ = static_cast<const uint8_t*>(base) + (offset - first);
  mapped.size_ = size;
  return std::nullopt;
}

Failure RunUnderFaultGuard(const MappedBytes& mapped, const std::function<void()>& body) {
  RecoveryPoint point;
  point.begin = mapped.Data();
  point.end = mapped.Data() + mapped.Size();
  if (sigsetjmp(point.jump, 0) != 0) {
    armed = nullptr;
    return kFileBecameShorter;
  }
  RunArmed(&point, body);
  return std::nullopt;
}

}  // namespace sgedit::platform
