// The wait for a file held a moment (a virus scanner, the search indexer):
// the call is tried again after growing pauses, about 2 s in all, and then
// its failure is reported.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <numeric>
#include <string>
#include <vector>

#include "archive/fileops.h"
#include "archive/imgerror.h"

namespace brisvane {
namespace {

using std::chrono::milliseconds;

constexpr int SharingViolation = 32;  // ERROR_SHARING_VIOLATION
constexpr int AccessDenied =
#ifdef _WIN32
    5;  // ERROR_ACCESS_DENIED
#else
    EACCES;
#endif

struct TRetryCase {
  const char* Label;
  int Failures;        // how many calls fail before one succeeds (-1: every call)
  TIMGErrorKind Kind;  // of the failure raised
  int Code;
  bool Held;               // whether it counts as a file held for a moment
  int Calls;               // calls made (-1: more than 5)
  bool Succeeds;
  TIMGErrorKind Reported;  // the kind of the failure reported
};

class RetryTest : public ::testing::TestWithParam<TRetryCase> {};

TEST_P(RetryTest, TriesAgainWhileTheFileIsHeld) {
  const TRetryCase& c = GetParam();
  int calls = 0;
  std::vector<milliseconds> pauses;
  const auto call = [&] {
    ++calls;
    if (c.Failures < 0 || calls <= c.Failures) throw TIMGError(c.Kind, TIMGOperation::Rename, "gta3.img", c.Code);
  };
  const auto held = [&](const TIMGError&) { return c.Held; };
  const auto sleep = [&](milliseconds pause) { pauses.push_back(pause); };
  try {
    RetryWhileHeld(call, held, sleep);
    EXPECT_TRUE(c.Succeeds);
  } catch (const TIMGError& error) {
    EXPECT_FALSE(c.Succeeds);
    EXPECT_EQ(error.Kind(), c.Reported);
    EXPECT_EQ(error.SystemCode(), c.Code);
    EXPECT_EQ(error.Operation(), TIMGOperation::Rename);
  }
  if (c.Calls >= 0) {
    EXPECT_EQ(calls, c.Calls);
  } else {
    EXPECT_GT(calls, 5);
  }
  // A pause before every further call, each at most twice the one before.
  EXPECT_EQ(pauses.size(), static_cast<std::size_t>(calls - 1));
  for (std::size_t i = 1; i < pauses.size(); ++i) EXPECT_LE(pauses[i], 2 * pauses[i - 1]);
  const milliseconds waited = std::accumulate(pauses.begin(), pauses.end(), milliseconds{0});
  if (c.Failures < 0 && c.Held) {
    EXPECT_EQ(waited, HeldFileWait);  // the whole wait, then the failure
  } else {
    EXPECT_LT(waited, milliseconds{1000});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetryTest,
    ::testing::Values(
        TRetryCase{"FirstCallWorks", 0, TIMGErrorKind::InUse, SharingViolation, true, 1, true, TIMGErrorKind::InUse},
        TRetryCase{"HeldThreeTimes", 3, TIMGErrorKind::InUse, SharingViolation, true, 4, true, TIMGErrorKind::InUse},
        TRetryCase{"HeldThroughout", -1, TIMGErrorKind::InUse, SharingViolation, true, -1, false,
                   TIMGErrorKind::InUse},
        // A sharing violation the fault hook raised is reported as the file in use too.
        TRetryCase{"SharingCodeThroughout", -1, TIMGErrorKind::System, SharingViolation, true, -1, false,
                   TIMGErrorKind::InUse},
        // Access denied that lasts is reported as it is: it may be no scanner at all.
        TRetryCase{"DeniedThroughout", -1, TIMGErrorKind::System, AccessDenied, true, -1, false,
                   TIMGErrorKind::System},
        TRetryCase{"OtherFailure", -1, TIMGErrorKind::System, 112, false, 1, false, TIMGErrorKind::System}),
    [](const ::testing::TestParamInfo<TRetryCase>& Param) { return std::string(Param.param.Label); });

// Which failures may be a file held for a moment: on Windows a sharing or
// lock violation and access denied; on POSIX none, where no scanner holds files.
TEST(HeldFile, OnlyTheWindowsCodesOfAHeldFileCount) {
  const bool windows =
#ifdef _WIN32
      true;
#else
      false;
#endif
  for (const int code : {5, 32, 33})
    EXPECT_EQ(MayBeHeldForAMoment(TIMGError(TIMGErrorKind::System, TIMGOperation::Open, "f", code)), windows) << code;
  EXPECT_FALSE(MayBeHeldForAMoment(TIMGError(TIMGErrorKind::System, TIMGOperation::Open, "f", 112)));
  EXPECT_FALSE(MayBeHeldForAMoment(TIMGError(TIMGErrorKind::ShortRead, TIMGOperation::Read, "f")));
}

}  // namespace
}  // namespace brisvane
