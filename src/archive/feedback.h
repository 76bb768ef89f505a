#pragma once
// How long operations report what they do. The work calls it at loop
// boundaries with data (a phase, counts); each front end words and draws it
// in its own way: the windows in the user's language on a progress bar,
// brisvane-cli in English on a terminal line.

#include <cstdint>
#include <string>

#include "archive/imgerror.h"  // TOperationCancelled

namespace brisvane {

// The long phases of a run.
enum class TPhase {
  Moving,      // entries move from the source archive into the new one; Subject: the new archive's name
  Compacting,  // an archive is rebuilt without its removed entries; Subject: its file name
  Merging,     // gta3.img is rebuilt with a second archive's entries after its own; Subject: that archive's file name
  Tidying,     // an archive is laid out afresh as the game streams it; Subject: its file name
};

class IFeedback {
 public:
  virtual ~IFeedback() = default;
  // A phase starts with Total steps of work (entries). Subject is UTF-8.
  virtual void BeginPhase(TPhase Phase, const std::string& Subject, std::int32_t Total) = 0;
  // Done steps of the current phase are finished, 0..Total.
  virtual void SetDone(std::int32_t Done) = 0;
  // Lets the front end handle what is waiting (repaints, input). May throw
  // TOperationCancelled to stop the running operation.
  virtual void PumpEvents() = 0;
};

// Pumps Feedback once more and tells whether a stop was asked for
// (TOperationCancelled): for a run past the point where it can still stop,
// which completes and then says that the stop came too late.
inline bool StopAskedFor(IFeedback& Feedback) {
  try {
    Feedback.PumpEvents();
  } catch (const TOperationCancelled&) {
    return true;
  }
  return false;
}

// Feedback that shows nothing.
class TNullFeedback final : public IFeedback {
 public:
  void BeginPhase(TPhase, const std::string&, std::int32_t) override {}
  void SetDone(std::int32_t) override {}
  void PumpEvents() override {}
};

}  // namespace brisvane
