#pragma once
// gta.dat read and written as a run needs it: refused when a registration
// cannot work on it, and put in place whole, keeping what another program
// wrote meanwhile.

#include <functional>
#include <string>
#include <string_view>

namespace brisvane {

// The whole of gta.dat, checked for what a registration needs: the file is
// there, holds a line and no zero byte (its text would end there, and the
// rest would be lost when it is written anew). ForWriting also proves that
// it can be opened for reading and writing and no other program holds it.
// Raises TRunError, or TIMGError for a failed read.
std::string ReadGtaDat(const std::string& GtaDatPath, bool ForWriting = true);

// An edit of gta.dat's text: the new text for a text.
using TGtaDatEdit = std::function<std::string(std::string_view Content)>;

// Puts Edit(Read) in gta.dat's place, where Read is the text the caller read
// and based its decisions on: written to a temporary file of a unique name
// beside it (a symbolic link is followed), made durable, given the file's
// permissions and renamed over it. Nothing is written when the edit changes
// nothing. Just before the rename gta.dat is read again: when another program
// changed it since, Edit is applied to what it holds now instead, so that
// neither change is lost (after a few such rounds the edit is refused with
// GtaDatChanged). Raises like ReadGtaDat, and TIMGError for a failed write.
// Committing turns true just before the new file is put in gta.dat's place,
// so a caller that catches an error knows whether gta.dat may have changed.
void EditGtaDat(const std::string& GtaDatPath, const std::string& Read, const TGtaDatEdit& Edit, bool& Committing);

// Registers an archive: EditGtaDat with RegisterInText of Line, starting
// from Read (gta.dat as the caller read it) or from gta.dat read now.
void RegisterArchive(const std::string& GtaDatPath, const std::string& Read, std::string_view Line, bool& Committing);
void RegisterArchive(const std::string& GtaDatPath, std::string_view Line);

}  // namespace brisvane
