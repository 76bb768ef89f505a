#pragma once
// Registration of a new archive at the top of the game's data/gta.dat.

#include <cstddef>
#include <functional>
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
// ends at its first zero byte), with Line inserted at the top when Insert is
// set and the first line is not already Line byte for byte, each line
// followed by CR LF. Content without a line gives Line alone (RegisterArchive
// refuses such a file first).
std::string RegisterInText(std::string_view content, std::string_view line, bool Insert = true);

// The whole of gta.dat, checked for what a registration needs: the file is
// there, holds a line and no zero byte (its text would end there, and the
// rest would be lost when it is written anew). ForWriting also proves that
// it can be opened for reading and writing and no other program holds it.
// Raises TRunError, or TIMGError for a failed read.
std::string ReadGtaDat(const std::string& GtaDatPath, bool ForWriting = true);

// Rewrites the file at GtaDatPath as RegisterInText makes it: written to a
// temporary file of a unique name beside it (a symbolic link is followed),
// made durable, given the file's permissions and renamed over it. Raises
// like ReadGtaDat, and TIMGError for a failed write. Committing turns true
// just before the new file is put in gta.dat's place, so a caller that
// catches an error knows whether gta.dat may have changed.
void RegisterArchive(const std::string& GtaDatPath, std::string_view Line, bool Insert, bool& Committing);
void RegisterArchive(const std::string& GtaDatPath, std::string_view Line);

// Puts Content in gta.dat's place as RegisterArchive does (temporary file,
// durable, permissions and link kept, renamed over it); Committing as there.
void WriteGtaDat(const std::string& GtaDatPath, std::string_view Content, bool& Committing);

// Content without the IMG lines (as the game reads them) for which Names
// says yes, given each line's path; every other byte stays as it was, line
// ends included. Removed counts the lines taken out.
std::string WithoutImgLines(std::string_view content, const std::function<bool(std::string_view)>& Names,
                            std::size_t& Removed);

}  // namespace brisvane
