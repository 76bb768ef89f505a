#include "cli/progress.h"

#include <atomic>
#include <csignal>
#include <cstdio>

#ifndef _WIN32
#include <signal.h>
#endif

#include "archive/imgarchive.h"
#include "split/messages_ru.h"

namespace brisvane::cli {

namespace {

constexpr auto RedrawInterval = std::chrono::milliseconds(100);
constexpr int BarWidth = 30;

volatile std::sig_atomic_t GInterrupted = 0;

extern "C" void OnInterrupt(int signal) {
  GInterrupted = 1;
  std::signal(signal, SIG_DFL);  // a second signal ends the process
}

bool StartsWith(const std::string& text, const char* prefix) {
  return text.rfind(prefix, 0) == 0;
}

const char* PhaseText(TPhase phase) {
  switch (phase) {
    case TPhase::Moving: return "moving entries";
    case TPhase::Compacting: return "compacting";
    case TPhase::Done: return "done";
    case TPhase::Idle: break;
  }
  return "";
}

}  // namespace

TPhase PhaseOfStatus(const std::string& text) {
  if (StartsWith(text, StatusCreatingRu)) return TPhase::Moving;
  if (StartsWith(text, StatusRebuildRu)) return TPhase::Compacting;
  if (StartsWith(text, StatusDoneRu)) return TPhase::Done;
  return TPhase::Idle;
}

TTerminalProgress::TTerminalProgress(bool enabled) : FEnabled(enabled) {}

TTerminalProgress::~TTerminalProgress() { Finish(); }

void TTerminalProgress::SetStatus(const std::string& Text) {
  const TPhase phase = PhaseOfStatus(Text);
  if (phase == TPhase::Idle) return;
  if (phase != FPhase) FPosition = phase == TPhase::Moving ? -1 : 0;  // nothing done yet
  FPhase = phase;
  if (phase == TPhase::Done) {
    Finish();
    return;
  }
  Draw(true);
}

void TTerminalProgress::SetProgressMax(std::int32_t N) { FMax = N; }

void TTerminalProgress::SetProgress(std::int32_t I) {
  const bool reachedEnd = I >= FMax && I != FPosition;
  FPosition = I;
  Draw(reachedEnd);  // the end of a phase always shows: what follows may take a while
}

void TTerminalProgress::PumpEvents() {
  if (GInterrupted) throw TOperationCancelled();
}

void TTerminalProgress::Finish() {
  if (!FDrawn) return;
  std::fputs("\r\x1b[K", stderr);
  std::fflush(stderr);
  FDrawn = false;
}

void TTerminalProgress::Draw(bool force) {
  if (!FEnabled || FPhase == TPhase::Idle || FPhase == TPhase::Done) return;
  const auto now = std::chrono::steady_clock::now();
  if (!force && now - FLastDraw < RedrawInterval) return;
  FLastDraw = now;

  // The moving loop reports entry i (from 0) of max + 1 entries; the
  // compaction reports entries copied so far out of max.
  std::int64_t done = FPosition;
  std::int64_t total = FMax;
  if (FPhase == TPhase::Moving) {
    done = FPosition + std::int64_t{1};
    total = FMax + std::int64_t{1};
  }
  if (done > total) done = total;
  if (done < 0) done = 0;
  const int filled = total > 0 ? static_cast<int>(done * BarWidth / total) : 0;

  char bar[BarWidth + 1];
  for (int k = 0; k < BarWidth; ++k) bar[k] = k < filled ? '#' : '-';
  bar[BarWidth] = '\0';
  std::fprintf(stderr, "\r\x1b[K[%s] %-14s %lld/%lld", bar, PhaseText(FPhase), static_cast<long long>(done),
               static_cast<long long>(total));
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
