// brisvane-cli's --json output against its documentation (docs/json.md):
// every documented key is there, in the documented order, with its type;
// every key there is documented; and the values are the facts the text
// output gives for the same game folder.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "archive/imgformat.h"
#include "cli/cli_testutil.h"
#include "common/executables.h"
#include "cli/json_reader.h"
#include "split/split_testutil.h"
#include "split/journal.h"
#include "split/records.h"

namespace brisvane::test {
namespace {

// ---------------------------------------------------------------- the documentation

struct TDocKey {
  // Paths are relative to the top-level value, whose own path is the empty string. Walk has to
  // spell a value's path the same way, since the two are matched as plain strings.
  std::string Path;  // "archives[].name", "kinds.<kind>.entries"
  std::string Type;  // "string", "integer or null", ...
};

// The tables of docs/json.md, by the heading of their section ("info", "split --dry-run").
std::map<std::string, std::vector<TDocKey>> DocumentedKeys() {
  // A file that does not open is recorded as a failure but does not stop the reading: the map
  // comes back empty, and CheckAgainstDocs then stops at its check for a missing table.
  std::ifstream in(BRISVANE_JSON_DOC);
  EXPECT_TRUE(in) << BRISVANE_JSON_DOC;
  std::map<std::string, std::vector<TDocKey>> sections;
  std::string section;
  // A row counts only with a key in backticks, a type of lower-case letters and spaces, and some
  // text in the third cell. Header and separator rows have no backticks, so they drop out. "|
  // `slots.used` | integer | Slots taken. |" gives the pair "slots.used", "integer".
  const std::regex row(R"(^\| `([^`]+)` \| ([a-z ]+) \| .+\|$)");
  for (std::string line; std::getline(in, line);) {
    // Only a second-level heading opens a section: "### " fails the comparison at its third
    // character, so tables under a subheading still belong to the section above them.
    if (line.rfind("## ", 0) == 0) section = line.substr(3);
    std::smatch match;
    // Rows above the first such heading are ignored. Several tables in one section run together in
    // file order, and that order is the one the output's members are held to.
    if (!section.empty() && std::regex_match(line, match, row)) sections[section].push_back({match[1], match[2]});
  }
  return sections;
}

// Tells whether a value fits a type as the documentation words it. The wording is a base type,
// optionally followed by " or null".
bool HasType(const TJsonValue& value, const std::string& type) {
  // Without the suffix find gives npos and substr keeps the whole type. "integer or null" is cut
  // from 15 characters to the 7 of "integer", and the difference in length is what marks the type
  // as nullable below.
  const std::string base = type.substr(0, type.find(" or null"));
  if (type.size() != base.size() && value.IsNull()) return true;
  if (base == "string") return value.IsString();
  if (base == "integer") return value.IsInteger();
  if (base == "boolean") return value.IsBool();
  if (base == "array") return value.IsArray();
  if (base == "object") return value.IsObject();
  // An unknown word in the type column fails by name here, so a misspelt type in the documentation
  // is not mistaken for a wrong value in the output.
  ADD_FAILURE() << "a type the documentation may not use: " << type;
  return false;
}

// For lookup only: a set sorts its names, so the order in which the output must give the kinds is
// spelled out separately in CheckAgainstDocs.
const std::set<std::string> Kinds = {"txd", "dff", "dat", "ipl", "col", "ifp"};

// Every value in Json with its documentation path ("a[].b", "<kind>" for a
// member named after a kind under a key the documentation gives so).
void Walk(const TJsonValue& json, const std::string& path, const std::set<std::string>& documented,
          std::vector<std::pair<std::string, const TJsonValue*>>& out) {
  // The value is noted before its children, so a parent precedes its members in the list. The
  // pointer leads into the caller's tree, which must stay alive and unchanged as long as the list
  // is used.
  out.emplace_back(path, &json);
  if (json.IsArray()) {
    // The elements of an array share one path: the names of the first and the second archive both
    // come out as "archives[].name".
    for (const TJsonValue& item : json.Items()) Walk(item, path + "[]", documented, out);
  } else if (json.IsObject()) {
    for (const auto& [key, value] : json.Members()) {
      // The root's path is empty, so its members get no leading dot and match the documentation's
      // top-level keys.
      const std::string prefix = path.empty() ? "" : path + ".";
      // The name is replaced only where the documentation has a row for "<kind>" itself under this
      // prefix. With "kinds.<kind>" documented, "kinds.txd.entries" becomes
      // "kinds.<kind>.entries"; a key "txd" under any other prefix keeps its name.
      const bool kind = Kinds.count(key) > 0 && documented.count(prefix + "<kind>") > 0;
      Walk(value, prefix + (kind ? "<kind>" : key), documented, out);
    }
  }
}

// Gives the path of the object a key belongs to: "archives[].name" gives "archives[]", and a
// top-level key gives the empty path of the root.
std::string ParentOf(const std::string& path) {
  const std::size_t dot = path.rfind('.');
  return dot == std::string::npos ? std::string() : path.substr(0, dot);
}

// Without a dot rfind gives npos, and npos + 1 wraps to 0, so a top-level key comes back whole.
std::string NameOf(const std::string& path) { return path.substr(path.rfind('.') + 1); }

// Checks outputs of one command against its section: each a whole JSON
// value; together they must reach every documented key at least once.
void CheckAgainstDocs(const std::string& section, const std::vector<std::string>& outputs) {
  SCOPED_TRACE(section);
  // The map is a temporary, so the section's rows are copied out of it. Asking for a section that
  // is not there creates an empty list, which the next line reports.
  const std::vector<TDocKey> keys = DocumentedKeys()[section];
  // An ASSERT in a helper returns from the helper only; the calling test goes on with its own
  // checks.
  ASSERT_FALSE(keys.empty()) << "no table for " << section;
  std::set<std::string> documented;
  std::map<std::string, std::string> types;
  // "archives[].name" adds "name" under "archives[]", and "slots" adds "slots" under the empty
  // path. The lists keep the order of the documentation's rows.
  std::map<std::string, std::vector<std::string>> members;  // documented members of each object, in order
  for (const TDocKey& key : keys) {
    // insert reports false for a path already held; a second row would also put the name twice
    // into the expected members, which no output could match.
    EXPECT_TRUE(documented.insert(key.Path).second) << "documented twice: " << key.Path;
    types[key.Path] = key.Type;
    members[ParentOf(key.Path)].push_back(NameOf(key.Path));
  }
  const std::vector<std::string> allKinds = {"txd", "dff", "dat", "ipl", "col", "ifp"};
  // Gathered over all outputs of the command, so a key that only one of them can show still counts
  // as seen.
  std::set<std::string> reached;
  for (const std::string& text : outputs) {
    TJsonValue json;
    try {
      json = TJsonReader::Parse(text);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what() << "\n" << text;
      // Output that does not parse is a failure of its own; the remaining outputs are still
      // checked.
      continue;
    }
    ASSERT_TRUE(json.IsObject()) << text;
    std::vector<std::pair<std::string, const TJsonValue*>> values;
    Walk(json, "", documented, values);
    for (const auto& [path, value] : values) {
      // An array's element is documented with the array (strings), or by its members (objects).
      const bool item = path.size() > 2 && path.compare(path.size() - 2, 2, "[]") == 0;
      if (!path.empty() && !item) {
        if (documented.count(path) == 0) {
          ADD_FAILURE() << "not documented: " << path;
          // This skips only the value's own type and member checks. Walk has already listed its
          // children, so those are reported as undocumented too.
          continue;
        }
        reached.insert(path);
        EXPECT_TRUE(HasType(*value, types[path])) << path << " is not " << types[path];
      }
      // An object holds the documented members, in the documented order.
      if (!value->IsObject()) continue;
      std::vector<std::string> names;
      for (const auto& member : value->Members()) names.push_back(member.first);
      // An object without documented members gets an empty list here, so it has to be empty in the
      // output as well.
      const std::vector<std::string>& expected = members[path];
      // The comparison is exact, so a key without a value has to be written as null and cannot be
      // left out. Where the documentation's only member is "<kind>", all six kinds must be there,
      // in the order of allKinds.
      EXPECT_EQ(names, expected == std::vector<std::string>{"<kind>"} ? allKinds : expected) << path;
    }
  }
  // A member of an array's elements is reached only if the array has an element, and a member of a
  // nullable object only if it is not null once. A newly documented key may therefore need
  // something more in the fixture.
  for (const TDocKey& key : keys) EXPECT_TRUE(reached.count(key.Path)) << "never seen in the fixture: " << key.Path;
}

// ---------------------------------------------------------------- a game folder with a bit of everything


// gta3.img with an entry of each kind to move, one the game loads earlier
// from gta_int.img, one of size 0, a removed slot, one the game ignores, one
// whose sizes another tool wrote as one 32-bit number, one held twice between
// linked entries, one whose kind the game reads from its first dot and one
// it skips for that dot;
// gta.dat names a missing archive; Mod Loader with an archive in the place of
// gta_int.img, one in the place of none, loose files and a readme's IMG line
// for that missing archive (no slot more); a temporary file of
// a killed run and a stopped merge's record.
TGame RichGame(const TTempDir& dir) {
  // The order and number of these entries matter: big.dff is addressed by its index below, and the
  // tests expect exact counts, such as six names ending in .txd and one removed slot.
  const TGame game = MakeGame(dir, "game",
                              {{"a.txd", 1}, {"A.TXD", 1}, {"both.txd", 1}, {"gone.txd", 2, true}, {"nil.txd", 0},
                               {"c.dff", 1}, {"noext", 1}, {"big.dff", 1}, {"m.col", 1}, {"d.dff.bak", 1},
                               {"e.b.txd", 1}},
                              "IMG MODELS\\MISSING.IMG\r\n" + std::string(StockGtaDat));
  // The name differs from gta3.img's both.txd in case only; the two count as the same name.
  WriteBytes(game.Models() + "/gta_int.img", BuildImage({{"BOTH.TXD", 1}}, 9));
  // Index 7, counted from 0 with the removed slot included. 70000 is more than the 65535 a 16-bit
  // size field holds; as one 32-bit number it is 1 * 65536 + 4464 and so reaches into both fields.
  GrowEntry(game.Source(), 7, 70000);  // big.dff
  WriteExecutable(game.Path + "/gta_sa.exe", TGameBuild::Us10Compact);
  // The content is no real plugin. The info test expects this file to be named as the source of
  // the slot limit, so its presence under this name is enough.
  WriteText(game.Path + "/scripts/ImgLimitAdjuster.asi", "x");
  WriteText(game.Path + "/modloader/Interiors/gta_int.img", "x");
  WriteText(game.Path + "/modloader/Other/other.img", "x");
  WriteText(game.Path + "/modloader/cars/car.txd", "x");
  // Together with car.txd these are the two loose files that split's plan counts.
  WriteText(game.Path + "/modloader/cars/car.dff", "x");
  WriteText(game.Path + "/modloader/cars/readme.txt", "Add to gta.dat:\r\nIMG MODELS\\MISSING.IMG\r\n");
  WriteBytes(game.Models() + "/IMGRebuild-00000000000000aa.tmp", TBytes(4096, 0));
  // The record and the journal below name archives other than gta3.img and the one split makes, so
  // split and merge still run on this folder. Tidy does not, and its test removes both first.
  WriteBytes(game.Models() + "/old.img.brisvane-merge", AsBytes(MergeRecordText({"old.img", 3})));
  WriteBytes(game.Models() + "/new.img" + SplitJournalSuffix, AsBytes(JournalText({"new.img", {}})));
  return game;
}

// Runs the command, checks its exit code and returns its standard output as a list of one, ready
// for CheckAgainstDocs or for adding further outputs. On a wrong exit code the failure shows the
// error output.
std::vector<std::string> JsonOf(const TTempDir& dir, std::vector<std::string> args, int exit = 0) {
  const TRun run = Cli(std::move(args), dir);
  EXPECT_EQ(run.Exit, exit) << run.Err;
  return {run.Out};
}

// The text output's line that starts with Prefix.
std::string LineStarting(const std::string& text, const std::string& prefix) {
  for (const std::string& line : Lines(text)) {
    // rfind from position 0 can match only at the start of the line. The first such line wins, so
    // a prefix has to be specific enough to leave out earlier lines.
    if (line.rfind(prefix, 0) == 0) return line;
  }
  ADD_FAILURE() << "no line starts with '" << prefix << "' in\n" << text;
  // The empty string lets the caller go on to its comparison, which then fails as well.
  return {};
}

// Takes up to three %lld conversions. Arguments the format does not use are passed all the same,
// which printf functions ignore; the text is cut at 255 characters.
std::string Format(const char* format, long long a, long long b = 0, long long c = 0) {
  char text[256];
  std::snprintf(text, sizeof text, format, a, b, c);
  return text;
}

// ---------------------------------------------------------------- the commands

TEST(CliJson, InfoAsDocumentedAndAsTheTextSaysIt) {
  TTempDir dir;
  const TGame game = RichGame(dir);
  const std::string text = Cli({"info", game.Path}, dir).Out;
  const std::vector<std::string> out = JsonOf(dir, {"info", game.Path, "--json"});
  // Run before the detailed checks: the loops below pass on an empty array, and it is the demand
  // that every documented key be seen that makes the fixture fill the arrays.
  CheckAgainstDocs("info", out);

  const TJsonValue json = TJsonReader::Parse(out[0]);
  EXPECT_EQ(json["game_folder"].Str(), game.Path);
  EXPECT_EQ(json["game"]["build"].Str(), "1.0_us_compact");
  EXPECT_EQ(LineStarting(text, "game: "), "game: " + json["game"]["build_text"].Str());
  // at throws on an empty array, so a missing element fails the test and is not read past the end.
  EXPECT_EQ(json["game"]["executables"].Items().at(0)["bytes"].Int(), 5189632);
  const TJsonValue& slots = json["slots"];
  EXPECT_EQ(slots["limit_source"].Str(), "other_plugin");
  EXPECT_EQ(slots["other_plugins"].Items().at(0).Str(), game.Path + "/scripts/ImgLimitAdjuster.asi");
  // game_slot counts from 0 and this line of the text from 1: a game_slot of 5 reads "slot 6". The
  // last archive is taken because player.img comes after all the others.
  EXPECT_EQ(LineStarting(text, "player.img: "), "player.img: slot " +
                                                    std::to_string(json["archives"].Items().back()["game_slot"].Int() + 1) +
                                                    ", its own");
  EXPECT_EQ(LineStarting(text, "archive slots: "),
            Format("archive slots: %lld of %lld used, %lld free", slots["used"].Int(), slots["limit"].Int(),
                   slots["free"].Int()));
  EXPECT_EQ(LineStarting(text, "archive slot limit: "),
            "archive slot limit: " + std::to_string(slots["limit"].Int()) + ", " + slots["limit_text"].Str());
  for (const TJsonValue& a : json["archives"].Items()) {
    // The two spaces on each side of the number keep slot 1 from matching the row of slot 10.
    const std::string row = LineStarting(text, "  " + std::to_string(a["slot"].Int()) + "  ");
    EXPECT_NE(row.find(a["name"].Str()), std::string::npos) << row;
    if (a["state"].Str() == "ok") {
      // "entr" fits both "1 entry" and "5 entries".
      EXPECT_NE(row.find(std::to_string(a["entries"].Int()) + " entr"), std::string::npos) << row;
      EXPECT_NE(row.find(a["path"].Str()), std::string::npos) << row;
    } else {
      EXPECT_NE(row.find(a["state"].Str() == "missing" ? "missing" : "not "), std::string::npos) << row;
    }
  }
  for (const TJsonValue& a : json["archives"].Items()) {
    // Without streaming facts there is no block in the text to compare with.
    if (a["streaming"].IsNull()) continue;
    const TJsonValue& streaming = a["streaming"];
    const long long broken = static_cast<long long>(streaming["broken_links"].Items().size());
    // The text searched for runs from the archive's heading over the line break into its links
    // line, so the count of another archive cannot satisfy it.
    EXPECT_NE(text.find("  " + a["name"].Str() + ":\n    links: " + std::to_string(streaming["links"].Int()) +
                        (broken == 0 ? ", none broken\n" : ", " + std::to_string(broken) + " broken")),
              std::string::npos)
        << a["name"].Str();
    for (const TJsonValue& name : streaming["names_read_otherwise"].Items())
      EXPECT_NE(text.find("      " + name["name"].Str() + ": " + name["reason_text"].Str() + "\n"), std::string::npos);
  }
  const TJsonValue& missing = json["missing_archives"].Items().at(0);
  EXPECT_EQ(missing["name"].Str(), "MODELS\\MISSING.IMG");
  EXPECT_NE(text.find("  " + missing["origin"].Str() + " line " + std::to_string(missing["line"].Int()) + ": " +
                      missing["name"].Str()),
            std::string::npos);
  // The words are singular, so the fixture must have exactly one of each: gone.txd is the removed
  // slot, and a.txd with A.TXD the name held twice. both.txd does not count, since its second copy
  // is in another archive.
  EXPECT_EQ(LineStarting(text, "gta3.img: "),
            Format("gta3.img: %lld removed slot, %lld name held more than once", json["gta3_img"]["removed_slots"].Int(),
                   json["gta3_img"]["names_held_twice"].Int()));
  for (const TJsonValue& e : json["ignored_entries"].Items())
    EXPECT_NE(text.find("  " + e["name"].Str() + ": " + e["reason_text"].Str() + "\n"), std::string::npos);
  const TJsonValue& modLoader = json["mod_loader"];
  EXPECT_EQ(LineStarting(text, "Mod Loader: "), "Mod Loader: " + modLoader["folder"].Str());
  for (const TJsonValue& a : modLoader["archives"].Items()) {
    // The fixture brings up both forms: Interiors/gta_int.img replaces an archive of the game,
    // Other/other.img replaces none.
    EXPECT_NE(text.find(a["replaces"].IsNull() ? "  " + a["path"].Str() + " replaces no archive of the game\n"
                                               : "  replaces " + a["replaces"].Str() + " with " + a["path"].Str() + "\n"),
              std::string::npos)
        << a["path"].Str();
  }
  EXPECT_EQ(LineStarting(text, "  loose files"), "  loose files that override archive entries: " +
                                                     std::to_string(modLoader["loose_files_total"].Int()) + " (" +
                                                     std::to_string(modLoader["loose_files"]["txd"].Int()) + " txd, " +
                                                     std::to_string(modLoader["loose_files"]["dff"].Int()) + " dff)");
  for (const TJsonValue& leftover : json["leftovers"].Items())
    EXPECT_NE(text.find("  " + leftover["path"].Str() + "  "), std::string::npos);
  EXPECT_EQ(json["unfinished_merges"].Items().at(0).Str(), "old.img");
  EXPECT_NE(text.find("an interrupted merge of old.img"), std::string::npos);
  const TJsonValue& split = json["stopped_splits"].Items().at(0);
  EXPECT_EQ(split["archive"].Str(), "new.img");
  // RichGame wrote the journal as a plain file and no split is at work on it, so it has to be told
  // apart from one that is still going on.
  EXPECT_FALSE(split["running"].Bool());
  EXPECT_FALSE(split["complete"].Bool());
  EXPECT_NE(text.find("a split into new.img was stopped before gta3.img was replaced"), std::string::npos);
}

// An IMGLIST line as the game reads it, then as the limit adjuster does:
// the archives' slot states, the slot count and the missing archives say it.
// The IMG lines Mod Loader adds: each archive names the mod's file, the game
// names the files, and with one mod's gta.dat the game reads that one.
TEST(CliJson, InfoOfTheImgLinesModLoaderAdds) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}}, "IMG MODELS\\M0.IMG\r\nIDE DATA\\X.IDE\r\n");
  WriteBytes(game.Models() + "/m0.img", BuildImage({{"m0.txd", 1}}, 2));
  // M0.IMG is named by the game's gta.dat too. It stays one archive with gta.dat as its origin, so
  // the mod's file adds only CARS.IMG, from its second line.
  WriteText(game.Path + "/modloader/cars/gta.dat", "IMG MODELS\\M0.IMG\r\nIMG MODELS\\CARS.IMG\r\n");
  WriteText(game.Path + "/modloader/maps/readme.txt", "Add to gta.dat:\r\nIMG DATA\\MAPS.IMG\r\n");
  // The return type is written out because a lambda would otherwise return a copy. The reference
  // leads into json, which is assigned anew below, so it is used only within one statement.
  const auto archive = [](const TJsonValue& json, std::size_t i) -> const TJsonValue& { return json["archives"].Items().at(i); };

  TJsonValue json = TJsonReader::Parse(JsonOf(dir, {"info", game.Path, "--json"})[0]);
  // Two archives come ahead of those gta.dat names, so m0.img is at index 2, followed by cars.img
  // at 3, maps.img at 4 and player.img at 5: six slots used.
  EXPECT_EQ(archive(json, 2)["origin"].Str(), "gta.dat");
  EXPECT_EQ(archive(json, 3)["name"].Str(), "MODELS\\CARS.IMG");
  EXPECT_EQ(archive(json, 3)["origin"].Str(), "modloader\\cars\\gta.dat");
  EXPECT_EQ(archive(json, 3)["line"].Int(), 2);
  EXPECT_EQ(archive(json, 3)["game_slot"].Int(), 3);
  EXPECT_EQ(archive(json, 4)["origin"].Str(), "modloader\\maps\\readme.txt");
  EXPECT_EQ(archive(json, 4)["line"].Int(), 2);
  EXPECT_EQ(archive(json, 5)["name"].Str(), "MODELS\\PLAYER.IMG");
  EXPECT_EQ(json["slots"]["used"].Int(), 6);
  // Mod Loader's archives may be its own: none of them is missing.
  EXPECT_TRUE(json["missing_archives"].Items().empty());
  const TJsonValue& lines = json["game"]["mod_loader_img_lines"];
  // An ASSERT, because the lines below index the array without a bounds check.
  ASSERT_EQ(lines.Items().size(), 2u);
  EXPECT_EQ(lines.Items()[0]["file"].Str(), "modloader\\cars\\gta.dat");
  // Counts the lines in the file, so the repeated M0.IMG is included although it adds no archive.
  EXPECT_EQ(lines.Items()[0]["img_lines"].Int(), 2);
  EXPECT_EQ(lines.Items()[1]["file"].Str(), "modloader\\maps\\readme.txt");
  // The other mod has only a readme, which adds an IMG line but is no gta.dat to be read in the
  // game's place.
  EXPECT_EQ(json["game"]["mod_loader_gta_dat"].Str(), "modloader\\cars\\gta.dat");

  // On a build Mod Loader does not hook, none of it counts.
  WriteExecutable(game.Path + "/gta_sa.exe", TGameBuild::Steam30);
  json = TJsonReader::Parse(JsonOf(dir, {"info", game.Path, "--json"})[0]);
  // cars.img and maps.img drop out of the six, which leaves the two archives ahead of gta.dat,
  // m0.img and player.img.
  EXPECT_EQ(json["slots"]["used"].Int(), 4);
  EXPECT_TRUE(json["game"]["mod_loader_img_lines"].Items().empty());
  EXPECT_TRUE(json["game"]["mod_loader_gta_dat"].IsNull());
}

TEST(CliJson, InfoOfAnImgListLineAsTheGameAndAsTheAdjusterReadIt) {
  TTempDir dir;
  const TGame game = MakeGame(dir, "game", {{"a.txd", 1}},
                              "IMGLIST DATA\\LIST.TXT\r\nIMG MODELS\\M0.IMG\r\nIDE DATA\\X.IDE\r\n");
  WriteBytes(game.Models() + "/m0.img", BuildImage({{"m0.txd", 1}}, 2));
  WriteText(game.Path + "/data/list.txt", "MODELS\\L0.IMG\r\n");
  const auto archive = [](const TJsonValue& json, std::size_t i) -> const TJsonValue& { return json["archives"].Items().at(i); };

  TJsonValue json = TJsonReader::Parse(JsonOf(dir, {"info", game.Path, "--json"})[0]);
  // The game takes the line for an IMG line by its first three letters and the name from the fifth
  // character on: "IMGLIST DATA\LIST.TXT" loses "IMGL" and leaves "IST DATA\LIST.TXT". That name
  // takes a slot although no such file exists.
  EXPECT_EQ(archive(json, 2)["name"].Str(), "IST DATA\\LIST.TXT");
  EXPECT_TRUE(archive(json, 2)["imglist_line"].Bool());
  EXPECT_EQ(archive(json, 2)["slot_state"].Str(), "slot");
  EXPECT_EQ(archive(json, 2)["game_slot"].Int(), 2);
  EXPECT_EQ(archive(json, 3)["game_slot"].Int(), 3);
  EXPECT_TRUE(json["slots"]["known"].Bool());
  EXPECT_FALSE(json["slots"]["imglist_lists"].Bool());
  // Two archives ahead of gta.dat, the misread line, m0.img and player.img.
  EXPECT_EQ(json["slots"]["used"].Int(), 5);
  EXPECT_EQ(json["missing_archives"].Items().at(0)["name"].Str(), "IST DATA\\LIST.TXT");

  // The same folder again, now with a limit adjuster whose settings turn the IMGLIST keyword on:
  // the line becomes a list of archives and is no archive itself.
  WriteExecutable(game.Path + "/gta_sa.exe", TGameBuild::Us10Hoodlum);
  WriteText(game.Path + "/$fastman92limitAdjuster.asi", "MZ");
  WriteText(game.Path + "/fastman92limitAdjuster_GTASA.ini",
            "[IMG LIMITS]\r\nMax number of IMG archives = 12\r\nEnable handling of IMGLIST keyword = 1\r\n");
  json = TJsonReader::Parse(JsonOf(dir, {"info", game.Path, "--json"})[0]);
  EXPECT_EQ(archive(json, 2)["name"].Str(), "DATA\\LIST.TXT");
  EXPECT_FALSE(archive(json, 2)["imglist_line"].Bool());
  EXPECT_EQ(archive(json, 2)["slot_state"].Str(), "imglist");
  EXPECT_TRUE(archive(json, 2)["game_slot"].IsNull());
  EXPECT_FALSE(archive(json, 2)["loaded"].Bool());
  // How many slots the list takes is not known, so the slot of everything after it is unknown too,
  // player.img's included.
  EXPECT_EQ(archive(json, 3)["slot_state"].Str(), "unknown");
  EXPECT_TRUE(archive(json, 3)["game_slot"].IsNull());
  EXPECT_FALSE(json["slots"]["known"].Bool());
  EXPECT_TRUE(json["slots"]["imglist_lists"].Bool());
  EXPECT_TRUE(json["slots"]["player_img_slot"].IsNull());
  // Only the two archives ahead of the list have a certain slot. Compare the five counted when the
  // line was read as an archive.
  EXPECT_EQ(json["slots"]["used"].Int(), 2);
  EXPECT_EQ(json["slots"]["limit"].Int(), 12);
  // The list names archives of its own; it is no missing archive.
  EXPECT_TRUE(json["missing_archives"].Items().empty());
}

TEST(CliJson, ListAndCheckAsDocumentedAndAsTheTextSaysIt) {
  TTempDir dir;
  const TGame game = RichGame(dir);
  const std::string text = Cli({"list", game.Source()}, dir).Out;
  std::vector<std::string> lists = JsonOf(dir, {"list", game.Source(), "--json"});
  // The pattern is in upper case on purpose: it must also match the names in lower case, and the
  // removed slot's name with them.
  const std::vector<std::string> filtered = JsonOf(dir, {"list", game.Source(), "--json", "--filter", "*.TXD"});
  lists.insert(lists.end(), filtered.begin(), filtered.end());
  CheckAgainstDocs("list", lists);

  // Each slot's row holds the same numbers and name.
  const TJsonValue json = TJsonReader::Parse(lists[0]);
  const std::vector<std::string> rows = Lines(text);
  // One row more than there are entries, for the heading. An ASSERT, since the loop reads rows by
  // index.
  ASSERT_EQ(rows.size(), json["entries"].Items().size() + 1);
  for (std::size_t i = 0; i < json["entries"].Items().size(); ++i) {
    const TJsonValue& e = json["entries"].Items()[i];
    std::istringstream row(rows[i + 1]);
    long long index = 0, offset = 0, sectors = 0, bytes = 0;
    std::string mib, name;
    // The columns are split at white space, which works because no name in the fixture has a
    // space. The size in MiB is read only to get to the name.
    row >> index >> offset >> sectors >> bytes >> mib >> name;
    EXPECT_EQ(index, e["index"].Int());
    EXPECT_EQ(offset, e["offset"].Int());
    EXPECT_EQ(sectors, e["sectors"].Int());
    EXPECT_EQ(bytes, e["bytes"].Int());
    EXPECT_EQ(name, e["name"].Str());
    // Sector 0 holds the archive's own header, so no entry's data can start there and offset 0
    // marks a removed slot. nil.txd, though of size 0, must therefore have another offset.
    EXPECT_EQ(e["removed"].Bool(), offset == 0);
  }
  const TJsonValue only = TJsonReader::Parse(filtered[0]);
  EXPECT_EQ(only["filter"].Str(), "*.TXD");
  EXPECT_EQ(only["entries"].Items().size(), 6u);  // a, A, both, gone, nil, e.b

  // check: a valid archive the game streams otherwise than it looks (exit
  // 3), and an invalid one (its object, with exit 1).
  const std::string summary = Cli({"check", game.Source(), "--verbose"}, dir).Out;
  std::vector<std::string> checks = JsonOf(dir, {"check", game.Source(), "--json"}, 3);
  WriteBytes(dir.File("bad.img"), AsBytes("VER1 not an archive"));
  // Run directly and not through JsonOf, because the error output is compared with the JSON's
  // reason further down.
  const TRun bad = Cli({"check", dir.File("bad.img"), "--json"}, dir);
  EXPECT_EQ(bad.Exit, 1);
  EXPECT_NE(bad.Err.find("brisvane-cli: error: "), std::string::npos) << bad.Err;
  // Both objects are held to the same table, so the invalid archive's must have the same keys in
  // the same order, while each key needs to be seen in only one of them or both together.
  checks.push_back(bad.Out);
  CheckAgainstDocs("check", checks);
  const TJsonValue valid = TJsonReader::Parse(checks[0]);
  EXPECT_TRUE(valid["valid"].Bool());
  char mib[32];
  // 1048576 is 1024 * 1024, so 1572864 bytes read "1.5 MiB".
  std::snprintf(mib, sizeof mib, "%.1f MiB", static_cast<double>(valid["bytes"].Int()) / 1048576.0);
  EXPECT_EQ(LineStarting(summary, valid["archive"].Str()),
            valid["archive"].Str() + Format(": valid, %lld entries (%lld live), %lld bytes (", valid["entries"].Int(),
                                            valid["live_entries"].Int(), valid["bytes"].Int()) +
                mib + ")");
  EXPECT_EQ(LineStarting(summary, "a compaction gives back "),
            Format("a compaction gives back %lld bytes: %lld of spare directory room, %lld no entry's data uses",
                   valid["reclaimable_bytes"].Int(), valid["spare_directory_bytes"].Int(),
                   valid["unreferenced_bytes"].Int()));
  const TJsonValue& streaming = valid["streaming"];
  EXPECT_FALSE(streaming["streamed_right"].Bool());
  EXPECT_EQ(LineStarting(summary, "links: "),
            Format("links: %lld, %lld broken: the game hands the second of each other bytes when it reads both at once",
                   streaming["links"].Int(), static_cast<long long>(streaming["broken_links"].Items().size())));
  for (const TJsonValue& link : streaming["broken_links"].Items()) {
    EXPECT_NE(summary.find("  " + link["from"].Str() + " -> " + link["to"].Str() + ": " + link["fault_text"].Str()),
              std::string::npos);
  }
  for (const TJsonValue& held : streaming["held_twice_between_links"].Items()) {
    EXPECT_NE(summary.find("  " + held["name"].Str() + ": the game takes " + held["held_by"].Str() + " (entry " +
                           std::to_string(held["held_by_index"].Int()) + "); it lies between " + held["after"].Str() +
                           " and " + held["before"].Str() + "\n"),
              std::string::npos);
  }
  for (const TJsonValue& size : streaming["second_size_fields"].Items()) {
    const long long second = size["second"].Int();
    // big.dff brings up the singular: its 70000 leaves 1 in the upper half and 4464 in the lower.
    EXPECT_NE(summary.find("  " + size["name"].Str() + ": " + std::to_string(second) +
                           (second == 1 ? " sector" : " sectors") + " in the second field, " +
                           std::to_string(size["first"].Int()) + " in the first"),
              std::string::npos);
  }
  for (const TJsonValue& name : streaming["names_read_otherwise"].Items())
    EXPECT_NE(summary.find("  " + name["name"].Str() + ": " + name["reason_text"].Str() + "\n"), std::string::npos);
  const TJsonValue invalid = TJsonReader::Parse(bad.Out);
  EXPECT_FALSE(invalid["valid"].Bool());
  // An exact comparison: the reason in the JSON is the error message itself, and nothing else may
  // stand in the error output.
  EXPECT_EQ("brisvane-cli: error: " + invalid["reason"].Str() + "\n", bad.Err);
}

TEST(CliJson, CheckGameAsDocumentedAndAsTheTextSaysIt) {
  TTempDir dir;
  const TGame game = RichGame(dir);
  // One more archive, whose entries overflow a pool and hold a name too long,
  // and an IDE file the game reads.
  WriteBytes(game.Models() + "/extra.img", BuildImage({{"nodes99.dat", 1}, {"a_placement_name_xx.ipl", 1}}, 5));
  WriteText(game.Path + "/data/maps/generic.ide", "objs\n1 c ctx 300 0\nend\n");
  // This replaces the gta.dat RichGame wrote, so the line for the missing archive is given again.
  // No GONE.IDE is written, which provides the IDE file that cannot be read.
  WriteText(game.GtaDat(), "IMG MODELS\\EXTRA.IMG\r\nIDE DATA\\GONE.IDE\r\nIMG MODELS\\MISSING.IMG\r\n" +
                               std::string(StockGtaDat));
  WriteBytes(game.Models() + "/player.img", BuildImage({{"torso.dff", 1}}, 6));
  const std::string text = Cli({"check", game.Path, "--verbose"}, dir).Out;
  const std::vector<std::string> out = JsonOf(dir, {"check", game.Path, "--json"}, 3);
  CheckAgainstDocs("check GAME_DIR", out);

  const TJsonValue json = TJsonReader::Parse(out[0]);
  EXPECT_EQ(json["game_folder"].Str(), game.Path);
  EXPECT_EQ(LineStarting(text, "game: "), "game: " + json["game"]["build_text"].Str());
  EXPECT_FALSE(json["streamed_right"].Bool());
  for (const TJsonValue& a : json["archives"].Items()) {
    const std::string row = LineStarting(text, "  " + std::to_string(a["slot"].Int()) + "  ");
    EXPECT_NE(row.find(a["name"].Str()), std::string::npos) << row;
    if (a["state"].Str() == "ok") {
      EXPECT_NE(row.find(std::to_string(a["entries"].Int()) + " entr"), std::string::npos) << row;
      if (!a["clean"].Bool()) {
        // The line breaks on both sides make this the archive's own heading and not a mention of
        // its name within a row. Only an archive with something to report has one.
        EXPECT_NE(text.find("\n" + a["name"].Str() + ":\n"), std::string::npos) << a["name"].Str();
      }
    } else {
      EXPECT_NE(row.find(a["state_text"].Str()), std::string::npos) << row;
    }
    for (const TJsonValue& e : a["empty_entries"].Items())
      EXPECT_NE(text.find("    " + e["name"].Str() + "\n"), std::string::npos) << e["name"].Str();
  }
  for (const TJsonValue& f : json["ide_files"].Items()) {
    // The text is compared only for the IDE files that could not be read.
    if (f["read"].Bool()) continue;
    EXPECT_NE(text.find("  " + f["name"].Str() + " (" + f["origin"].Str() + " line " + std::to_string(f["line"].Int()) +
                        "): missing"),
              std::string::npos)
        << f["name"].Str();
  }
  for (const TJsonValue& p : json["pools"].Items()) {
    if (p["used"].IsNull()) continue;
    // The widths repeat the table's columns, and the line break ties the three numbers to the end
    // of a row.
    EXPECT_NE(text.find(Format(" %7lld %7lld %7lld\n", p["limit"].Int(), p["used"].Int(), p["left"].Int())),
              std::string::npos)
        << p["pool"].Str();
    for (const TJsonValue& item : p["over"].Items()) {
      // An item that comes from no archive has null here, and the text then gives its name without
      // a prefix.
      const std::string where = item["archive"].IsNull() ? "" : item["archive"].Str() + ": ";
      EXPECT_NE(text.find("  " + where + item["name"].Str()), std::string::npos) << item["name"].Str();
    }
    for (const TJsonValue& item : p["too_long"].Items())
      EXPECT_NE(text.find("  " + item["archive"].Str() + ": " + item["name"].Str() + "\n"), std::string::npos);
  }
  // The pools come in a fixed order, and the next line makes sure that index 4 is still the one
  // meant. nodes99.dat is the only .dat entry this test adds, so its number and not the count of
  // files puts it over the limit.
  const TJsonValue& dat = json["pools"].Items().at(4);
  EXPECT_EQ(dat["pool"].Str(), "dat_files");
  EXPECT_EQ(dat["over"].Items().at(0)["name"].Str(), "nodes99.dat");
  EXPECT_EQ(dat["over"].Items().at(0)["archive"].Str(), "MODELS\\EXTRA.IMG");
}

TEST(CliJson, SplitPlanAndRunAsDocumentedAndAsTheTextSaysThem) {
  TTempDir dir;
  const TGame game = RichGame(dir);
  const std::vector<std::string> args = {"split", game.Path, "--kinds", "txd,dff,col"};
  std::vector<std::string> dry = args;
  dry.push_back("--dry-run");
  const std::string text = Cli(dry, dir).Out;
  dry.push_back("--json");
  const std::vector<std::string> plans = JsonOf(dir, dry);
  CheckAgainstDocs("split --dry-run", plans);

  const TJsonValue plan = TJsonReader::Parse(plans[0]);
  EXPECT_EQ(LineStarting(text, "would move "),
            "would move " + std::to_string(plan["entries_moved"].Int()) + " entries into " + plan["archive"].Str());
  for (const std::string kind : {"txd", "dff", "col"}) {
    // The space after the kind keeps the prefix from matching a longer word.
    const std::string row = LineStarting(text, "  " + kind + " ");
    std::istringstream fields(row);
    std::string name;
    long long entries = 0;
    fields >> name >> entries;
    EXPECT_EQ(entries, plan["kinds"][kind]["entries"].Int()) << row;
  }
  // A kind that was not asked for is still listed, with a count of 0, because the output has to
  // hold all six.
  EXPECT_EQ(plan["kinds"]["ipl"]["entries"].Int(), 0);
  // This is both.txd, which the game takes from gta_int.img, so the copy in gta3.img stays where
  // it is.
  EXPECT_EQ(plan["kept_shadowed"].Int(), 1);
  EXPECT_EQ(plan["kept_empty"].Int(), 0);  // nil.txd, of size 0, moves with its kind
  EXPECT_EQ(plan["kept_skipped"].Int(), 1);  // e.b.txd
  // gone.txd: its slot is not carried over into the rewritten archive.
  EXPECT_EQ(plan["removed_slots_dropped"].Int(), 1);
  for (const TJsonValue& stayed : plan["stayed"].Items())
    EXPECT_NE(text.find("  " + stayed["name"].Str() + ": "), std::string::npos) << stayed["name"].Str();
  EXPECT_EQ(LineStarting(text, "gta.dat: "), "gta.dat: " + plan["gta_dat"]["line"].Str() + " would be added at the top");
  EXPECT_TRUE(plan["gta_dat"]["added"].Bool());
  EXPECT_EQ(LineStarting(text, "archive slots: "),
            Format("archive slots: %lld of %lld used, %lld free", plan["slots"]["used"].Int(),
                   plan["slots"]["limit"].Int(), plan["slots"]["free"].Int()));
  EXPECT_EQ(plan["leftovers"].Items().at(0)["path"].Str(), game.Models() + "/IMGRebuild-00000000000000aa.tmp");
  EXPECT_EQ(plan["mod_loader_loose_files"].Int(), 2);

  // The run, on a copy of the same game: the plan's facts, and the text's.
  TTempDir other;
  // A run changes its folder, so the text and the JSON run each need a fresh game. The dry runs
  // left the first one untouched, and it serves the JSON run.
  const TGame twin = RichGame(other);
  std::vector<std::string> twinArgs = args;
  // The folder is the second argument, after the command's name.
  twinArgs[1] = twin.Path;
  const TRun textRun = Cli(twinArgs, other);
  // An ASSERT, since the comparisons below read this run's text.
  ASSERT_EQ(textRun.Exit, 0) << textRun.Err;
  std::vector<std::string> json = args;
  json.push_back("--json");
  const std::vector<std::string> runs = JsonOf(dir, json);
  CheckAgainstDocs("split", runs);
  const TJsonValue result = TJsonReader::Parse(runs[0]);
  EXPECT_EQ(result["entries_moved"].Int(), plan["entries_moved"].Int());
  // The plan's sizes are a promise: the run has to produce exactly these bytes, and the file on
  // disk is measured as well.
  EXPECT_EQ(result["target"]["bytes"].Int(), plan["target"]["bytes_after"].Int());
  EXPECT_EQ(result["source"]["bytes"].Int(), plan["source"]["bytes_after"].Int());
  EXPECT_EQ(result["target"]["bytes"].Int(), static_cast<std::int64_t>(std::filesystem::file_size(game.Target())));
  EXPECT_EQ(LineStarting(textRun.Out, "moved "), "moved " + std::to_string(result["entries_moved"].Int()) +
                                                     " entries into " + result["archive"].Str());
  // The last column, after the final double space, is taken from the line itself, so only the path
  // and the byte count before it are really compared.
  EXPECT_EQ(LineStarting(textRun.Out, "target: "),
            "target: " + twin.Target() + "  " + std::to_string(result["target"]["bytes"].Int()) + " bytes  " +
                LineStarting(textRun.Out, "target: ").substr(LineStarting(textRun.Out, "target: ").rfind("  ") + 2));
  EXPECT_EQ(LineStarting(textRun.Out, "gta.dat: "), "gta.dat: added " + result["gta_dat"]["line"].Str() + " at the top");
  EXPECT_EQ(result["game"]["build"].Str(), "1.0_us_compact");
  EXPECT_EQ(result["game"]["build_text"].Str(), plan["game"]["build_text"].Str());
  // The text holds the folder's path, so the JSON run is compared with the first game and the text
  // run below with its twin.
  EXPECT_EQ(result["game"]["build_text"].Str(), "1.0 US (Compact), " + game.Path + "/gta_sa.exe (5189632 bytes)");
  EXPECT_EQ(LineStarting(textRun.Out, "game: "), "game: 1.0 US (Compact), " + twin.Path + "/gta_sa.exe (5189632 bytes)");
}

TEST(CliJson, MergePlanAndRunAsDocumentedAndAsTheTextSaysThem) {
  TTempDir dir;
  const TGame game = RichGame(dir);
  // Split makes the second archive and the gta.dat line the merge has to undo; without them there
  // is nothing to plan, so the test stops if it fails.
  ASSERT_EQ(Cli({"split", game.Path, "--kinds", "txd,dff"}, dir).Exit, 0);
  const std::string stale = game.Models() + "/IMGMerge-00000000000000bb.tmp";
  WriteBytes(stale, TBytes{});  // a record a killed merge had not written yet
  const std::string text = Cli({"merge", game.Path, "--dry-run"}, dir).Out;
  const std::vector<std::string> plans = JsonOf(dir, {"merge", game.Path, "--dry-run", "--json"});
  CheckAgainstDocs("merge --dry-run", plans);
  const TJsonValue plan = TJsonReader::Parse(plans[0]);
  EXPECT_EQ(LineStarting(text, "would move "), "would move " + std::to_string(plan["entries"].Int()) +
                                                   " entries of " + plan["archive"].Str() + " back into gta3.img");
  EXPECT_EQ(plan["gta_dat_lines"].Items().at(0).Str(), "IMG MODELS\\GTA3_2.IMG");
  EXPECT_EQ(LineStarting(text, "gta.dat: "), "gta.dat: " + plan["gta_dat_lines"].Items().at(0).Str() + " would be taken out");
  EXPECT_EQ(plan["removed_files"].Items().at(0).Str(), game.Target());
  EXPECT_EQ(LineStarting(text, "would remove "), "would remove " + plan["removed_files"].Items().at(0).Str());

  // The real merge comes after both dry runs, because it removes the archive they describe.
  const std::vector<std::string> runs = JsonOf(dir, {"merge", game.Path, "--json"});
  CheckAgainstDocs("merge", runs);
  const TJsonValue result = TJsonReader::Parse(runs[0]);
  EXPECT_EQ(result["entries_moved"].Int(), plan["entries"].Int());
  EXPECT_EQ(result["gta_dat_lines_removed"].Int(), 1);
  EXPECT_EQ(result["leftovers"].Items().at(0)["path"].Str(), stale);
  EXPECT_EQ(result["source"]["bytes"].Int(), static_cast<std::int64_t>(std::filesystem::file_size(game.Source())));
  EXPECT_FALSE(Exists(game.Target()));
}

// The reader the tests check with refuses what is not JSON.
TEST(CliJson, TheTestsReaderIsStrict) {
  for (const std::string bad : {"", "{", "{\"a\":1,}", "{\"a\":1,\"a\":2}", "[1 2]", "01", "\"a\nb\"", "{} x",
                                "\"\\ud800\"", "tru", "{'a':1}"}) {
    EXPECT_THROW(TJsonReader::Parse(bad), std::runtime_error) << bad;
  }
  const TJsonValue value = TJsonReader::Parse(" {\"a\": [1, -2, true, null, \"\\u00e9\\ud83d\\ude00\"], \"b\": {}} ");
  EXPECT_EQ(value["a"].Items().at(1).Int(), -2);
  EXPECT_EQ(value["a"].Items().at(4).Str(), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_TRUE(value["b"].IsObject());
}

TEST(CliJson, TidyPlanAndRunAsDocumentedAndAsTheTextSaysThem) {
  TTempDir dir;
  const TGame game = RichGame(dir);
  // The stopped merge's record and split's journal aside: a tidy waits for them.
  std::filesystem::remove(game.Models() + "/old.img.brisvane-merge");
  std::filesystem::remove(game.Models() + "/new.img" + SplitJournalSuffix);
  const std::string text = Cli({"tidy", game.Path, "--dry-run"}, dir).Out;
  const std::vector<std::string> plans = JsonOf(dir, {"tidy", game.Path, "--dry-run", "--json"});
  CheckAgainstDocs("tidy --dry-run", plans);
  const TJsonValue plan = TJsonReader::Parse(plans[0]);
  EXPECT_EQ(plan["game_folder"].Str(), game.Path);
  // Added up from the archives' own rows, to be compared with the totals the plan gives.
  std::int64_t written = 0, rewritten = 0;
  for (const TJsonValue& a : plan["archives"].Items()) {
    const std::string row = LineStarting(text, "  " + std::to_string(a["slot"].Int()) + "  " + a["name"].Str() + ": ");
    if (a["rewritten"].Bool()) {
      ++rewritten;
      written += a["bytes_after"].Int();
      EXPECT_NE(row.find(": would lay out afresh ("), std::string::npos) << row;
      // The text gives a reason only where its count is above 0, so a zero has nothing to look
      // for.
      if (a["broken_links"].Int() > 0) {
        EXPECT_NE(row.find(std::to_string(a["broken_links"].Int()) + " broken link"), std::string::npos) << row;
      }
      if (a["removed_slots"].Int() > 0) {
        EXPECT_NE(row.find(std::to_string(a["removed_slots"].Int()) + " removed slot"), std::string::npos) << row;
      }
    } else if (a["state"].Str() != "ok") {
      EXPECT_NE(row.find("left as it is: " + a["state_text"].Str()), std::string::npos) << row;
      // An archive that could not be read has no size to give, so the key is null and not 0.
      EXPECT_TRUE(a["bytes_before"].IsNull());
    }
  }
  // Without a rewritten archive the two totals below would only compare zeros.
  EXPECT_GT(rewritten, 0);
  EXPECT_EQ(plan["rewritten"].Int(), rewritten);
  EXPECT_EQ(plan["bytes_written"].Int(), written);
  EXPECT_EQ(plan["leftovers"].Items().at(0)["path"].Str(), game.Models() + "/IMGRebuild-00000000000000aa.tmp");

  // Only now is the folder changed; the plan's numbers are kept to hold the run against.
  const std::vector<std::string> runs = JsonOf(dir, {"tidy", game.Path, "--json"});
  CheckAgainstDocs("tidy", runs);
  const TJsonValue result = TJsonReader::Parse(runs[0]);
  EXPECT_EQ(result["rewritten"].Int(), rewritten);
  EXPECT_EQ(result["bytes_given_back"].Int(), plan["bytes_given_back"].Int());
  for (const TJsonValue& a : result["archives"].Items()) {
    if (a["rewritten"].Bool()) {
      // The size is measured on disk, so the reported number has to be that of the file now in
      // place.
      EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size(a["path"].Str())), a["bytes_after"].Int());
    }
  }
  EXPECT_FALSE(result["stop_came_too_late"].Bool());
}

}  // namespace
}  // namespace brisvane::test
