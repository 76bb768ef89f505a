// brisvane-runstat: runs a command and reports its wall-clock time and peak
// resident memory (ru_maxrss of the child, from wait4).
// Usage: brisvane-runstat REPORT_FILE COMMAND [ARGS...]
// Appends "<seconds> <maxrss KiB> <exit code>" to REPORT_FILE; exits with the command's code.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fputs("usage: brisvane-runstat REPORT_FILE COMMAND [ARGS...]\n", stderr);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) {
    std::perror("brisvane-runstat: fork");
    return 1;
  }
  if (pid == 0) {
    execvp(argv[2], argv + 2);
    std::fprintf(stderr, "brisvane-runstat: cannot run %s: %s\n", argv[2], std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  while (wait4(pid, &status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("brisvane-runstat: wait4");
      return 1;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::FILE* report = std::fopen(argv[1], "a");
  if (report == nullptr) {
    std::perror("brisvane-runstat: report file");
    return 1;
  }
  std::fprintf(report, "%.6f %ld %d\n", seconds, usage.ru_maxrss, code);
  std::fclose(report);
  return code;
}
