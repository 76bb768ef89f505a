#include "cli/output.h"

#include <cstdio>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "archive/imgformat.h"
#include "split/gamefolder.h"
#include "split/runerror.h"

namespace brisvane::cli {

bool StderrIsTerminal() {
#ifdef _WIN32
  return _isatty(_fileno(stderr)) != 0;
#else
  return isatty(STDERR_FILENO) != 0;
#endif
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "brisvane-cli: error: %s\n", message.c_str());
  return ExitFailed;
}

std::string Describe(const std::exception& error) {
  std::string text = error.what();
  if (const std::exception_ptr cause = NestedCause(error)) {
    try {
      std::rethrow_exception(cause);
    } catch (const std::exception& reason) {
      text += ": " + Describe(reason);
    } catch (...) {
    }
  }
  return text;
}

std::string Mib(std::int64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / (1024.0 * 1024.0));
  return text;
}

std::string Count(std::int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string NoGame(const std::string& gamePath) {
  return "no game in '" + gamePath + "': it holds no models/gta3.img";
}

std::filesystem::path PathOf(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

void PrintArchive(const char* role, const std::string& path, std::int32_t sectors) {
  std::error_code ec;
  auto bytes = static_cast<std::int64_t>(std::filesystem::file_size(PathOf(path), ec));
  if (ec) bytes = std::int64_t{sectors} * SectorSize;
  std::printf("%s: %s  %lld bytes  %s\n", role, path.c_str(), static_cast<long long>(bytes), Mib(bytes).c_str());
}

}  // namespace brisvane::cli
