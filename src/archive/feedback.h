#pragma once
// How long operations report status and progress. The main window and the
// command-line tool implement it; the library and the split run call it.

#include <cstdint>
#include <string>

namespace brisvane {

class IFeedback {
 public:
  virtual ~IFeedback() = default;
  // Text of the status line (UTF-8).
  virtual void SetStatus(const std::string& Text) = 0;
  // Progress range 0..N.
  virtual void SetProgressMax(std::int32_t N) = 0;
  virtual void SetProgress(std::int32_t I) = 0;
  // Lets the front end handle what is waiting (repaints, input). May throw
  // TOperationCancelled to stop the running operation.
  virtual void PumpEvents() = 0;
};

// Feedback that shows nothing.
class TNullFeedback final : public IFeedback {
 public:
  void SetStatus(const std::string&) override {}
  void SetProgressMax(std::int32_t) override {}
  void SetProgress(std::int32_t) override {}
  void PumpEvents() override {}
};

}  // namespace brisvane
