#include "split/gtadat.h"

#include <cstdint>
#include <string>

#include "archive/fileops.h"
#include "archive/imgformat.h"
#include "split/gameview.h"
#include "split/runerror.h"

namespace brisvane {

namespace {

// Prefix of the temporary file that becomes the new gta.dat.
constexpr const char* TemporaryPrefix = "gta.dat.brisvane-";

}  // namespace

std::vector<std::string> GtaDatLines(std::string_view content) {
  const std::size_t zero = content.find('\0');
  if (zero != std::string_view::npos) content = content.substr(0, zero);
  std::vector<std::string> lines;
  std::size_t start = 0;
  std::size_t i = 0;
  while (i < content.size()) {
    const char c = content[i];
    if (c != '\r' && c != '\n') {
      ++i;
      continue;
    }
    lines.emplace_back(content.substr(start, i - start));
    ++i;
    if (c == '\r' && i < content.size() && content[i] == '\n') ++i;
    start = i;
  }
  if (start < content.size()) lines.emplace_back(content.substr(start));
  return lines;
}

std::string RegistrationLine(std::string_view archiveFileName) {
  const std::size_t cut = archiveFileName.find_last_of("\\/:");
  const std::string_view part = cut == std::string_view::npos ? archiveFileName : archiveFileName.substr(cut + 1);
  return UpperAscii(std::string("IMG MODELS\\") + std::string(part));
}

std::string RegisterInText(std::string_view content, std::string_view line, bool Insert) {
  std::vector<std::string> lines = GtaDatLines(content);
  if (lines.empty() || (Insert && lines.front() != line)) lines.insert(lines.begin(), std::string(line));
  std::string out;
  for (const std::string& l : lines) {
    out += l;
    out += "\r\n";
  }
  return out;
}

std::string ReadGtaDat(const std::string& GtaDatPath, bool ForWriting) {
  if (!FileExists(GtaDatPath)) throw TRunError(TRunErrorKind::GtaDatMissing, GtaDatPath);
  std::string content = ReadWholeFile(GtaDatPath, ForWriting ? TOpenMode::Open : TOpenMode::Read);
  if (content.find('\0') != std::string::npos) throw TRunError(TRunErrorKind::GtaDatHasZeroByte, GtaDatPath);
  // An empty file has no first line to compare with: refuse rather than guess.
  if (GtaDatLines(content).empty()) throw TRunError(TRunErrorKind::GtaDatEmpty, GtaDatPath);
  return content;
}

std::string WithoutImgLines(std::string_view content, const std::function<bool(std::string_view)>& Names,
                            std::size_t& Removed) {
  Removed = 0;
  std::string out;
  out.reserve(content.size());
  std::size_t start = 0;
  while (start < content.size()) {
    // One line with its end: CR, LF or CR LF.
    std::size_t end = content.find_first_of("\r\n", start);
    std::size_t next = content.size();
    if (end == std::string_view::npos) {
      end = content.size();
    } else {
      next = end + 1;
      if (content[end] == '\r' && next < content.size() && content[next] == '\n') ++next;
    }
    const std::vector<TImgLine> img = ReadImgLines(content.substr(start, end - start));
    if (img.size() == 1 && Names(img.front().Path)) {
      ++Removed;
    } else {
      out.append(content.substr(start, next - start));
    }
    start = next;
  }
  return out;
}

void RegisterArchive(const std::string& GtaDatPath, std::string_view Line) {
  bool committing = false;
  RegisterArchive(GtaDatPath, Line, true, committing);
}

void RegisterArchive(const std::string& GtaDatPath, std::string_view Line, bool Insert, bool& Committing) {
  Committing = false;
  WriteGtaDat(GtaDatPath, RegisterInText(ReadGtaDat(GtaDatPath), Line, Insert), Committing);
}

void WriteGtaDat(const std::string& GtaDatPath, std::string_view Content, bool& Committing) {
  Committing = false;
  TReplacement replacement(GtaDatPath, TemporaryPrefix);
  replacement.Stream().Write(Content.data(), static_cast<std::uint32_t>(Content.size()));
  replacement.Finish();
  Committing = true;
  replacement.Commit();
}

}  // namespace brisvane
