#include "cli/progress.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <csignal>
#include <cstdio>

#ifndef _WIN32
#include <signal.h>
#endif

#include "archive/imgerror.h"
#include "cli/output.h"

namespace brisvane::cli {

namespace {

constexpr auto RedrawInterval = std::chrono::milliseconds(100);
constexpr int BarWidth = 30;

volatile std::sig_atomic_t GInterrupted = 0;

extern "C" void OnInterrupt(int signal) {
  GInterrupted = 1;
  std::signal(signal, SIG_DFL);  // a second signal ends the process
}

const char* PhaseText(TPhase phase) {
  switch (phase) {
    case TPhase::Moving: return "moving entries";
    case TPhase::Compacting: return "compacting";
    case TPhase::Merging: return "merging";
  }
  return "";
}

}  // namespace

TTerminalProgress::TTerminalProgress(bool enabled) : FEnabled(enabled), FEscapes(StderrTakesEscapes()) {}

TTerminalProgress::~TTerminalProgress() { Finish(); }

void TTerminalProgress::BeginPhase(TPhase Phase, const std::string&, std::int32_t Total) {
  FInPhase = true;
  FPhase = Phase;
  FTotal = Total;
  FDone = 0;
  Draw(true);
}

void TTerminalProgress::SetDone(std::int32_t Done) {
  const bool reachedEnd = Done >= FTotal && Done != FDone;
  FDone = Done;
  Draw(reachedEnd);  // the end of a phase always shows: what follows may take a while
}

void TTerminalProgress::PumpEvents() {
  if (GInterrupted) throw TOperationCancelled();
}

void TTerminalProgress::Finish() {
  FInPhase = false;
  if (!FDrawn) return;
  Write(stderr, FEscapes ? std::string("\r\x1b[K") : "\r" + std::string(FDrawnWidth, ' ') + "\r");
  std::fflush(stderr);
  FDrawn = false;
}

void TTerminalProgress::Draw(bool force) {
  if (!FEnabled || !FInPhase) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - FLastDraw < RedrawInterval) return;
  FLastDraw = now;

  std::int64_t done = FDone;
  const std::int64_t total = FTotal;
  if (done > total) done = total;
  if (done < 0) done = 0;
  const int filled = total > 0 ? static_cast<int>(done * BarWidth / total) : 0;

  char bar[BarWidth + 1];
  for (int k = 0; k < BarWidth; ++k) bar[k] = k < filled ? '#' : '-';
  bar[BarWidth] = '\0';
  char line[128];
  std::snprintf(line, sizeof line, "[%s] %-14s %lld/%lld", bar, PhaseText(FPhase), static_cast<long long>(done),
                static_cast<long long>(total));
  const std::string text = line;
  // Without escape sequences a shorter line is padded with blanks over the longer one before it.
  const std::size_t pad = FDrawnWidth > text.size() ? FDrawnWidth - text.size() : 0;
  Write(stderr, FEscapes ? "\r\x1b[K" + text : "\r" + text + std::string(pad, ' '));
  FDrawnWidth = std::max(FDrawnWidth, text.size());
  std::fflush(stderr);
  FDrawn = true;
}

void InstallInterruptHandler() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
#ifndef _WIN32
  // A parent may hand the signals over blocked; a pending Ctrl+C is then
  // delivered here, before the first entry.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
#endif
}

bool InterruptRequested() noexcept { return GInterrupted != 0; }

}  // namespace brisvane::cli
