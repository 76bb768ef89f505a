#pragma once
// Registration of a new archive at the top of the game's data/gta.dat.

#include <string>
#include <string_view>

namespace brisvane {

// "IMG MODELS\" + the file-name part of the archive name, ASCII letters
// upper-cased (Windows-1251 bytes in, Windows-1251 bytes out).
std::string RegistrationLine(std::string_view archiveFileName);

// The new content of gta.dat: its lines (CR, LF and CR LF end a line; the text
// ends at its first zero byte), with Line inserted at the top unless the first
// line already is Line byte for byte, each line followed by CR LF.
std::string RegisterInText(std::string_view content, std::string_view line);

// Rewrites the file at GtaDatPath with Line registered: written to a temporary
// file beside it, made durable and renamed over it. Raises TSplitError for a
// missing or empty file, TIMGError for a failed read or write.
void RegisterArchive(const std::string& GtaDatPath, std::string_view Line);

}  // namespace brisvane
