#include "split/runerror.h"

#include <string>
#include <utility>

namespace brisvane {

namespace {

// For logs and tests: the kind by its number, the run and what the error is
// about. The words a user reads come from the front ends' catalogues.
std::string Diagnostic(TRunErrorKind kind, const std::string& subject, TRunAction action, const std::string& detail) {
  std::string text = "run error ";
  text.append(std::to_string(static_cast<int>(kind)))
      .append(action == TRunAction::Merge ? " of a merge: '" : action == TRunAction::Tidy ? " of a tidy: '" : " of a split: '")
      .append(subject)
      .append("'");
  if (!detail.empty()) text.append(" (").append(detail).append(")");
  return text;
}

}  // namespace

TRunError::TRunError(TRunErrorKind Kind, std::string Subject, TRunAction Action, std::string Detail)
    : std::runtime_error(Diagnostic(Kind, Subject, Action, Detail)),
      FKind(Kind),
      FSubject(std::move(Subject)),
      FDetail(std::move(Detail)),
      FAction(Action) {}

TRunError::TRunError(TRunErrorKind Kind, std::string Subject, TRunAction Action, std::string Detail,
                     const TSlotLimit& Limit)
    : std::runtime_error(Diagnostic(Kind, Subject, Action, Detail)),
      FKind(Kind),
      FSubject(std::move(Subject)),
      FDetail(std::move(Detail)),
      FAction(Action),
      FLimit(std::make_shared<const TSlotLimit>(Limit)) {}

std::exception_ptr NestedCause(const std::exception& Error) noexcept {
  const auto* nested = dynamic_cast<const std::nested_exception*>(&Error);
  return nested ? nested->nested_ptr() : nullptr;
}

}  // namespace brisvane
