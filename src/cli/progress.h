#pragma once
// Progress of a split run on a terminal: the phase, entries done and total
// and a bar, redrawn on one stderr line at most ten times a second. Silent
// when stderr is not a terminal. Ctrl+C (after InstallInterruptHandler) stops
// the run at the next entry through TOperationCancelled.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "archive/feedback.h"

namespace brisvane::cli {

class TTerminalProgress final : public IFeedback {
 public:
  explicit TTerminalProgress(bool enabled);
  ~TTerminalProgress() override;

  void BeginPhase(TPhase Phase, const std::string& Subject, std::int32_t Total) override;
  void SetDone(std::int32_t Done) override;
  void PumpEvents() override;

  // Clears the progress line so that later output starts on a clean line.
  void Finish();

 private:
  void Draw(bool force);

  bool FEnabled;
  bool FEscapes;             // the terminal clears a line with "\x1b[K"
  std::size_t FDrawnWidth = 0;  // of the line drawn last, cleared with blanks otherwise
  bool FDrawn = false;
  bool FInPhase = false;
  TPhase FPhase = TPhase::Moving;
  std::int32_t FTotal = 0;
  std::int32_t FDone = 0;
  std::chrono::steady_clock::time_point FLastDraw{};
};

// Lets the first SIGINT/SIGTERM ask the running operation to stop; a second
// one ends the process at once.
void InstallInterruptHandler();
bool InterruptRequested() noexcept;

}  // namespace brisvane::cli
