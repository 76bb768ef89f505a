#pragma once
// Progress of a split run on a terminal: the phase, entries done and total
// and a bar, redrawn on one stderr line at most ten times a second. Silent
// when stderr is not a terminal. Ctrl+C (after InstallInterruptHandler) stops
// the run at the next entry through TOperationCancelled.

#include <chrono>
#include <cstdint>
#include <string>

#include "archive/feedback.h"

namespace brisvane::cli {

enum class TPhase { Idle, Moving, Compacting, Done };

// The phase a status text of the split run announces; Idle for any other text.
TPhase PhaseOfStatus(const std::string& text);

class TTerminalProgress final : public IFeedback {
 public:
  explicit TTerminalProgress(bool enabled);
  ~TTerminalProgress() override;

  void SetStatus(const std::string& Text) override;
  void SetProgressMax(std::int32_t N) override;
  void SetProgress(std::int32_t I) override;
  void PumpEvents() override;

  // Clears the progress line so that later output starts on a clean line.
  void Finish();

 private:
  void Draw(bool force);

  bool FEnabled;
  bool FDrawn = false;
  TPhase FPhase = TPhase::Idle;
  std::int32_t FMax = 0;
  std::int32_t FPosition = 0;
  std::chrono::steady_clock::time_point FLastDraw{};
};

// Lets the first SIGINT/SIGTERM ask the running operation to stop; a second
// one ends the process at once.
void InstallInterruptHandler();
bool InterruptRequested() noexcept;

}  // namespace brisvane::cli
