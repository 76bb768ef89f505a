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
constexpr std::size_t BarWidth = 30;
constexpr std::size_t NarrowestBar = 10;
constexpr std::size_t PhaseWidth = 14;  // the longest phase's name: the counts stay in place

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
    case TPhase::Tidying: return "tidying";
  }
  return "";
}

}  // namespace

std::string ProgressLine(TPhase Phase, std::int64_t Done, std::int64_t Total, std::size_t Columns) {
  const std::int64_t done = std::clamp<std::int64_t>(Done, 0, std::max<std::int64_t>(Total, 0));
  const std::string counts = std::to_string(done) + "/" + std::to_string(std::max<std::int64_t>(Total, 0));
  std::string phase = PhaseText(Phase);
  phase.resize(std::max(phase.size(), PhaseWidth), ' ');
  const std::size_t room = Columns > 0 ? Columns - 1 : 0;
  const std::size_t text = phase.size() + 1 + counts.size();  // "PHASE COUNTS"
  if (room >= text + 3 + NarrowestBar) {                       // "[BAR] PHASE COUNTS"
    const std::size_t width = std::min(BarWidth, room - text - 3);
    const std::size_t filled = Total > 0 ? static_cast<std::size_t>(done * static_cast<std::int64_t>(width) / Total) : 0;
    std::string bar = "[";
    bar.append(filled, '#').append(width - filled, '-').append("] ").append(phase).append(" ").append(counts);
    return bar;
  }
  std::string line = PhaseText(Phase) + std::string(" ") + counts;
  if (line.size() > room) line = counts;
  if (line.size() > room) line.resize(room);
  return line;
}

TTerminalProgress::TTerminalProgress(bool Enabled, std::size_t Columns)
    : FEnabled(Enabled), FColumns(Columns), FEscapes(StderrTakesEscapes()) {}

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
  // Escapes clear the line; without them blanks cover what was drawn.
  Write(stderr, FEscapes ? std::string("\r\x1b[K") : std::string("\r").append(FDrawnWidth, ' ').append("\r"));
  std::fflush(stderr);
  FDrawn = false;
}

void TTerminalProgress::Draw(bool Force) {
  if (!FEnabled || !FInPhase) return;
  const auto now = std::chrono::steady_clock::now();
  if (!Force && now - FLastDraw < RedrawInterval) return;
  FLastDraw = now;

  const std::size_t columns = FColumns > 0 ? FColumns : TerminalColumns(stderr);
  const std::string text = ProgressLine(FPhase, FDone, FTotal, columns);
  // Without escape sequences a shorter line is padded with blanks over the
  // longer one before it, as far as the terminal is wide.
  FDrawnWidth = std::min(FDrawnWidth, columns > 0 ? columns - 1 : 0);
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
