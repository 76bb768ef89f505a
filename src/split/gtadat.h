#pragma once
// Registration of a new archive at the top of the game's data/gta.dat.

#include <string>
#include <string_view>
#include <vector>

namespace brisvane {

// The lines of gta.dat's text: CR, LF and CR LF each end a line (LF CR ends
// two), the text ends at its first zero byte, a last line without a line end
// counts and a line end at the very end adds no empty line.
std::vector<std::string> GtaDatLines(std::string_view content);

// "IMG MODELS\" + the file-name part of the archive name, ASCII letters
// upper-cased (Windows-1251 bytes in, Windows-1251 bytes out).
std::string RegistrationLine(std::string_view archiveFileName);

// The new content of gta.dat: its lines (CR, LF and CR LF end a line; the text
// ends at its first zero byte), with Line inserted at the top unless the first
// line already is Line byte for byte, each line followed by CR LF. Content
// without a line gives Line alone (RegisterArchive refuses such a file first).
std::string RegisterInText(std::string_view content, std::string_view line);

// Rewrites the file at GtaDatPath with Line registered: written to a temporary
// file beside it, made durable and renamed over it. Raises TSplitError for a
// missing or empty file, TIMGError for a failed read or write.
void RegisterArchive(const std::string& GtaDatPath, std::string_view Line);
// The same; Committing turns true just before the new file is put in gta.dat's
// place, so a caller that catches an error knows whether gta.dat may have changed.
void RegisterArchive(const std::string& GtaDatPath, std::string_view Line, bool& Committing);

// Checks up front what RegisterArchive needs: the file is there, can be
// opened for reading and writing, and holds a line. Raises like RegisterArchive.
void CheckGtaDat(const std::string& GtaDatPath);

}  // namespace brisvane
