#pragma once
// Fault loops: system call N of the library fails once (transient), fails
// from then on (persistent), or ends the process there as a kill would
// (POSIX), for N = 1, 2, ... until a run makes fewer than N calls.

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "archive/iofaults.h"

namespace brisvane::test {

enum class TFaultMode { Transient, Persistent, Kill };

inline const char* FaultModeName(TFaultMode Mode) {
  return Mode == TFaultMode::Transient ? "Transient" : Mode == TFaultMode::Persistent ? "Persistent" : "Kill";
}

// The modes this system can run: a kill needs fork.
inline std::vector<TFaultMode> FaultModes() {
#ifdef _WIN32
  return {TFaultMode::Transient, TFaultMode::Persistent};
#else
  return {TFaultMode::Transient, TFaultMode::Persistent, TFaultMode::Kill};
#endif
}

// Calls whose failure a run may pass over: the write-back is the flush's to
// report, and a close after the work (or of a folder just flushed) changes
// nothing. (A query that fails raises: an existing file is never taken for
// a missing one.)
inline bool MayPassOver(TSystemCall Call) {
  return Call == TSystemCall::StartWriteback || Call == TSystemCall::Close || Call == TSystemCall::CloseFolder;
}

// What a run under a fault loop met.
struct TFaultedRun {
  bool Reached = false;  // call N came (and failed, or ended the process)
  std::string Failing;   // call N and its file ("fsync gta3.img"); unknown to a killed run's parent
  std::string FirstFailedFile;
};

#ifndef _WIN32
// Runs Run in a child process that ends as a kill would at the first system
// call At takes (At sees every call in turn, and may keep state); true when
// that call came.
inline bool KilledWhere(const std::function<bool(TSystemCall, const std::string&)>& At,
                        const std::function<void()>& Run) {
  constexpr int Killed = 86;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    std::function<bool(TSystemCall, const std::string&)> at = At;
    SetSystemCallHook([&at](TSystemCall Call, TIMGOperation, const std::string& File, std::int64_t) {
      if (at(Call, File)) _exit(Killed);
      return 0;
    });
    try {
      Run();
    } catch (...) {
    }
    _exit(0);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  EXPECT_TRUE(WIFEXITED(status)) << "the child did not end by itself";
  return WIFEXITED(status) && WEXITSTATUS(status) == Killed;
}
#endif

// Runs Run with system call N failing with Code as Mode says (Kill: in a
// child process that ends with _exit at call N). Run may throw
// (std::exception) only when a call failed, and may not go on to a normal
// end through a failing call it may not pass over.
inline TFaultedRun RunFailingAt(int N, TFaultMode Mode, int Code, const std::function<void()>& Run) {
  TFaultedRun result;
  if (Mode == TFaultMode::Kill) {
#ifdef _WIN32
    ADD_FAILURE() << "no kill without fork";
#else
    int seen = 0;
    result.Reached = KilledWhere([&seen, N](TSystemCall, const std::string&) { return ++seen == N; }, Run);
#endif
    return result;
  }
  struct TClear {
    ~TClear() { SetSystemCallHook(nullptr); }
  } clear;
  int seen = 0;
  std::string mustReport;  // a failed call the run may not pass over
  SetSystemCallHook([&](TSystemCall Call, TIMGOperation, const std::string& File, std::int64_t) {
    ++seen;
    const bool fail = Mode == TFaultMode::Transient ? seen == N : seen >= N;
    if (fail && !result.Reached) result.FirstFailedFile = File;
    result.Reached = result.Reached || fail;
    if (fail && !MayPassOver(Call) && mustReport.empty()) mustReport = SystemCallName(Call) + (" " + File);
    if (seen == N) result.Failing = SystemCallName(Call) + (" " + File);
    return fail ? Code : 0;
  });
  try {
    Run();
    EXPECT_TRUE(Mode != TFaultMode::Persistent || mustReport.empty())
        << "a run went on through failing calls: " << mustReport;
  } catch (const std::exception& e) {
    EXPECT_TRUE(result.Reached) << "an error although no call failed: " << e.what();
  }
  return result;
}

}  // namespace brisvane::test
