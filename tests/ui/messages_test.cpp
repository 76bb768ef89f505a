// The windows' texts in both languages: the catalogues hold the same keys,
// every message reads as the windows show it (the Russian ones exactly as
// before), and errors, sizes and the final messages are worded from them.

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <stdexcept>
#include <string>

#include "archive/imgerror.h"
#include "game/gamebuild.h"
#include "game/limitadjuster.h"
#include "game/gamecheck.h"
#include "game/registration.h"
#include "game/streamfaults.h"
#include "split/merge.h"
#include "split/runerror.h"
#include "split/split.h"
#include "split/tidy.h"
#include "split/split_testutil.h"
#include "ui/messages.h"

namespace brisvane::test {
namespace {

// Both shorthands hand back a reference, and tests below take its address (&Ru()), so what
// TMessages::Of returns has to outlive the call. Returning a temporary there would leave those
// pointers dangling.
const TMessages& Ru() { return TMessages::Of(TLanguage::Russian); }
// The English counterpart. Tests that loop over {&Ru(), &En()} run the same checks on each
// catalogue, with the messages object as the only difference between the two passes.
const TMessages& En() { return TMessages::Of(TLanguage::English); }

// A plain substring search, byte by byte and case-sensitive. An empty part counts as found, since
// find returns 0 for it, so callers pass a part that has characters in it.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The placeholders of a text: "{1}", "{2}" ... in any order.
std::multiset<std::string> Placeholders(const std::string& text) {
  // A multiset, not a set, so that repeats count: a text that uses "{1}" twice does not match one
  // that uses it once. The order in the text is lost on purpose, since a translation may need
  // another word order.
  std::multiset<std::string> found;
  // Written as i + 2 < size() because size() is unsigned: size() - 2 would wrap to a huge number
  // for a text of one character or none. A text shorter than three characters gives no pass at
  // all, and the last pass looks at the final three characters.
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    // A placeholder is a brace, one digit and a brace, so "{x}" and "{10}" are passed over. The
    // cast to unsigned char is needed because the Russian texts hold UTF-8 bytes from 0x80 up,
    // which are negative where char is signed, and std::isdigit is undefined for negative values
    // other than EOF.
    if (text[i] == '{' && std::isdigit(static_cast<unsigned char>(text[i + 1])) && text[i + 2] == '}')
      found.insert(text.substr(i, 3));
  }
  // For "{2} {1} {1} {3} {x} {" this is {"{1}", "{1}", "{2}", "{3}"}: sorted, with the repeat
  // kept.
  return found;
}

// ---------------------------------------------------------------- the catalogues

TEST(Catalogues, BothHoldEveryKeyOnceWithTheSamePlaceholders) {
  // Filled in the first loop and compared in the second. The texts are copied into std::string, so
  // the second loop does not depend on the catalogues still being alive.
  std::map<std::string, std::map<TMsg, std::string>> byLanguage;
  // Both pairs must have the same type, or the braced list could not be looped over; the two
  // catalogue functions therefore have to return the same type. The name doubles as the map's key
  // and as the prefix of each failure message.
  for (const auto& [name, catalogue] : {std::pair{"ru", RussianCatalogue()}, std::pair{"en", EnglishCatalogue()}}) {
    // operator[] creates the language's empty map on the first use, so even a catalogue without a
    // single entry leaves a map behind for the comparison further down.
    std::map<TMsg, std::string>& texts = byLanguage[name];
    // Walks the raw entries, not a TMessages object, because a lookup by key would show one text
    // for a key and hide that the catalogue lists it twice.
    for (const TMessageText& entry : catalogue) {
      // emplace leaves an existing key alone and returns false as second, which is how a key
      // listed twice is caught. The first text stays in the map and is the one compared later.
      EXPECT_TRUE(texts.emplace(entry.Key, entry.Text).second) << name << ": " << MessageKeyName(entry.Key) << " twice";
      // The conversion to std::string makes this a comparison of characters. Comparing bare
      // character pointers would compare addresses, and two empty texts could then pass as
      // different.
      EXPECT_NE(std::string(entry.Text), "") << name << ": " << MessageKeyName(entry.Key);
    }
    // Takes the values of TMsg as running from 0 to MessageCount - 1 without a gap, so the cast
    // visits each key once. An enumerator given an explicit value of its own would break this loop
    // and the similar ones below.
    for (std::size_t k = 0; k < MessageCount; ++k) {
      // This is the check that makes a new key fail until both catalogues have a text for it. The
      // message names the language and the key, so the entry to write is plain from the test's
      // output.
      EXPECT_TRUE(texts.count(static_cast<TMsg>(k))) << name << " lacks " << MessageKeyName(static_cast<TMsg>(k));
    }
  }
  // Walking the Russian keys is enough to cover both sides: a key that Russian lacks was already
  // reported by the loop above, and so was one that English lacks.
  for (const auto& [key, russian] : byLanguage["ru"]) {
    // Looked up with find, not operator[], which would insert an empty text for a missing key and
    // then report a second, misleading failure about its placeholders.
    const auto english = byLanguage["en"].find(key);
    if (english == byLanguage["en"].end()) continue;  // reported above
    // Order may differ, but the counts may not. "{1} {2}" matches "{2} {1}", while a translation
    // that drops {2} or repeats {1} fails: a value would go unshown or be shown twice.
    EXPECT_EQ(Placeholders(russian), Placeholders(english->second)) << MessageKeyName(key);
  }
}

// Gathers every key whose text is the same in both languages and compares the whole set. That
// works both ways: an untranslated text copied from one catalogue to the other adds a key, and a
// change to one side of a neutral text removes one.
TEST(Catalogues, TheLanguagesDiffer) {
  std::set<TMsg> same;
  // The loop covers the whole enum, not a catalogue's entries, so it needs the keys to be complete
  // in both. A key lacking in both would read as its own name twice and turn up in the set as
  // alike.
  for (std::size_t k = 0; k < MessageCount; ++k) {
    const auto key = static_cast<TMsg>(k);
    // Compares the raw texts with their placeholders still in them, so no argument values can make
    // two different texts look the same or the reverse. There are eight keys for seven patterns in
    // the list below, because FileError and CheckItem both read "{1}: {2}".
    if (Ru().Text(key) == En().Text(key)) same.insert(key);
  }
  // Only the language-neutral ones read alike: "{1}: {2}", "; ", "{1}: {2} ({3})", "{1}. {2}: {3}",
  // "{1}: {2}, {3}, {4}", "{1}, {2}: {3}" and "{1} → {2}".
  EXPECT_EQ(same, (std::set<TMsg>{TMsg::FileError, TMsg::ListSeparator, TMsg::PreviewKind, TMsg::CheckArchive,
                                  TMsg::CheckPool, TMsg::CheckItem, TMsg::CheckNameRead, TMsg::TidyAskSizes}));
}

// Pins down how Format reads a template, on a catalogue made for the purpose, so that a rewording
// of the real messages cannot disturb the test.
TEST(Catalogues, FormatFillsPlaceholdersInTurnAndKeepsOtherBraces) {
  // A TMessages can be built straight from a list of entries. This one holds a single key, which
  // also gives the second expectation below a key that is missing.
  const TMessages messages(std::vector<TMessageText>{{TMsg::FileError, "{2} {1} {1} {3} {x} {"}});
  // Traced through: {2} becomes b, both {1} become a, {3} stays because only two values are given,
  // and "{x}" and the lone "{" stay because they are no placeholders. The table below relies on
  // the third rule: rows filled with two values expect a literal {3}.
  EXPECT_EQ(messages.Format(TMsg::FileError, {"a", "b"}), "b a a {3} {x} {");
  EXPECT_EQ(messages.Text(TMsg::StatusDone), "StatusDone");  // a key the catalogue lacks reads as its name
}

// ---------------------------------------------------------------- every message in both languages

struct TMessageCase {
  // Tells rows apart where the key cannot. StatusFoundBuild, for one, is read by the row of that
  // name and again by ShortBuildName. GoogleTest needs names of parameterized tests to be unique
  // and made of letters, digits and underscores, so keep to that here.
  const char* Label;
  // Set by hand next to Make. TheTableReadsEveryKey collects this field alone to decide which
  // messages are covered, so it has to name a message that Make really words.
  TMsg Key;  // the key this row reads
  // Takes the messages object as a parameter so that one row serves both languages: the test calls
  // it once with the Russian texts and once with the English ones. It must therefore give the same
  // facts each time and keep no state between the calls.
  std::function<std::string(const TMessages&)> Make;
  const char* Russian;  // as the windows show it
  // Kept beside the Russian text so that a change of meaning in one is seen next to the other. In
  // both, line breaks are "\r", as the messages themselves use.
  const char* English;
};

// Reads a message's bare template with the visible marks <1> and <2> put in for its values. The
// marks differ from the placeholders, so the expected text shows that the filling took place and
// where each value lands. A template with a third placeholder keeps it: PreviewMoved expects "<1>:
// <2> ({3})".
std::function<std::string(const TMessages&)> Plain(TMsg key) {
  // The key is captured by value because the returned function outlives this call: it is stored in
  // the table and run much later. Values that a template has no place for are ignored, so texts
  // without placeholders use the same helper.
  return [key](const TMessages& m) { return m.Format(key, {"<1>", "<2>"}); };
}
// The same with four placeholders filled.
std::function<std::string(const TMessages&)> Filled(TMsg key) {
  // Used for the messages about the game's check, some of which take up to four values:
  // CheckIdeUnreadable reads "<1> (<2>, line <3>): could not be read: <4>". With Plain its {3} and
  // {4} would stay as they are.
  return [key](const TMessages& m) { return m.Format(key, {"<1>", "<2>", "<3>", "<4>"}); };
}
// Turns a factory of exceptions into a row's Make function. The error travels as an exception_ptr
// and is thrown again, so DescribeError receives the object with its full dynamic type and with a
// nested cause where there is one, just as a real catch block would. The error must derive from
// std::exception, or it would escape the catch here.
std::function<std::string(const TMessages&)> Describe(std::function<std::exception_ptr()> error,
                                                      TFrontEnd frontEnd = TFrontEnd::Window) {
  // Both captures are copies, since the lambda is stored in the table long after Describe has
  // returned. A reference to either parameter would dangle by the time the test runs.
  return [error, frontEnd](const TMessages& m) {
    try {
      // The factory is called anew on each run, so the Russian and the English pass each get an
      // exception of their own and neither can see what the other did to it.
      std::rethrow_exception(error());
    } catch (const std::exception& e) {
      // The text is built while the exception is still being handled, so everything the error
      // refers to is alive, and a std::string is returned that needs none of it afterwards.
      return m.DescribeError(e, frontEnd);
    }
  };
}
// Words an error of the archive library on a fixed path with backslashes. The whole path is
// expected in the message, in the quotes of the language: Open with InUse reads "Could not open
// “C:\g\models\gta3.img”: another program has it open, or it is in use already".
std::function<std::string(const TMessages&)> ImgError(TIMGErrorKind kind, TIMGOperation operation) {
  // make_exception_ptr copies an object of exactly this type and attaches no cause. That suits
  // errors that stand alone; for one with a cause, see Unfinished.
  return Describe([=] { return std::make_exception_ptr(TIMGError(kind, operation, "C:\\g\\models\\gta3.img")); });
}
// The same kinds as SplitError, but with the merge as the action, which is what picks the other
// wording: NameBlank reads "The new archive's name cannot be blanks only" there and "The name of
// the archive to move back cannot be blanks only" here.
std::function<std::string(const TMessages&)> MergeError(TRunErrorKind kind, const std::string& subject = "x.img") {
  // The capture by value copies the string itself even though subject is a reference. That matters
  // for the default "x.img", a temporary that is gone once MergeError returns.
  return Describe([=] { return std::make_exception_ptr(TRunError(kind, subject, TRunAction::Merge)); });
}
// A run left unfinished by a full disk.
std::function<std::string(const TMessages&)> Unfinished(TRunErrorKind kind, TRunAction action,
                                                        TFrontEnd frontEnd = TFrontEnd::Window) {
  // Builds the error in the way a run would: a cause is thrown first, then wrapped in the run's
  // own error. DescribeError is then expected to give both parts, the run's text followed by
  // "Reason:" and the cause's text.
  return Describe([=] {
    // Two levels of try are needed. The inner one turns the cause into the wrapped error, and the
    // outer one catches that wrapped error so that it can be handed over as a pointer and not
    // escape the factory.
    try {
      try {
        // The cause: writing "gta.dat" failed with the platform's code for a full disk. It
        // accounts for the ending the rows expect, "Could not write to “gta.dat”: not enough space
        // on the disk".
        throw TIMGError(TIMGErrorKind::System, TIMGOperation::Write, "gta.dat", DiskFullCode);
      } catch (...) {
        // throw_with_nested stores the exception being handled as the cause, so it must be called
        // inside this catch block. Elsewhere there would be no current exception and the cause
        // would be empty.
        std::throw_with_nested(TRunError(kind, "x.img", action));
      }
    } catch (...) {
      // current_exception keeps the object that was really thrown, a type derived from both
      // TRunError and std::nested_exception. Copying it through a TRunError reference with
      // make_exception_ptr would cut off the nested cause.
      return std::current_exception();
    }
  }, frontEnd);
}
// For errors whose text needs a second value besides the subject. What the detail means depends on
// the kind: the code page "1251", the limit "120", the bytes needed "8388608", or the two files
// "a.col, b.col". It is passed as text and appears in the message unchanged.
std::function<std::string(const TMessages&)> DetailedError(TRunErrorKind kind, TRunAction action,
                                                           const std::string& subject, const std::string& detail) {
  // The factory's arguments follow the order of TRunError's constructor, kind, subject, action,
  // detail, which differs from the order of this helper's own parameters. With two strings in
  // play, swapping them would still compile.
  return Describe([=] { return std::make_exception_ptr(TRunError(kind, subject, action, detail)); });
}
// A merge of gta3_2.img that moved 12 entries back into a gta3.img of 60 MiB.
TMergeResult MergeOf12(bool stopCameTooLate = false) {
  // Fields not set here keep their defaults, and the expected text depends on that: no stopped
  // split, no resumed merge and no Mod Loader files, so no extra paragraph surrounds the plain
  // result.
  TMergeResult result;
  result.ArchiveName = "gta3_2.img";
  result.SourcePath = "/g/models/gta3.img";
  // Sizes of archives are counted in sectors of 2 KiB, 512 to the mebibyte, so 30720 / 512 = 60
  // and the message shows "60 MB" without a decimal.
  result.SourceSectors = 30720;
  result.Moved = 12;
  // With this set, MergeDone puts a paragraph in front of the usual text saying that the stop came
  // too late, and leaves the rest as it is.
  result.StopCameTooLate = stopCameTooLate;
  return result;
}

// Passes no action to TRunError, and the rows show that this gives the wording of a split, such as
// "so the split was not started". The subject is fixed as "x.img", so the rows show at a glance
// where a message quotes it.
std::function<std::string(const TMessages&)> SplitError(TRunErrorKind kind) {
  return Describe([=] { return std::make_exception_ptr(TRunError(kind, "x.img")); });
}

// Builds a finished split from the values that change between rows; the sizes are in sectors, not
// bytes. No build or limit is set, which is why the messages made from it end in "Game: no game
// executable found".
TSplitResult Split(std::int32_t sourceSectors, std::int32_t targetSectors, std::int32_t moved, bool lineAdded,
                   std::vector<TStayedEntry> stayed = {}) {
  TSplitResult result;
  result.Outcome = TSplitOutcome::Done;
  // The message names the line IMG MODELS\GTA3_2.IMG although no text of a line is set here, so
  // SplitDone has to work it out from the names in the result. Changing these names changes that
  // line as well as the paths.
  result.ArchiveName = "gta3_2.img";
  result.SourcePath = "C:\\Games\\GTA\\models\\gta3.img";
  result.TargetPath = "C:\\Games\\GTA\\models\\gta3_2.img";
  // With the row's 1587 and 1023 sectors, the two sizes come to 1587 / 512 = 3.0996 and 1023 / 512
  // = 1.998, shown as 3.1 MB and 2.0 MB.
  result.SourceSectors = sourceSectors;
  result.TargetSectors = targetSectors;
  result.Moved = moved;
  // Chooses between the two sentences about gta.dat: true says that the line was added at its top,
  // false that the file was not changed because the game loads this archive already.
  result.LineAdded = lineAdded;
  // The list may mix entries that stay for a reason with removed slots. SplitDone counts them on
  // separate lines, and leaves out either line when its count is zero, as with the default empty
  // list.
  result.Stayed = std::move(stayed);
  return result;
}

// A plan of 5 entries into a new archive: 3 txd of 1.5 MiB, 2 dff of 2 KiB;
// one entry stays for its name, one removed slot stays behind.
TSplitPlan PlanOfANewArchive() {
  // The flags left alone matter as much as those set: since TargetExists is not set, the preview
  // calls the target "a new archive" and gives one size for it, not a size now and a size after.
  TSplitPlan plan;
  plan.Outcome = TSplitOutcome::Done;
  plan.ArchiveName = "gta3_2.img";
  plan.SourcePath = "C:\\Games\\GTA\\models\\gta3.img";
  plan.TargetPath = "C:\\Games\\GTA\\models\\gta3_2.img";
  // Each element is a count and a number of bytes, and the index picks the kind: the preview shows
  // element 0 as *.TXD. Here 1572864 / 1048576 = 1.5, hence "*.TXD: 3 (1.5 MB)".
  plan.Kinds[0] = {3, 1572864};
  // Element 1 is shown as *.DFF. 4096 bytes are under 0.004 MiB, so the row also shows that a tiny
  // size reads "0.0 MB" and is not left out. Kinds with a count of zero get no line.
  plan.Kinds[1] = {2, 4096};
  // Has to equal the sum of the counts above, 3 + 2, as the preview prints both the total and the
  // kinds. Nothing here works it out from them.
  plan.Moved = 5;
  // The two reasons end up under different headings: the shadowed name under "To stay in gta3.img:
  // 1", along with the archive that has the name already, and the removed slot under the directory
  // slots that will be dropped. Each heading counts its own.
  plan.Stayed = {{"a.txd", TStayReason::Shadowed, "MODELS\\GTA_INT.IMG"}, {"c.txd", TStayReason::RemovedSlot, ""}};
  // Sizes in a plan are bytes, unlike the sectors in a result. 11534336 is exactly 11 MiB, shown
  // as "11 MB", without a decimal because it is 10 or more.
  plan.SourceBytesBefore = 11534336;
  // Exactly 5 MiB, shown as "5.0 MB": below 10 the decimal is kept even when it is zero.
  plan.SourceBytesAfter = 5242880;
  // The entries above take 1572864 + 4096 = 1576960 bytes, and this is one sector of 2048 more.
  // The preview rounds it to 1.5 MB.
  plan.TargetBytesAfter = 1579008;
  // Printed as it stands in the preview, but only because LineAdded is true. The plan of an
  // archive that is loaded already carries a line too, and there it is not shown.
  plan.Line = "IMG MODELS\\GTA3_2.IMG";
  plan.LineAdded = true;
  // The limit keeps its default, which the expected text shows to be 8: "5 of 8 slots used, 3
  // free".
  plan.SlotsUsed = 5;
  return plan;
}

// fastman92's limit adjuster in /g, its limit 12 where it counts, on Build.
TSlotLimit AdjusterLimit(TLimitSource source, TGameBuild build) {
  // One helper for all the reasons a limit can have. The paths of the plugin and its ini are set
  // for each source, even for the game's own limit, and LimitReason decides which of them a
  // sentence needs. For TLimitSource::Game it gives an empty text in spite of them.
  TSlotLimit limit;
  limit.Source = source;
  // Only a plugin that counts raises the limit, here to 12. For the other sources the adjuster is
  // there but without effect, and the sentences quote the game's own 8.
  limit.Slots = source == TLimitSource::Plugin ? 12 : 8;
  limit.Build = build;
  // Without a build there is no executable in the list. An unknown build still has one, and that
  // is the difference between "no game executable found" and "gta_sa.exe, of a build Brisvane does
  // not know".
  if (build != TGameBuild::None) limit.Executables = {{"/g/gta_sa.exe", 14383616, build}};
  // LimitReason shows the plugin and the ini with their folders, as given here, whereas plugins of
  // other makers are named without theirs.
  limit.Plugin = "/g/$fastman92limitAdjuster.asi";
  limit.Ini = "/g/fastman92limitAdjuster_GTASA.ini";
  return limit;
}

// The vanilla limit on 1.0 US, with Mod Loader adding a mod's gta.dat line and a readme's.
TSlotLimit ModLoaderLimit() {
  // The source is the game's own limit, which needs no sentence. Whatever follows the refusal in
  // the row that uses this can therefore come only from the mods' lines.
  TSlotLimit limit = AdjusterLimit(TLimitSource::Game, TGameBuild::Us10Hoodlum);
  TImgLine line;
  // The same line serves both files, as the message names the files that hold the lines and not
  // the archives in them.
  line.Path = "MODELS\\CARS.IMG";
  limit.ModLoaderLines.Files = {{"cars/data/gta.dat", TModDatKind::GtaDat, {line}},
                                {"maps/readme.txt", TModDatKind::Readme, {line}}};
  return limit;
}

// One col entry into an archive the game loads already, with all slots used.
TSplitPlan PlanOfAnArchiveLoadedAlready() {
  // The counterpart of the plan above: the target exists, its line is in gta.dat already, and no
  // slot is free. The split is still allowed, because an archive that has a slot needs no second
  // one.
  TSplitPlan plan;
  plan.Outcome = TSplitOutcome::Done;
  // Differs on purpose from the file's name in TargetPath by its letter case. The preview uses
  // this name for what is moved, "into my.img", and the name from the path for the archive's size
  // and its line, "My.img".
  plan.ArchiveName = "my.img";
  plan.SourcePath = "/g/models/gta3.img";
  plan.TargetPath = "/g/models/My.img";
  // Makes the preview show the target's size now and after the split. Without it the text would be
  // "a new archive" with the size after the split alone.
  plan.TargetExists = true;
  // Element 4 is shown as *.COL. It is the only kind with a count, so the preview has a single
  // line of kinds.
  plan.Kinds[4] = {1, 2048};
  plan.Moved = 1;
  // 2 MiB before and one sector of 2048 bytes less after. Both round to 2.0 MB, as 2095104 /
  // 1048576 is 1.998.
  plan.SourceBytesBefore = 2097152;
  plan.SourceBytesAfter = 2095104;
  // 100 MiB, and the same sector more afterwards. What leaves one archive arrives in the other, so
  // the two pairs of sizes agree with the one entry moved, though neither difference is large
  // enough to show.
  plan.TargetBytesBefore = 104857600;
  plan.TargetBytesAfter = 104859648;
  // Set although nothing is added: LineAdded stays at its default, and the preview says that the
  // game loads the archive already.
  plan.Line = "IMG MODELS\\MY.IMG";
  plan.SlotsUsed = 12;
  // The number the preview prints, 12 of 12 with 0 free. The limit object below carries a 12 of
  // its own for the sentence about its source, and the two have to agree.
  plan.SlotLimit = 12;
  // Adds the last line of the preview, the one that tells where a limit other than the game's own
  // comes from. The game's build is named on the line before it.
  plan.Limit = AdjusterLimit(TLimitSource::Plugin, TGameBuild::Us10Hoodlum);
  return plan;
}

// Covers both questions a merge can ask. An ordinary one moves entries and takes lines out of
// gta.dat; one that was stopped earlier finds the entries back already and may have no line left
// to remove.
TMergePlan MergePlan(bool alreadyBack, std::vector<std::string> lines) {
  TMergePlan plan;
  plan.Outcome = TMergeOutcome::Done;
  plan.ArchiveName = "gta3_2.img";
  plan.SourcePath = "/g/models/gta3.img";
  plan.ArchivePath = "/g/models/gta3_2.img";
  // With alreadyBack there is nothing left to move, so the count is 0. The question then drops the
  // line with the count and says instead that gta3.img holds the entries already.
  plan.Entries = alreadyBack ? 0 : 12;
  plan.AlreadyBack = alreadyBack;
  // Shown one to a line, spelled exactly as given. An empty list turns the heading and its lines
  // into the one sentence "gta.dat stays as it is".
  plan.Lines = std::move(lines);
  // A list, because a merge may have more than one file to remove. The question gives each path a
  // line of its own, in the quotes of the language.
  plan.Removed = {"/g/models/gta3_2.img"};
  return plan;
}

// A tidy of gta3.img (10 MiB, 8 MiB laid out afresh) in a game whose
// gta_int.img is streamed as it looks, whose old.img is of version 1 and
// whose gone.img is missing; a temporary file of 3 MiB removed first.
std::vector<TTidyArchive> TidyArchivesOf2() {
  // Values are given by position. The four counts 3, 1, 2 and 4096 are shown as broken links,
  // files held twice, removed slots and gaps of 4 KB; the last two numbers are the sizes before
  // and after, 10 MiB and 8 MiB. The question numbers the archive one past its index, so 0 becomes
  // "1.".
  TTidyArchive gta3{0, "MODELS\\GTA3.IMG", "/g/models/gta3.img", TArchiveState::Ok, "", true, 3, 1, 2, 4096,
                    10485760, 8388608};
  // Nothing is wrong with it and its size stays the same, so neither the list of archives to be
  // laid out nor "Left as they are" names it. It is here to show that such an archive is passed
  // over without a word.
  TTidyArchive clean{1, "MODELS\\GTA_INT.IMG", "/g/models/gta_int.img", TArchiveState::Ok, "", false, 0, 0, 0, 0,
                     2048, 2048};
  // Passed over as well: there is no file, so there is nothing to tidy and nothing to leave. Its
  // index is still used up, which shows in the number of the archive after it.
  TTidyArchive missing{2, "MODELS\\GONE.IMG", "", TArchiveState::Missing, "", false, 0, 0, 0, 0, 0, 0};
  // Named under "Left as they are" with the reason. Its index 3 makes it "4." in the question: the
  // numbers are the archives' places among those the game loads, not a fresh count of the lines
  // shown.
  TTidyArchive old{3, "MODELS\\OLD.IMG", "/g/models/old.img", TArchiveState::Version1, "", false, 0, 0, 0, 0, 0, 0};
  // In the order of the indexes, the order in which the game loads them. The question keeps that
  // order within each of its two lists.
  return {gta3, clean, missing, old};
}
// The plan as the question shows it, before anything is written. The 2.0 MB to be given back are
// not stored but follow from the archives' sizes, 10 - 8 MiB for the one laid out afresh and 0 for
// the others.
TTidyPlan TidyPlanOf2() {
  TTidyPlan plan;
  plan.Outcome = TTidyOutcome::Done;
  plan.Archives = TidyArchivesOf2();
  // The question does not mention these files; they are reported after the run, from the result.
  // 3145728 bytes are 3 MiB, shown there as "1 (3.0 MB)".
  plan.Leftovers = {{"/g/models/IMGRebuild-00000000000000aa.tmp", 3145728, false}};
  // 8 MiB, the room that the new copies take while the old archives are still there. It equals the
  // new size of the one archive to be written, so the two have to change together.
  plan.BytesWritten = 8388608;
  return plan;
}
// The same archives as in the plan, so the final message can be checked against the question: one
// archive written and 2.0 MB given back. With stopCameTooLate a paragraph goes in front, and the
// rest of the text stays the same.
TTidyResult TidyResultOf2(bool stopCameTooLate) {
  TTidyResult result;
  result.Outcome = TTidyOutcome::Done;
  result.Archives = TidyArchivesOf2();
  result.Leftovers = {{"/g/models/IMGRebuild-00000000000000aa.tmp", 3145728, false}};
  result.StopCameTooLate = stopCameTooLate;
  return result;
}

// A name the game finds in an archive that it loads before the new one. The archive is needed by
// the preview, which names it; the final message counts such entries without saying where their
// names are.
const TStayedEntry Shadowed{"a.txd", TStayReason::Shadowed, "MODELS\\GTA_INT.IMG"};
// A removed slot holds no file. StayedLine leaves it out of its count, and DroppedLine counts it.
// The archive's name is empty because no other archive plays a part.
const TStayedEntry Removed{"c.txd", TStayReason::RemovedSlot, ""};
// The first dot is followed by "b.t" and not by a kind, so the game skips the entry although the
// name ends in .txd. It counts as staying, with a reason of its own.
const TStayedEntry Skipped{"d.b.txd", TStayReason::Skipped, ""};

using K = TRunErrorKind;
using O = TIMGOperation;
using R = TIMGErrorKind;
using enum TMsg;

// One row is one test that checks both languages. Messages with values of their own are read
// through the method that words them, such as SplitDone or DescribeError; the others are read as
// bare templates through Plain or Filled. A new key needs a row here, or TheTableReadsEveryKey
// fails.
const TMessageCase MessageCases[] = {
    // The status line, the prompt and the window's own boxes.
    {"StatusFound", StatusFound, Plain(StatusFound), "Файлы игры найдены...", "Game files found..."},
    {"StatusNotFound", StatusNotFound, Plain(StatusNotFound), "Файлы игры не найдены...", "Game files not found..."},
    {"StatusSourceEmpty", StatusSourceEmpty, Plain(StatusSourceEmpty), "В архиве gta3.img нет ни одного файла...",
     "gta3.img holds no files..."},
    {"StatusCreating", StatusCreating, Plain(StatusCreating), "Создание архива... <1>", "Creating archive... <1>"},
    {"StatusRebuilding", StatusRebuilding, Plain(StatusRebuilding), "Ребилд архива... <1>",
     "Rebuilding archive... <1>"},
    {"StatusMerging", StatusMerging, Plain(StatusMerging), "Возврат архива... <1>", "Merging archive... <1>"},
    {"StatusTidying", StatusTidying, Plain(StatusTidying), "Порядок в архиве... <1>", "Tidying archive... <1>"},
    {"StatusDone", StatusDone, Plain(StatusDone), "Завершено...", "Done..."},
    {"BrowsePrompt", BrowsePrompt, Plain(BrowsePrompt), "Укажите директорию расположения игры GTA SA",
     "Choose the folder where GTA San Andreas is installed"},
    {"SourceMissing", SourceMissing, Plain(SourceMissing), "Не найден GTA3.IMG файл", "GTA3.IMG file not found"},
    // Short enough for status panel 0 (the window tests measure them); the
    // whole reason is the panel's tooltip.
    {"StatusDefinitiveEdition", StatusDefinitiveEdition, Plain(StatusDefinitiveEdition),
     "Definitive Edition не подходит...", "Definitive Edition: not supported..."},
    {"StatusViceCity", StatusViceCity, Plain(StatusViceCity), "Это папка GTA Vice City...",
     "GTA Vice City: not supported..."},
    {"StatusGta3", StatusGta3, Plain(StatusGta3), "Это папка GTA III...", "GTA III: not supported..."},
    {"StatusFoundAbove", StatusFoundAbove, Plain(StatusFoundAbove), "Файлы игры найдены выше...",
     "Game files found a folder up..."},
    {"TipDefinitiveEdition", TipDefinitiveEdition, Plain(TipDefinitiveEdition),
     "Это GTA San Andreas Definitive Edition: в этом издании нет gta3.img, и Brisvane его не поддерживает",
     "This is GTA San Andreas Definitive Edition: that edition keeps no gta3.img, and Brisvane does not support it"},
    {"TipViceCity", TipViceCity, Plain(TipViceCity),
     "Это папка GTA Vice City: Brisvane работает только с GTA San Andreas",
     "This is a GTA Vice City folder: Brisvane works on GTA San Andreas only"},
    {"TipGta3", TipGta3, Plain(TipGta3), "Это папка GTA III: Brisvane работает только с GTA San Andreas",
     "This is a GTA III folder: Brisvane works on GTA San Andreas only"},
    {"TipFoundAbove", TipFoundAbove, Plain(TipFoundAbove),
     "«<1>» находится внутри папки игры: взята папка игры «<2>»",
     "“<1>” lies inside the game folder: the game folder “<2>” is taken"},
    {"StatusSplitStopped", StatusSplitStopped, Plain(StatusSplitStopped), "Прервано: <1>...",
     "Stopped split: <1>..."},
    {"StatusSplitUntidy", StatusSplitUntidy, Plain(StatusSplitUntidy), "Не завершено: <1>...",
     "Split to finish: <1>..."},
    {"TipSplitStopped", TipSplitStopped, Plain(TipSplitStopped),
     "Разбиение в <1> было прервано до замены gta3.img. «Старт» отменит его и разобьёт архив заново, «Вернуть "
     "файлы в gta3.img» отменит его",
     "A split into <1> was stopped before gta3.img was replaced. Start takes it back and splits anew; “Move files "
     "back into gta3.img” takes it back"},
    {"TipSplitUntidy", TipSplitUntidy, Plain(TipSplitUntidy),
     "Разбиение в <1> уже заменило gta3.img, но было прервано, не прибрав за собой. Следующий «Старт» или «Вернуть "
     "файлы в gta3.img» завершит его",
     "A split into <1> replaced gta3.img, but was stopped before it tidied up. The next Start or “Move files back "
     "into gta3.img” finishes it"},
    {"SourceEmpty", SourceEmpty, Plain(SourceEmpty),
     "Разбиение архива gta3.img невозможно, т.к.\r архиве gta3.img нет ни одного файла...",
     "gta3.img cannot be split because\rthe gta3.img archive holds no files..."},
    {"UnknownError", UnknownError, Plain(UnknownError), "Непредвиденная ошибка", "Unexpected error"},

    // The game's build and where its archive limit comes from.
    {"StatusFoundBuild", StatusFoundBuild, Plain(StatusFoundBuild), "Игра: <1>...", "Game: <1>..."},
    {"GameLine", GameLine, [](const TMessages& m) { return m.GameLines(AdjusterLimit(TLimitSource::Game, TGameBuild::Steam30)); },
     "Игра: Steam 3.0, gta_sa.exe", "Game: Steam 3.0, gta_sa.exe"},
    {"BuildShortUnknown", BuildShortUnknown,
     [](const TMessages& m) { return m.ShortBuildName(AdjusterLimit(TLimitSource::Game, TGameBuild::Encrypted)); },
     "сборка неизвестна", "unknown build"},
    {"ShortBuildName", StatusFoundBuild,
     [](const TMessages& m) {
       // The short name goes into the status line's template, the way the two are joined for the
       // status panel. It is shorter than the name used in sentences: this build reads "Steam r2
       // LV", while a sentence about a related one says "Steam (newsteam r2)".
       return m.Format(StatusFoundBuild, {m.ShortBuildName(AdjusterLimit(TLimitSource::Game, TGameBuild::NewSteamR2Lv))});
     },
     "Игра: Steam r2 LV...", "Game: Steam r2 LV..."},
    {"BuildNone", BuildNone, [](const TMessages& m) { return m.BuildName(TSlotLimit()); },
     "исполняемый файл игры не найден", "no game executable found"},
    {"BuildUnknown", BuildUnknown,
     [](const TMessages& m) { return m.BuildName(AdjusterLimit(TLimitSource::Game, TGameBuild::Unknown)); },
     "gta_sa.exe, сборка, которую Brisvane не знает", "gta_sa.exe, of a build Brisvane does not know"},
    {"BuildMixed", BuildMixed,
     [](const TMessages& m) {
       // The helper puts one executable in the list, gta_sa.exe of an unknown build. With that one
       // alone the text would be the one of the BuildUnknown row above.
       TSlotLimit limit = AdjusterLimit(TLimitSource::Game, TGameBuild::Unknown);
       // A second executable of another build leads to the text about different builds, although
       // the Build field is still Unknown. Both files are named without their folders, in the
       // order of the list.
       limit.Executables.push_back({"/g/gta-sa.exe", 5971456, TGameBuild::NewSteamR1});
       return m.BuildName(limit);
     },
     "исполняемые файлы разных сборок: gta_sa.exe, gta-sa.exe", "executables of different builds: "
     "gta_sa.exe, gta-sa.exe"},
    {"BuildEncrypted", BuildEncrypted,
     [](const TMessages& m) { return m.BuildName(AdjusterLimit(TLimitSource::Game, TGameBuild::Encrypted)); },
     "gta_sa.exe, зашифрованный файл с диска: по нему сборку не узнать",
     "gta_sa.exe, an encrypted retail executable whose build the file does not show"},
    {"LimitByAdjuster", LimitByAdjuster,
     [](const TMessages& m) { return m.LimitReason(AdjusterLimit(TLimitSource::Plugin, TGameBuild::Us10Compact)); },
     "Предел задан fastman92 limit adjuster (/g/$fastman92limitAdjuster.asi) в /g/fastman92limitAdjuster_GTASA.ini",
     "The limit is set by fastman92's limit adjuster (/g/$fastman92limitAdjuster.asi) in "
     "/g/fastman92limitAdjuster_GTASA.ini"},
    {"LimitAdjusterKept", LimitAdjusterKept,
     [](const TMessages& m) { return m.LimitReason(AdjusterLimit(TLimitSource::PluginKept, TGameBuild::Us10Compact)); },
     "fastman92 limit adjuster (/g/$fastman92limitAdjuster.asi) установлен, но его ini не задаёт годного числа "
     "архивов: игра загружает 8",
     "fastman92's limit adjuster (/g/$fastman92limitAdjuster.asi) is installed, but its ini sets no usable number of "
     "archives: the game loads 8"},
    {"LimitIniOnly", LimitIniOnly,
     [](const TMessages& m) { return m.LimitReason(AdjusterLimit(TLimitSource::IniOnly, TGameBuild::Us10Compact)); },
     "/g/fastman92limitAdjuster_GTASA.ini лежит без fastman92 limit adjuster, и его никто не читает: игра загружает 8 "
     "архивов",
     "/g/fastman92limitAdjuster_GTASA.ini is there without fastman92's limit adjuster, so nothing reads it: the game "
     "loads 8 archives"},
    {"LimitNotLoaded", LimitNotLoaded,
     [](const TMessages& m) { return m.LimitReason(AdjusterLimit(TLimitSource::NotLoaded, TGameBuild::Us10Compact)); },
     "fastman92 limit adjuster (/g/$fastman92limitAdjuster.asi) лежит там, откуда загрузчик ASI по своим настройкам "
     "его не загружает: игра загружает 8 архивов",
     "fastman92's limit adjuster (/g/$fastman92limitAdjuster.asi) lies where the ASI loader's settings keep it from "
     "loading: the game loads 8 archives"},
    {"LimitBuildKeeps", LimitBuildKeeps,
     [](const TMessages& m) { return m.LimitReason(AdjusterLimit(TLimitSource::BuildKeeps, TGameBuild::Eu101)); },
     "fastman92 limit adjuster установлен, но в сборке 1.01 EU он предел архивов не поднимает: игра загружает 8 "
     "архивов",
     "fastman92's limit adjuster is installed, but it does not raise the archive limit of the 1.01 EU build: the game "
     "loads 8 archives"},
    {"LimitBuildUnknown", LimitBuildUnknown,
     [](const TMessages& m) { return m.LimitReason(AdjusterLimit(TLimitSource::BuildUnknown, TGameBuild::None)); },
     "fastman92 limit adjuster установлен, но Brisvane не может узнать сборку игры и считает 8 архивов, которые игра "
     "загружает без него",
     "fastman92's limit adjuster is installed, but Brisvane cannot tell which build of the game this is, so it counts "
     "the 8 archives the game loads without it"},
    {"LimitOtherPlugin", LimitOtherPlugin,
     [](const TMessages& m) {
       // Here fastman92's adjuster is not what the text is about, even though the helper fills in
       // its paths: with OtherPlugin as the source the sentence names the other plugin and the
       // game's own 8 archives.
       TSlotLimit limit = AdjusterLimit(TLimitSource::OtherPlugin, TGameBuild::Us10Compact);
       // The plugin lies in a folder below the game's. The message keeps the file's name and drops
       // the folder.
       limit.OtherPlugins = {"/g/scripts/ImgLimitAdjuster.asi"};
       return m.LimitReason(limit);
     },
     "Установлен ImgLimitAdjuster.asi, но его предел Brisvane прочесть не может и считает 8 архивов самой игры",
     "ImgLimitAdjuster.asi is installed, but Brisvane cannot read its limit, so it counts the game's own 8 archives"},
    {"LimitOtherPluginToo", LimitOtherPluginToo,
     [](const TMessages& m) {
       // The other case with a second plugin: fastman92's limit counts and is known, so its
       // sentence stays as it is, and a second one about the other plugin follows.
       TSlotLimit limit = AdjusterLimit(TLimitSource::Plugin, TGameBuild::Us10Compact);
       // One list serves both cases. The source decides whether its plugins are what the text is
       // about or an addition to it.
       limit.OtherPlugins = {"/g/SimpleLimitAdjuster_IMGfiles.asi"};
       return m.LimitReason(limit);
     },
     "Предел задан fastman92 limit adjuster (/g/$fastman92limitAdjuster.asi) в /g/fastman92limitAdjuster_GTASA.ini. "
     "Установлен и SimpleLimitAdjuster_IMGfiles.asi; его предел Brisvane прочесть не может",
     "The limit is set by fastman92's limit adjuster (/g/$fastman92limitAdjuster.asi) in "
     "/g/fastman92limitAdjuster_GTASA.ini. SimpleLimitAdjuster_IMGfiles.asi is installed too; Brisvane cannot read "
     "its limit"},
    // The game's own limit needs no word.
    {"LimitGame", GameLine, [](const TMessages& m) { return m.LimitReason(AdjusterLimit(TLimitSource::Game, TGameBuild::Us10Compact)); },
     "", ""},

    // The final messages, with sizes in mebibytes: 1 sector is 2 KiB.
    {"SplitDone", SplitDone, [](const TMessages& m) { return m.SplitDone(Split(1587, 1023, 12, true)); },
     "Архив gta3.img успешно разбит на 2 части:\r\r"
     "C:\\Games\\GTA\\models\\gta3.img - 3,1 Mb\r"
     "C:\\Games\\GTA\\models\\gta3_2.img - 2,0 Mb\r\r"
     "Перемещено файлов: 12. В начало gta.dat добавлена строка IMG MODELS\\GTA3_2.IMG.\r"
     "Игра: исполняемый файл игры не найден",
     "gta3.img was split into 2 parts:\r\r"
     "C:\\Games\\GTA\\models\\gta3.img - 3.1 MB\r"
     "C:\\Games\\GTA\\models\\gta3_2.img - 2.0 MB\r\r"
     "Entries moved: 12. gta.dat gained the line IMG MODELS\\GTA3_2.IMG at its top.\r"
     "Game: no game executable found"},
    {"SplitMovedLineAdded", SplitMovedLineAdded, Plain(SplitMovedLineAdded),
     "Перемещено файлов: <1>. В начало gta.dat добавлена строка <2>.",
     "Entries moved: <1>. gta.dat gained the line <2> at its top."},
    {"SplitMovedLineKept", SplitMovedLineKept, Plain(SplitMovedLineKept),
     "Перемещено файлов: <1>. gta.dat не изменён: игра уже загружает этот архив.",
     "Entries moved: <1>. gta.dat was not changed: the game loads this archive already."},
    {"SizeMbWhole", SizeMb, [](const TMessages& m) { return m.Size(458752); }, "896 Mb", "896 MB"},
    {"DecimalMark", DecimalMark, [](const TMessages& m) { return m.Size(154); }, "0,3 Mb", "0.3 MB"},
    {"StayedLine", StayedLine,
     [](const TMessages& m) {
       // Two entries that stay, for the same reason, and one removed slot. The two reasons are
       // added up into one "2", the slot gets its own line, and the 5 entries moved are counted
       // apart from both. Sizes of 0 sectors read "0.0 MB".
       return m.SplitDone(Split(0, 0, 5, false, {Shadowed, Shadowed, Removed}));
     },
     "Архив gta3.img успешно разбит на 2 части:\r\r"
     "C:\\Games\\GTA\\models\\gta3.img - 0,0 Mb\r"
     "C:\\Games\\GTA\\models\\gta3_2.img - 0,0 Mb\r\r"
     "Перемещено файлов: 5. gta.dat не изменён: игра уже загружает этот архив.\r"
     "Остались в gta3.img: 2 (их имена есть в архивах, которые игра загружает раньше нового: 2)\r"
     "Удалённые записи каталога, убранные сжатием: 1 (в них нет файлов)\r"
     "Игра: исполняемый файл игры не найден",
     "gta3.img was split into 2 parts:\r\r"
     "C:\\Games\\GTA\\models\\gta3.img - 0.0 MB\r"
     "C:\\Games\\GTA\\models\\gta3_2.img - 0.0 MB\r\r"
     "Entries moved: 5. gta.dat was not changed: the game loads this archive already.\r"
     "Kept in gta3.img: 2 (their names are in archives the game loads before the new one: 2)\r"
     "Removed directory slots the compaction dropped: 1 (they hold no file)\r"
     "Game: no game executable found"},
    {"StayedShadowed", StayedShadowed, [](const TMessages& m) { return m.StayedLine({Shadowed}); },
     "Остались в gta3.img: 1 (их имена есть в архивах, которые игра загружает раньше нового: 1)",
     "Kept in gta3.img: 1 (their names are in archives the game loads before the new one: 1)"},
    // Removed slots hold no entry: they are counted apart, as dropped.
    {"DroppedLine", DroppedLine,
     [](const TMessages& m) {
       // The lines are left out when they have nothing to count: StayedLine gives an empty text
       // for removed slots alone. These checks sit inside Make, so they run once for each
       // language.
       EXPECT_EQ(m.StayedLine({Removed, Removed}), "");
       // The other way round: entries that stay, for whatever reason, do not make a line about
       // dropped slots.
       EXPECT_EQ(m.DroppedLine({Shadowed, Skipped}), "");
       // Two of the three are removed slots, so the expected count is 2. The shadowed entry
       // between them shows that the list need not be sorted by reason.
       return m.DroppedLine({Removed, Shadowed, Removed});
     },
     "Удалённые записи каталога, убранные сжатием: 2 (в них нет файлов)",
     "Removed directory slots the compaction dropped: 2 (they hold no file)"},
    {"StayedSkipped", StayedSkipped, [](const TMessages& m) { return m.StayedLine({Removed, Skipped, Shadowed}); },
     "Остались в gta3.img: 2 (их имена есть в архивах, которые игра загружает раньше нового: 1; записи, которые "
     "игра пропускает из-за их имени: 1)",
     "Kept in gta3.img: 2 (their names are in archives the game loads before the new one: 1; entries the game skips "
     "for their names: 1)"},
    {"ListSeparator", ListSeparator, Plain(ListSeparator), "; ", "; "},
    {"LeftoversLine", LeftoversLine,
     [](const TMessages& m) {
       // 2048 and 1024 sectors are exactly 4 and 2 MiB, which keeps the archives' sizes plainly
       // apart from the 3.1 MB of the leftover files.
       TSplitResult result = Split(2048, 1024, 3, true);
       // The count is the number of files, 2, and the size is that of both together: 3145728 +
       // 104858 + 100 = 3250686 bytes, which is 3.1001 MiB. Temporary files of an archive and of
       // gta.dat are counted alike.
       result.Leftovers = {{"/g/models/IMGRebuild-0000000000000001.tmp", 3 * 1048576 + 104858, false},
                           {"/g/data/gta.dat.brisvane-0000000000000002.tmp", 100, false}};
       return m.SplitDone(result);
     },
     "Архив gta3.img успешно разбит на 2 части:\r\r"
     "C:\\Games\\GTA\\models\\gta3.img - 4,0 Mb\r"
     "C:\\Games\\GTA\\models\\gta3_2.img - 2,0 Mb\r\r"
     "Перемещено файлов: 3. В начало gta.dat добавлена строка IMG MODELS\\GTA3_2.IMG.\r"
     "Удалены временные файлы, оставшиеся от прерванного ранее запуска: 2 (3,1 Mb)\r"
     "Игра: исполняемый файл игры не найден",
     "gta3.img was split into 2 parts:\r\r"
     "C:\\Games\\GTA\\models\\gta3.img - 4.0 MB\r"
     "C:\\Games\\GTA\\models\\gta3_2.img - 2.0 MB\r\r"
     "Entries moved: 3. gta.dat gained the line IMG MODELS\\GTA3_2.IMG at its top.\r"
     "Removed the temporary files an interrupted run left: 2 (3.1 MB)\r"
     "Game: no game executable found"},
    // A split stopped before, settled first; a split complete but unconfirmed on disk.
    {"StoppedSplitTakenBack", StoppedSplitTakenBack,
     [](const TMessages& m) {
       // A finished split with one thing added, so the message holds the usual text as well as the
       // paragraph that this row is about.
       TSplitResult result = Split(2048, 1024, 3, true);
       // A split that had not replaced gta3.img yet is undone before the new one starts. The other
       // value, Finished, is for one that had, and is covered by the next row.
       result.StoppedSplit = TSettled::TookBack;
       const std::string text = m.SplitDone(result);
       // Keeps the first paragraph, up to the first blank line; the rest is the text the SplitDone
       // row checks in full. If the paragraph were missing, the result would start with the usual
       // headline and the comparison would fail.
       return text.substr(0, text.find("\r\r"));
     },
     "Разбиение в gta3_2.img, прерванное ранее, сначала отменено.",
     "A split into gta3_2.img that was stopped earlier was taken back first."},
    {"StoppedSplitFinished", StoppedSplitFinished,
     [](const TMessages& m) {
       // Starts from the ordinary merge and compares the whole message, which shows that the extra
       // paragraph comes first and that nothing after it changes.
       TMergeResult result = MergeOf12();
       // The stopped split had put the smaller gta3.img in place already, so it was carried
       // through to the end, and the merge that followed had a proper archive to move back.
       result.StoppedSplit = TSettled::Finished;
       return m.MergeDone(result);
     },
     "Разбиение в gta3_2.img, прерванное ранее, уже успело заменить gta3.img: сначала оно завершено.\r\r"
     "Файлы из архива gta3_2.img возвращены в gta3.img:\r\r/g/models/gta3.img - 60 Mb\r\r"
     "Возвращено файлов: 12. Архив gta3_2.img удалён, строка IMG убрана из gta.dat.",
     "A split into gta3_2.img that was stopped earlier had replaced gta3.img already: it was finished first.\r\r"
     "The files of gta3_2.img are back in gta3.img:\r\r/g/models/gta3.img - 60 MB\r\r"
     "Files moved back: 12. gta3_2.img was removed, and its IMG line left gta.dat."},
    {"StoppedSplitOnlyTakenBack", StoppedSplitOnlyTakenBack,
     [](const TMessages& m) {
       // Built from an empty result, since no file was moved back: there is no size and no count
       // to show.
       TMergeResult result;
       result.ArchiveName = "gta3_2.img";
       result.StoppedSplit = TSettled::TookBack;
       // Undoing the stopped split was all there was to do. With this flag MergeDone gives that
       // one paragraph as the whole message, without the headline and the counts of a merge.
       result.OnlyStoppedSplit = true;
       return m.MergeDone(result);
     },
     "Разбиение в gta3_2.img было прервано, не завершившись. Оно отменено: файлы игры такие же, как до него.",
     "A split into gta3_2.img had been stopped before it was complete. It was taken back: the game's files are as "
     "they were before that split."},
    {"SplitUnconfirmed", SplitUnconfirmed,
     [](const TMessages& m) {
       // The split itself succeeded, so the result is an ordinary finished one. What is in doubt
       // is whether the system has put it on the disk.
       TSplitResult result = Split(2048, 1024, 3, true);
       // Puts a notice in front of the usual text and changes nothing else. It advises to run the
       // split again, which checks the result.
       result.Unconfirmed = true;
       const std::string text = m.SplitDone(result);
       // Cut at the first blank line, as for the split taken back above: both notices come as a
       // first paragraph.
       return text.substr(0, text.find("\r\r"));
     },
     "Разбиение завершено, но система не смогла подтвердить, что оно записано на диск. Запустите его ещё раз, "
     "чтобы проверить.",
     "The split is complete, but the system could not confirm that it is on disk. Run it again to check."},
    {"PreviewStoppedSplit", PreviewStoppedSplit,
     [](const TMessages& m) {
       // A preview runs nothing, so the stopped split is still there when it is shown. The
       // paragraph therefore speaks of what the run will do first, not of what was done.
       TSplitPlan plan = PlanOfANewArchive();
       plan.StoppedSplit = TSettled::TookBack;
       const std::string text = m.Preview(plan);
       // The preview opens with its header, so the notice is the second paragraph. The start is
       // found past the header's blank line, with 2 added for the two "\r" characters that make it
       // up.
       const std::size_t start = text.find("\r\r") + 2;
       // The search for the next blank line begins at start, and the second argument of substr is
       // a length, hence the subtraction. What is left is the notice without the line breaks
       // around it.
       return text.substr(start, text.find("\r\r", start) - start);
     },
     "Разбиение в gta3_2.img было прервано ранее: запуск сначала отменит его (или завершит, если оно успело "
     "заменить gta3.img). Дальнейшее рассчитано по файлам в их нынешнем виде.",
     "A split into gta3_2.img was stopped earlier: the run takes it back first (or finishes it, if it had replaced "
     "gta3.img). What follows is worked out from the files as they are now."},
    {"MergeAskStoppedSplit", MergeAskStoppedSplit,
     [](const TMessages& m) {
       // The plan still has its line and its entries, but the notice says that they hold only if
       // gta.dat names the archive once the stopped split is undone.
       TMergePlan plan = MergePlan(false, {"IMG MODELS\\GTA3_2.IMG"});
       // Puts the notice in front of the question. The first paragraph then explains the order:
       // the split is taken back first, and the files move afterwards.
       plan.StoppedSplitFirst = true;
       const std::string text = m.MergeQuestion(plan);
       return text.substr(0, text.find("\r\r"));
     },
     "Разбиение в gta3_2.img было прервано, не завершившись. Сначала оно будет отменено: файлы игры станут "
     "такими, как до него. Затем, если gta.dat всё ещё называет gta3_2.img, его файлы вернутся в gta3.img.",
     "A split into gta3_2.img was stopped before it was complete. It is taken back first: the game's files go back "
     "to how they were before it. Then, if gta.dat still names gta3_2.img, its files move back into gta3.img."},
    {"MergeResumed", MergeResumed,
     [](const TMessages& m) {
       // The counts and sizes are those of the ordinary merge, so the difference between this row
       // and MergeDone comes from the flag below.
       TMergeResult result = MergeOf12();
       // Replaces the sentence "Files moved back: 12." by one saying that the files were in
       // gta3.img already. The count stays, in brackets, and the headline and the closing sentence
       // do not change.
       result.Resumed = true;
       return m.MergeDone(result);
     },
     "Файлы из архива gta3_2.img возвращены в gta3.img:\r\r/g/models/gta3.img - 60 Mb\r\r"
     "Возврат, прерванный ранее, завершён: его файлы (12) уже были в gta3.img. Архив gta3_2.img удалён, строка IMG "
     "убрана из gta.dat.",
     "The files of gta3_2.img are back in gta3.img:\r\r/g/models/gta3.img - 60 MB\r\r"
     "A merge stopped earlier is finished: its files (12) were in gta3.img already. gta3_2.img was removed, and its "
     "IMG line left gta.dat."},
    {"SplitStopped", SplitStopped, Plain(SplitStopped), "Разбиение прервано. Все файлы игры остались прежними.",
     "The split was stopped. Every file of the game is as it was."},
    {"MergeStopped", MergeStopped, Plain(MergeStopped), "Возврат файлов прерван. Все файлы игры остались прежними.",
     "Moving the files back was stopped. Every file of the game is as it was."},
    {"SplitStopTooLate", SplitStopTooLate, Plain(SplitStopTooLate),
     "Остановка пришла слишком поздно: gta3.img уже заменялся, поэтому разбиение завершено.",
     "The stop came too late: gta3.img was being replaced, so the split was completed."},
    {"MergeStopTooLate", MergeStopTooLate, [](const TMessages& m) { return m.MergeDone(MergeOf12(true)); },
     "Остановка пришла слишком поздно: файлы уже были возвращены в gta3.img, поэтому возврат завершён.\r\r"
     "Файлы из архива gta3_2.img возвращены в gta3.img:\r\r/g/models/gta3.img - 60 Mb\r\r"
     "Возвращено файлов: 12. Архив gta3_2.img удалён, строка IMG убрана из gta.dat.",
     "The stop came too late: gta3.img had taken the files back, so the merge was completed.\r\r"
     "The files of gta3_2.img are back in gta3.img:\r\r/g/models/gta3.img - 60 MB\r\r"
     "Files moved back: 12. gta3_2.img was removed, and its IMG line left gta.dat."},
    {"MergeDone", MergeDone, [](const TMessages& m) { return m.MergeDone(MergeOf12()); },
     "Файлы из архива gta3_2.img возвращены в gta3.img:\r\r/g/models/gta3.img - 60 Mb\r\r"
     "Возвращено файлов: 12. Архив gta3_2.img удалён, строка IMG убрана из gta.dat.",
     "The files of gta3_2.img are back in gta3.img:\r\r/g/models/gta3.img - 60 MB\r\r"
     "Files moved back: 12. gta3_2.img was removed, and its IMG line left gta.dat."},
    {"OpenFolderFailed", OpenFolderFailed, Plain(OpenFolderFailed), "Не удалось открыть папку <1>",
     "Could not open the folder <1>"},
    // Mod Loader's loose files, after the final messages of both runs and the preview.
    {"ModLoaderNote", ModLoaderNote,
     [](const TMessages& m) {
       // The same split as in the SplitDone row. The check further down compares with a fresh copy
       // of it without Mod Loader's files, so the arguments in both places have to stay the same.
       TSplitResult split = Split(1587, 1023, 12, true);
       // The number of Mod Loader's loose files is the only thing that brings the line into the
       // message. It is set to the same 7 in the split, the merge and the plan, so that one line
       // can be looked for in all three.
       split.ModLoaderFiles = 7;
       // Set field by field with the values of an ordinary merge: 12 entries, and 30720 sectors,
       // which are 60 MiB. Only the end of its message is examined below.
       TMergeResult merge;
       merge.ArchiveName = "gta3_2.img";
       merge.SourcePath = "/g/models/gta3.img";
       merge.SourceSectors = 30720;
       merge.Moved = 12;
       merge.ModLoaderFiles = 7;
       TSplitPlan plan = PlanOfANewArchive();
       plan.ModLoaderFiles = 7;
       // The line by itself. It is worded in one place and appended by the three messages, and the
       // checks below hold them to that.
       const std::string line = m.ModLoaderLine(7);
       const std::string done = m.SplitDone(split);
       const std::string back = m.MergeDone(merge);
       const std::string preview = m.Preview(plan);
       // The same line closes each of them, and none without Mod Loader's files.
       EXPECT_EQ(done, m.SplitDone(Split(1587, 1023, 12, true)) + "\r" + line);
       // A preview with Mod Loader's files is the preview without them, a line break and the line.
       // Nothing else in it may depend on the count.
       EXPECT_EQ(preview, m.Preview(PlanOfANewArchive()) + "\r" + line);
       // In the message of a merge the line stands apart, after a blank line, whereas in the other
       // two it follows after a single break. The 2 subtracted makes room for those two "\r", so
       // the whole end of the text is compared.
       EXPECT_EQ(back.substr(back.size() - line.size() - 2), "\r\r" + line);
       // With no loose files the line is empty, and the messages leave it out together with its
       // line break, as the two comparisons above need.
       EXPECT_EQ(m.ModLoaderLine(0), "");
       // The row's own expected texts are those of the line, so its wording in each language is
       // checked as for other rows, after its place in the messages has been checked here.
       return line;
     },
     "Установлен Mod Loader: его отдельные файлы (7) заменяют в игре файлы с теми же именами из любого архива.",
     "Mod Loader is installed: its loose files (7) override the files of the same names in every archive."},

    // The preview: the whole of two plans, then each line's text.
    {"PreviewOfANewArchive", PreviewNewArchive, [](const TMessages& m) { return m.Preview(PlanOfANewArchive()); },
     "Предпросмотр разбиения: ни один файл не изменён.\r\r"
     "Будут перемещены в gta3_2.img: 5 (1,5 Mb)\r"
     "    *.TXD: 3 (1,5 Mb)\r"
     "    *.DFF: 2 (0,0 Mb)\r\r"
     "Останутся в gta3.img: 1\r"
     "    a.txd: это имя есть в MODELS\\GTA_INT.IMG, который игра загружает раньше нового архива\r\r"
     "Удалённые записи каталога, которые уберёт сжатие (в них нет файлов): 1\r"
     "    c.txd: удалённая запись каталога\r\r"
     "gta3.img: сейчас 11 Mb, после разбиения 5,0 Mb\r"
     "gta3_2.img: новый архив, после разбиения 1,5 Mb\r"
     "gta.dat: в начало будет добавлена строка IMG MODELS\\GTA3_2.IMG\r"
     "Архивы игры: занято 5 из 8, свободно 3\r"
     "Игра: исполняемый файл игры не найден",
     "A preview of the split: no file was changed.\r\r"
     "To be moved into gta3_2.img: 5 (1.5 MB)\r"
     "    *.TXD: 3 (1.5 MB)\r"
     "    *.DFF: 2 (0.0 MB)\r\r"
     "To stay in gta3.img: 1\r"
     "    a.txd: the name is in MODELS\\GTA_INT.IMG, which the game loads before the new archive\r\r"
     "Removed directory slots the compaction will drop (they hold no file): 1\r"
     "    c.txd: a removed directory slot\r\r"
     "gta3.img: 11 MB now, 5.0 MB after the split\r"
     "gta3_2.img: a new archive, 1.5 MB after the split\r"
     "gta.dat: the line IMG MODELS\\GTA3_2.IMG will be added at its top\r"
     "The game's archives: 5 of 8 slots used, 3 free\r"
     "Game: no game executable found"},
    {"PreviewOfAnArchiveLoadedAlready", PreviewLineKept,
     [](const TMessages& m) { return m.Preview(PlanOfAnArchiveLoadedAlready()); },
     "Предпросмотр разбиения: ни один файл не изменён.\r\r"
     "Будут перемещены в my.img: 1 (0,0 Mb)\r"
     "    *.COL: 1 (0,0 Mb)\r\r"
     "gta3.img: сейчас 2,0 Mb, после разбиения 2,0 Mb\r"
     "My.img: сейчас 100 Mb, после разбиения 100 Mb\r"
     "gta.dat: игра уже загружает My.img, строка не добавляется\r"
     "Архивы игры: занято 12 из 12, свободно 0\r"
     "Игра: 1.0 US (HOODLUM), gta_sa.exe\r"
     "Предел задан fastman92 limit adjuster (/g/$fastman92limitAdjuster.asi) в /g/fastman92limitAdjuster_GTASA.ini",
     "A preview of the split: no file was changed.\r\r"
     "To be moved into my.img: 1 (0.0 MB)\r"
     "    *.COL: 1 (0.0 MB)\r\r"
     "gta3.img: 2.0 MB now, 2.0 MB after the split\r"
     "My.img: 100 MB now, 100 MB after the split\r"
     "gta.dat: the game loads My.img already, no line is added\r"
     "The game's archives: 12 of 12 slots used, 0 free\r"
     "Game: 1.0 US (HOODLUM), gta_sa.exe\r"
     "The limit is set by fastman92's limit adjuster (/g/$fastman92limitAdjuster.asi) in "
     "/g/fastman92limitAdjuster_GTASA.ini"},
    {"PreviewHeader", PreviewHeader, Plain(PreviewHeader), "Предпросмотр разбиения: ни один файл не изменён.",
     "A preview of the split: no file was changed."},
    {"PreviewMoved", PreviewMoved, Plain(PreviewMoved), "Будут перемещены в <1>: <2> ({3})",
     "To be moved into <1>: <2> ({3})"},
    {"PreviewKind", PreviewKind, Plain(PreviewKind), "<1>: <2> ({3})", "<1>: <2> ({3})"},
    {"PreviewStayed", PreviewStayed, Plain(PreviewStayed), "Останутся в gta3.img: <1>", "To stay in gta3.img: <1>"},
    {"PreviewDropped", PreviewDropped, Plain(PreviewDropped),
     "Удалённые записи каталога, которые уберёт сжатие (в них нет файлов): <1>",
     "Removed directory slots the compaction will drop (they hold no file): <1>"},
    {"PreviewStayedShadowed", PreviewStayedShadowed, Plain(PreviewStayedShadowed),
     "<1>: это имя есть в <2>, который игра загружает раньше нового архива",
     "<1>: the name is in <2>, which the game loads before the new archive"},
    {"PreviewStayedRemoved", PreviewStayedRemoved, Plain(PreviewStayedRemoved), "<1>: удалённая запись каталога",
     "<1>: a removed directory slot"},
    {"PreviewStayedSkipped", PreviewStayedSkipped, Plain(PreviewStayedSkipped),
     "<1>: игра пропускает эту запись из-за имени (тип она берёт по первой точке в первых 23 байтах)",
     "<1>: the game skips it for its name (it reads the kind from the first dot, in the first 23 bytes)"},
    {"PreviewArchive", PreviewArchive, Plain(PreviewArchive), "<1>: сейчас <2>, после разбиения {3}",
     "<1>: <2> now, {3} after the split"},
    {"PreviewLineAdded", PreviewLineAdded, Plain(PreviewLineAdded), "gta.dat: в начало будет добавлена строка <1>",
     "gta.dat: the line <1> will be added at its top"},
    {"PreviewSlots", PreviewSlots, Plain(PreviewSlots), "Архивы игры: занято <1> из <2>, свободно {3}",
     "The game's archives: <1> of <2> slots used, {3} free"},

    // The way back's question.
    {"MergeAskWhat", MergeAskWhat,
     [](const TMessages& m) {
       // The same archive named twice with different letter case and slashes. Both lines will
       // leave gta.dat, so both are shown, each spelled as in the file.
       return m.MergeQuestion(MergePlan(false, {"IMG MODELS\\GTA3_2.IMG", "IMG models/gta3_2.img"}));
     },
     "Возврат файлов из архива gta3_2.img в gta3.img:\r\r"
     "В gta3.img вернутся файлы: 12\r"
     "Из gta.dat будут убраны строки:\r"
     "    IMG MODELS\\GTA3_2.IMG\r"
     "    IMG models/gta3_2.img\r"
     "Будет удалён файл «/g/models/gta3_2.img»\r\r"
     "Продолжить?",
     "Moving the files of gta3_2.img back into gta3.img:\r\r"
     "Entries to go back into gta3.img: 12\r"
     "Lines to leave gta.dat:\r"
     "    IMG MODELS\\GTA3_2.IMG\r"
     "    IMG models/gta3_2.img\r"
     "The file “/g/models/gta3_2.img” will be removed\r\r"
     "Go on?"},
    {"MergeAskAlreadyBack", MergeAskAlreadyBack,
     [](const TMessages& m) { return m.MergeQuestion(MergePlan(true, {})); },
     "Возврат файлов из архива gta3_2.img в gta3.img:\r\r"
     "Файлы архива уже есть в gta3.img: прошлый возврат был прерван\r"
     "gta.dat не изменится\r"
     "Будет удалён файл «/g/models/gta3_2.img»\r\r"
     "Продолжить?",
     "Moving the files of gta3_2.img back into gta3.img:\r\r"
     "gta3.img holds the archive's entries already: an earlier way back was stopped\r"
     "gta.dat stays as it is\r"
     "The file “/g/models/gta3_2.img” will be removed\r\r"
     "Go on?"},
    {"MergeAskEntries", MergeAskEntries, Plain(MergeAskEntries), "В gta3.img вернутся файлы: <1>",
     "Entries to go back into gta3.img: <1>"},
    {"MergeAskLines", MergeAskLines, Plain(MergeAskLines),
     "Из gta.dat будут убраны строки:", "Lines to leave gta.dat:"},
    {"MergeAskNoLines", MergeAskNoLines, Plain(MergeAskNoLines), "gta.dat не изменится", "gta.dat stays as it is"},
    {"MergeAskRemoved", MergeAskRemoved, Plain(MergeAskRemoved), "Будет удалён файл <1>",
     "The file <1> will be removed"},
    {"MergeAskGoOn", MergeAskGoOn, Plain(MergeAskGoOn), "Продолжить?", "Go on?"},

    // Tidying the archives: the question, the final messages.
    {"TidyAskWhat", TidyAskWhat, [](const TMessages& m) { return m.TidyQuestion(TidyPlanOf2()); },
     "Упорядочивание архивов, которые загружает игра: каждый из них будет записан заново в том порядке, в каком его "
     "читает игра. Все файлы сохранят свои байты, и игра найдёт каждое имя как прежде, но по целым связям:\r"
     "    1. MODELS\\GTA3.IMG: битых связей: 3; дублей между связанными файлами: 1; удалённых записей каталога: 2; "
     "пустот: 4 КБ; 10 Mb → 8,0 Mb\r\r"
     "Останутся как есть:\r"
     "    4. MODELS\\OLD.IMG: архив версии 1 (с файлом .dir), игра его здесь не читает\r\r"
     "Архивы освободят 2,0 Mb. Их новые копии займут на диске 8,0 Mb, пока работа не будет завершена.\r\r"
     "Продолжить?",
     "Tidying the archives the game loads: each of these is laid out afresh as the game streams it. Every file keeps "
     "its bytes, and the game finds every name as before, through links that hold:\r"
     "    1. MODELS\\GTA3.IMG: broken links: 3; files held twice between linked files: 1; removed directory slots: 2; "
     "gaps: 4 KB; 10 MB → 8.0 MB\r\r"
     "Left as they are:\r"
     "    4. MODELS\\OLD.IMG: an archive of version 1 (with a .dir file), which the game does not read here\r\r"
     "The archives give back 2.0 MB. Their new copies take 8.0 MB on the disk until all are done.\r\r"
     "Go on?"},
    {"TidyAskSizes", TidyAskSizes, Plain(TidyAskSizes), "<1> → <2>", "<1> → <2>"},
    {"TidyAskLeft", TidyAskLeft, Plain(TidyAskLeft), "Останутся как есть:", "Left as they are:"},
    {"TidyAskRoom", TidyAskRoom, Plain(TidyAskRoom),
     "Архивы освободят <1>. Их новые копии займут на диске <2>, пока работа не будет завершена.",
     "The archives give back <1>. Their new copies take <2> on the disk until all are done."},
    {"TidyAskGoOn", TidyAskGoOn, Plain(TidyAskGoOn), "Продолжить?", "Go on?"},
    {"TidyNothing", TidyNothing, Plain(TidyNothing),
     "Игра читает каждый загружаемый архив так, как он выглядит: упорядочивать нечего.",
     "The game reads every archive it loads as the archive looks: there is nothing to tidy."},
    {"TidyDone", TidyDone, [](const TMessages& m) { return m.TidyDone(TidyResultOf2(false)); },
     "Архивы упорядочены. Записано заново архивов: 1, освобождено места: 2,0 Mb. Игра находит каждое имя как "
     "прежде, и ни одна связь не нарушена.\r\rУдалены временные файлы, оставшиеся от прерванного ранее запуска: 1 (3,0 Mb)",
     "The archives are tidied. Archives laid out afresh: 1, space given back: 2.0 MB. The game finds every name as "
     "before, and no link is broken.\r\rRemoved the temporary files an interrupted run left: 1 (3.0 MB)"},
    {"TidyStopped", TidyStopped, Plain(TidyStopped), "Упорядочивание архивов прервано. Все архивы остались прежними.",
     "Tidying the archives was stopped. Every archive is as it was."},
    {"TidyStopTooLate", TidyStopTooLate, [](const TMessages& m) { return m.TidyDone(TidyResultOf2(true)); },
     "Остановка пришла слишком поздно: все архивы уже были упорядочены, и работа завершена.\r\r"
     "Архивы упорядочены. Записано заново архивов: 1, освобождено места: 2,0 Mb. Игра находит каждое имя как "
     "прежде, и ни одна связь не нарушена.\r\rУдалены временные файлы, оставшиеся от прерванного ранее запуска: 1 (3,0 Mb)",
     "The stop came too late: every archive was tidied already, so the tidy was completed.\r\r"
     "The archives are tidied. Archives laid out afresh: 1, space given back: 2.0 MB. The game finds every name as "
     "before, and no link is broken.\r\rRemoved the temporary files an interrupted run left: 1 (3.0 MB)"},
    {"TidyUndoFailed", TidyUndoFailed, Unfinished(K::UndoFailed, TRunAction::Tidy),
     "Упорядочить архивы не удалось, и вернуть на место архив «x.img» не получилось. Игра загружает файлы как прежде. "
     "Упорядочьте архивы ещё раз, и работа будет завершена. Причина: Ошибка записи в файл «gta.dat»: недостаточно "
     "места на диске",
     "Tidying the archives failed, and “x.img” could not be put back. The game loads its files as before. Tidy the "
     "archives again and it will finish. Reason: Could not write to “gta.dat”: not enough space on the disk"},
    {"TidyAfterSplit", TidyAfterSplit, DetailedError(K::TidyAfterSplit, TRunAction::Tidy, "gta3_2.img", ""),
     "Разбиение в «gta3_2.img» было прервано, не завершившись. Сначала запустите его ещё раз или верните его файлы в "
     "gta3.img. Архивы не упорядочены, ничего не изменено",
     "A split into “gta3_2.img” was stopped before it was complete. Run it again, or move its files back into "
     "gta3.img, first. The archives were not tidied, and nothing was changed"},
    {"TidyAfterMerge", TidyAfterMerge, DetailedError(K::TidyAfterMerge, TRunAction::Tidy, "old.img", ""),
     "Возврат файлов из архива «old.img» был прерван и не завершён. Сначала верните файлы ещё раз. Архивы не "
     "упорядочены, ничего не изменено",
     "Moving the files of “old.img” back was stopped before it finished. Move them back again first. The archives "
     "were not tidied, and nothing was changed"},
    {"NoSuchArchive", NoSuchArchive, DetailedError(K::NoSuchArchive, TRunAction::Tidy, "none.img", ""),
     "Игра не загружает архива «none.img»: упорядочивать нечего. Ничего не изменено",
     "The game loads no archive “none.img”: there is nothing to tidy. Nothing was changed"},
    {"NoRoomOnDisk", NoRoomOnDisk, DetailedError(K::NoRoomOnDisk, TRunAction::Tidy, "/g/models", "8388608"),
     "На диске с папкой «/g/models» не хватает места для новых копий архивов: нужно 8388608 байт. Ничего не изменено",
     "The disk of “/g/models” has not enough room for the archives' new copies: they take 8388608 bytes. Nothing was "
     "changed"},
    {"TidyWouldChange", TidyWouldChange, DetailedError(K::TidyWouldChange, TRunAction::Tidy, "a.txd", "MODELS\\GTA3.IMG"),
     "Новая раскладка изменила бы то, что игра читает для файла «a.txd» (архив MODELS\\GTA3.IMG), поэтому архивы не "
     "упорядочены. Ничего не изменено",
     "A new layout would change what the game reads for “a.txd” (archive MODELS\\GTA3.IMG), so the archives were not "
     "tidied. Nothing was changed"},

    // Errors of the archive library: the operation on the quoted file, and the reason.
    {"Quoted", Quoted, ImgError(R::InUse, O::Open),
     "Не удалось открыть файл «C:\\g\\models\\gta3.img»: файл открыт другой программой или уже используется",
     "Could not open “C:\\g\\models\\gta3.img”: another program has it open, or it is in use already"},
    {"FileError", FileError, Plain(FileError), "<1>: <2>", "<1>: <2>"},
    {"OpOpen", OpOpen, Plain(OpOpen), "Не удалось открыть файл <1>", "Could not open <1>"},
    {"OpCreate", OpCreate, Plain(OpCreate), "Не удалось создать файл <1>", "Could not create <1>"},
    {"OpRead", OpRead, Plain(OpRead), "Ошибка чтения файла <1>", "Could not read <1>"},
    {"OpWrite", OpWrite, Plain(OpWrite), "Ошибка записи в файл <1>", "Could not write to <1>"},
    {"OpSeek", OpSeek, Plain(OpSeek), "Ошибка перехода к позиции в файле <1>", "Could not move to a position in <1>"},
    {"OpSize", OpSize, Plain(OpSize), "Не удалось определить размер файла <1>", "Could not find out the size of <1>"},
    {"OpSync", OpSync, Plain(OpSync), "Не удалось сохранить на диск файл <1>", "Could not save <1> to disk"},
    {"OpClose", OpClose, Plain(OpClose), "Ошибка при закрытии файла <1>", "Could not close <1>"},
    {"OpDelete", OpDelete, Plain(OpDelete), "Не удалось удалить файл <1>", "Could not delete <1>"},
    {"OpRename", OpRename, Plain(OpRename), "Не удалось переименовать файл <1>", "Could not rename <1>"},
    {"OpValidate", OpValidate, Plain(OpValidate), "Файл <1> не является исправным архивом IMG версии 2",
     "<1> is not a valid IMG archive of version 2"},
    {"OpAdd", OpAdd, Plain(OpAdd), "Не удалось добавить запись в архив <1>",
     "Could not add an entry to the archive <1>"},
    {"OpRebuild", OpRebuild, Plain(OpRebuild), "Не удалось перестроить архив <1>", "Could not rebuild the archive <1>"},
    {"OpAttributes", OpAttributes, Plain(OpAttributes), "Не удалось снять с файла <1> атрибут «только чтение»",
     "Could not make <1> writable"},
    {"OpSpace", OpSpace, Plain(OpSpace), "Не удалось узнать, сколько места осталось на диске с <1>",
     "Could not find out how much room is left on the disk of <1>"},
    {"OpLink", OpLink, Plain(OpLink), "Не удалось дать файлу <1> второе имя",
     "Could not give <1> a second name"},
    {"OpOther", OpOther, Plain(OpOther), "Ошибка при работе с файлом <1>", "Could not work with <1>"},
    {"ReasonInUse", ReasonInUse, Plain(ReasonInUse), "файл открыт другой программой или уже используется",
     "another program has it open, or it is in use already"},
    {"ReasonShortRead", ReasonShortRead, ImgError(R::ShortRead, O::Read),
     "Ошибка чтения файла «C:\\g\\models\\gta3.img»: файл оказался короче, чем должен быть, он повреждён или обрезан",
     "Could not read “C:\\g\\models\\gta3.img”: the file is shorter than it should be: it is damaged or cut off"},
    {"ReasonTooLarge", ReasonTooLarge, ImgError(R::TooLarge, O::Add),
     "Не удалось добавить запись в архив «C:\\g\\models\\gta3.img»: архив достиг бы предельного размера в 2 ГБ",
     "Could not add an entry to the archive “C:\\g\\models\\gta3.img”: the archive would reach the 2 GB limit"},
    {"ReasonEntryTooLarge", ReasonEntryTooLarge, ImgError(R::EntryTooLarge, O::Add),
     "Не удалось добавить запись в архив «C:\\g\\models\\gta3.img»: запись больше 65 535 секторов (128 МБ) в архиве "
     "не хранится",
     "Could not add an entry to the archive “C:\\g\\models\\gta3.img”: an entry larger than 65,535 sectors (128 MB) "
     "cannot be stored"},
    {"ReasonBadMagic", ReasonBadMagic, ImgError(R::BadMagic, O::Validate),
     "Файл «C:\\g\\models\\gta3.img» не является исправным архивом IMG версии 2: в начале файла нет подписи VER2",
     "“C:\\g\\models\\gta3.img” is not a valid IMG archive of version 2: the file does not start with the VER2 "
     "signature"},
    {"ReasonBadCount", ReasonBadCount, Plain(ReasonBadCount), "в заголовке указано отрицательное число записей",
     "its header gives a negative number of entries"},
    {"ReasonDirectoryPastEnd", ReasonDirectoryPastEnd, Plain(ReasonDirectoryPastEnd),
     "каталог записей выходит за конец файла", "its entry directory runs past the end of the file"},
    {"ReasonDataPastEnd", ReasonDataPastEnd, Plain(ReasonDataPastEnd), "данные записи лежат за концом файла",
     "an entry's data lies past the end of the file"},
    {"ReasonDirectoryOverlapsData", ReasonDirectoryOverlapsData, Plain(ReasonDirectoryOverlapsData),
     "каталог записей заходит на данные файлов", "its entry directory runs into the files' data"},
    {"ReasonFileTooLarge", ReasonFileTooLarge, Plain(ReasonFileTooLarge), "размер файла 2 ГБ или больше",
     "the file is 2 GB or larger"},
    {"ReasonReadOnly", ReasonReadOnly, ImgError(R::ReadOnly, O::Attributes),
     "Не удалось снять с файла «C:\\g\\models\\gta3.img» атрибут «только чтение»: файл только для чтения, и "
     "Windows не разрешает этому пользователю это изменить. Снимите флажок «Только чтение» в свойствах файла или "
     "попросите об этом администратора компьютера",
     "Could not make “C:\\g\\models\\gta3.img” writable: the file is read-only, and Windows does not let this "
     "user change that. Clear “Read-only” in the file's Properties, or ask the computer's administrator to"},
    {"EnhancedArchive", EnhancedArchive, ImgError(R::EnhancedFormat, O::Validate),
     "Файл «C:\\g\\models\\gta3.img» — архив расширенного формата fastman92 (VERF). Brisvane с такими архивами "
     "не работает",
     "“C:\\g\\models\\gta3.img” is an archive of fastman92's enhanced format (VERF). Brisvane does not work on such "
     "archives"},
    {"ReasonUnknown", ReasonUnknown, ImgError(static_cast<R>(99), O::Open),
     "Не удалось открыть файл «C:\\g\\models\\gta3.img»: неизвестная ошибка",
     "Could not open “C:\\g\\models\\gta3.img”: unknown error"},

    // The system's reasons (which codes give them is the platform's).
    {"ReasonFileNotFound", ReasonFileNotFound, Plain(ReasonFileNotFound), "файл не найден", "file not found"},
    {"ReasonPathNotFound", ReasonPathNotFound, Plain(ReasonPathNotFound), "путь не найден", "path not found"},
    {"ReasonTooManyFiles", ReasonTooManyFiles, Plain(ReasonTooManyFiles), "открыто слишком много файлов",
     "too many files are open"},
    {"ReasonAccessDenied", ReasonAccessDenied, Plain(ReasonAccessDenied), "отказано в доступе", "access denied"},
    {"ReasonOutOfMemory", ReasonOutOfMemory, Plain(ReasonOutOfMemory), "недостаточно памяти", "not enough memory"},
    {"ReasonWriteProtected", ReasonWriteProtected, Plain(ReasonWriteProtected), "диск защищён от записи",
     "the disk is write-protected"},
    {"ReasonNotReady", ReasonNotReady, Plain(ReasonNotReady), "устройство не готово", "the device is not ready"},
    {"ReasonIo", ReasonIo, Plain(ReasonIo), "ошибка ввода-вывода", "input/output error"},
    {"ReasonHeldByProgram", ReasonHeldByProgram, Plain(ReasonHeldByProgram), "файл занят другой программой",
     "another program is using the file"},
    {"ReasonLockedPart", ReasonLockedPart, Plain(ReasonLockedPart), "часть файла заблокирована другой программой",
     "another program has locked part of the file"},
    {"ReasonDiskFull", ReasonDiskFull,
     Describe([] { return std::make_exception_ptr(TIMGError(R::System, O::Write, "a.img", DiskFullCode)); }),
     "Ошибка записи в файл «a.img»: недостаточно места на диске",
     "Could not write to “a.img”: not enough space on the disk"},
    {"ReasonQuota", ReasonQuota, Plain(ReasonQuota), "превышена дисковая квота", "disk quota exceeded"},
    {"ReasonExists", ReasonExists, Plain(ReasonExists), "файл уже существует", "the file already exists"},
    {"ReasonBadName", ReasonBadName, Plain(ReasonBadName), "недопустимое имя файла", "invalid file name"},
    {"ReasonNameTooLong", ReasonNameTooLong, Plain(ReasonNameTooLong), "слишком длинное имя файла или путь",
     "the file name or path is too long"},
    {"ReasonOpenElsewhere", ReasonOpenElsewhere, Plain(ReasonOpenElsewhere), "файл открыт в другой программе",
     "the file is open in another program"},
    {"ReasonBusy", ReasonBusy, Plain(ReasonBusy), "файл занят", "the file is busy"},
    {"ReasonNotAFolder", ReasonNotAFolder, Plain(ReasonNotAFolder), "часть пути не является папкой",
     "part of the path is not a folder"},
    {"ReasonIsAFolder", ReasonIsAFolder, Plain(ReasonIsAFolder), "это папка, а не файл", "it is a folder, not a file"},
    {"ReasonFileTooBig", ReasonFileTooBig, Plain(ReasonFileTooBig), "файл слишком велик", "the file is too large"},
    {"ReasonSystem", ReasonSystem, Plain(ReasonSystem), "системная ошибка <1> (<2>)", "system error <1> (<2>)"},

    // Refusals: of the name, then of the folder, gta.dat, the slots and the way back.
    {"NameInvalid", NameInvalid, SplitError(K::NameIsSource),
     "Недопустимое имя нового архива: «x.img». Так называется исходный архив, укажите другое имя",
     "Invalid name for the new archive: “x.img”. That is the source archive's name: choose another one"},
    {"NameBlank", NameBlank, SplitError(K::NameBlank), "Имя нового архива не может состоять из одних пробелов",
     "The new archive's name cannot be blanks only"},
    {"NameIsSource", NameIsSource, Plain(NameIsSource), "Так называется исходный архив, укажите другое имя",
     "That is the source archive's name: choose another one"},
    {"NameHasSeparator", NameHasSeparator, SplitError(K::NameHasSeparator),
     "Недопустимое имя нового архива: «x.img». Укажите только имя файла: символы / и \\ в имени не допускаются",
     "Invalid name for the new archive: “x.img”. Enter a file name only: / and \\ are not allowed in it"},
    {"NameBadCharacter", NameBadCharacter, SplitError(K::NameBadCharacter),
     "Недопустимое имя нового архива: «x.img». Имя не может содержать символы < > : \" | ? * и управляющие символы, "
     "а также запятую: в gta.dat игра читает её как пробел",
     "Invalid name for the new archive: “x.img”. The name cannot hold < > : \" | ? * or control characters, nor a "
     "comma, which the game reads in gta.dat as a blank"},
    {"NameNotInCodePage", NameNotInCodePage, DetailedError(K::NameNotInCodePage, TRunAction::Split, "café.img", "1251"),
     "Недопустимое имя нового архива: «café.img». Игра открывает архивы в кодировке системы, Windows-1251, а в ней "
     "нет некоторых символов этого имени",
     "Invalid name for the new archive: “café.img”. The game opens its archives in the system's code page, "
     "Windows-1251, which lacks some characters of this name"},
    {"NameNotAscii", NameNotAscii, SplitError(K::NameNotAscii),
     "Недопустимое имя нового архива: «x.img». Под Wine или Proton игра открывает архивы в кодировке, которую "
     "Brisvane знать не может, поэтому имя может содержать только латинские буквы, цифры и знаки ASCII",
     "Invalid name for the new archive: “x.img”. Under Wine or Proton the game opens its archives in a code page "
     "Brisvane cannot know, so the name may hold only Latin letters, digits and the signs of ASCII"},
    {"NameReserved", NameReserved, SplitError(K::NameReserved),
     "Недопустимое имя нового архива: «x.img». Это имя зарезервировано системой Windows",
     "Invalid name for the new archive: “x.img”. Windows reserves this name"},
    {"NameBadEnding", NameBadEnding, SplitError(K::NameBadEnding),
     "Недопустимое имя нового архива: «x.img». Имя не может оканчиваться точкой или пробелом",
     "Invalid name for the new archive: “x.img”. The name cannot end in a full stop or a blank"},
    {"NameTooLong", NameTooLong, SplitError(K::NameTooLong),
     "Недопустимое имя нового архива: «x.img». Имя слишком длинное, допустимо не более 255 байт",
     "Invalid name for the new archive: “x.img”. The name is too long: 255 bytes at most"},
    {"NameTooLongForGame", NameTooLongForGame, SplitError(K::NameTooLongForGame),
     "Недопустимое имя нового архива: «x.img». Игра хранит путь архива из gta.dat в 40 байтах вместе с пробелом, "
     "которым становится конец строки, поэтому имя может занимать не более 31 байта",
     "Invalid name for the new archive: “x.img”. The game keeps an archive's path from gta.dat in 40 bytes, with the "
     "blank its line end turns into, so the name may take 31 bytes at most"},
    {"NameIsGameArchive", NameIsGameArchive,
     Describe([] { return std::make_exception_ptr(TRunError(K::NameIsGameArchive, "Player.img")); }),
     "Недопустимое имя нового архива: «Player.img». Этот архив игра использует для одежды персонажа",
     "Invalid name for the new archive: “Player.img”. The game keeps the player's clothes in this archive"},
    {"NameIsCutscenes", NameIsCutscenes,
     Describe([] { return std::make_exception_ptr(TRunError(K::NameIsGameArchive, "CUTSCENE.IMG")); }),
     "Недопустимое имя нового архива: «CUTSCENE.IMG». Этот архив игра использует для заставок",
     "Invalid name for the new archive: “CUTSCENE.IMG”. The game keeps its cutscenes in this archive"},
    // A name that leads to one of the game's own files (a link, another letter case).
    {"NameIsOwnArchive", NameIsOwnArchive, SplitError(K::NameIsGameArchive),
     "Недопустимое имя нового архива: «x.img». Это собственный архив игры под другим именем: игра загружает его сама",
     "Invalid name for the new archive: “x.img”. That is one of the game's own archives under another name: the "
     "game loads it itself"},
    {"NameIsOwnFile", NameIsOwnFile, SplitError(K::NameIsOwnFile),
     "Недопустимое имя нового архива: «x.img». Такие имена Brisvane оставляет за своими временными файлами и "
     "записями и принял бы такой архив за один из них",
     "Invalid name for the new archive: “x.img”. Brisvane keeps names like this for its own temporary files and "
     "records, and would take such an archive for one of them"},
    {"ModelsFolderMissing", ModelsFolderMissing, SplitError(K::ModelsFolderMissing),
     "Не найдена папка «x.img». Проверьте, что указана папка игры GTA San Andreas",
     "Folder “x.img” not found. Check that you chose the GTA San Andreas game folder"},
    {"GtaDatMissing", GtaDatMissing, SplitError(K::GtaDatMissing),
     "Не найден файл «x.img». Без него игра не увидит новый архив, поэтому разбиение не начато",
     "File “x.img” not found. Without it the game would not see the new archive, so the split was not started"},
    {"GtaDatEmpty", GtaDatEmpty, SplitError(K::GtaDatEmpty),
     "Файл «x.img» пуст: в нём нет ни одной строки, и новый архив некуда зарегистрировать",
     "“x.img” is empty: it holds no line, so there is nowhere to register the new archive"},
    {"GtaDatHasZeroByte", GtaDatHasZeroByte, SplitError(K::GtaDatHasZeroByte),
     "В файле «x.img» есть нулевой байт: игра не читает текст после него, и при перезаписи он был бы потерян. Файл "
     "не изменён, разбиение не начато",
     "“x.img” holds a zero byte: the game reads no text after it, and rewriting the file would lose that text. The "
     "file was not changed, and the split was not started"},
    {"NoFreeSlot", NoFreeSlot, DetailedError(K::NoFreeSlot, TRunAction::Split, "gta.dat", "120"),
     "Предел архивов, которые загружает игра, — 120, одно место из них нужно player.img, а все остальные уже заняты "
     "строками IMG в «gta.dat» и default.dat. Новый архив игра не увидела бы или взяла бы одежду CJ из gta3.img, "
     "поэтому разбиение не начато",
     "The game loads 120 archives at most, player.img among them, and IMG lines in “gta.dat” and default.dat name all "
     "the others. The game would not see the new archive, or would take CJ's clothes from gta3.img, so the split was "
     "not started"},
    // The limit's reason follows the refusal.
    {"NoFreeSlotOnSteam", LimitBuildStops,
     Describe([] {
       // The limit comes as the fifth argument, and its reason is added as a sentence of its own
       // after the refusal. The "8" before it is the number that the refusal itself quotes. Here
       // the reason is an adjuster that keeps this build from starting.
       return std::make_exception_ptr(TRunError(K::NoFreeSlot, "gta.dat", TRunAction::Split, "8",
                                                AdjusterLimit(TLimitSource::BuildStops, TGameBuild::NewSteamR2)));
     }),
     "Предел архивов, которые загружает игра, — 8, одно место из них нужно player.img, а все остальные уже заняты "
     "строками IMG в «gta.dat» и default.dat. Новый архив игра не увидела бы или взяла бы одежду CJ из gta3.img, "
     "поэтому разбиение не начато. fastman92 limit adjuster установлен, но сборку Steam (newsteam r2) он не даёт "
     "запустить; без него игра загружает 8 архивов",
     "The game loads 8 archives at most, player.img among them, and IMG lines in “gta.dat” and default.dat name all "
     "the others. The game would not see the new archive, or would take CJ's clothes from gta3.img, so the split was "
     "not started. fastman92's limit adjuster is installed, but it does not let the Steam (newsteam r2) build start; "
     "without it the game loads 8 archives"},
    // The mods' files whose IMG lines Mod Loader adds are named after it.
    {"NoFreeSlotWithModLoaderLines", LimitModLoaderLines,
     Describe([] {
       // This limit is the game's own and has no reason to give, so the one sentence after the
       // refusal is about Mod Loader. It tells which files of the mods use up slots, since gta.dat
       // itself does not show them.
       return std::make_exception_ptr(TRunError(K::NoFreeSlot, "gta.dat", TRunAction::Split, "8", ModLoaderLimit()));
     }),
     "Предел архивов, которые загружает игра, — 8, одно место из них нужно player.img, а все остальные уже заняты "
     "строками IMG в «gta.dat» и default.dat. Новый архив игра не увидела бы или взяла бы одежду CJ из gta3.img, "
     "поэтому разбиение не начато. Mod Loader добавляет в gta.dat и default.dat игры строки IMG из "
     "modloader\\cars\\data\\gta.dat, modloader\\maps\\readme.txt: их архивы тоже занимают места",
     "The game loads 8 archives at most, player.img among them, and IMG lines in “gta.dat” and default.dat name all "
     "the others. The game would not see the new archive, or would take CJ's clothes from gta3.img, so the split was "
     "not started. Mod Loader adds the IMG lines of modloader\\cars\\data\\gta.dat, modloader\\maps\\readme.txt to "
     "the game's gta.dat and default.dat: their archives take slots too"},
    {"ModLoaderGtaDat", ModLoaderGtaDat,
     Describe([] { return std::make_exception_ptr(TRunError(K::ModLoaderGtaDat, "modloader\\cars\\gta.dat")); }),
     "Mod Loader подставляет игре «modloader\\cars\\gta.dat» вместо data\\gta.dat: строку, которая регистрирует "
     "новый архив, игра не прочла бы и не увидела бы перенесённых в него файлов, поэтому разбиение не начато. Ничего "
     "не изменено",
     "Mod Loader gives the game “modloader\\cars\\gta.dat” in place of data\\gta.dat: the game would not read the line "
     "that registers the new archive, and would not see the files moved into it, so the split was not started. "
     "Nothing was changed"},
    // The window's tooltip of the build names the mod's gta.dat the game reads instead.
    {"LimitModLoaderGtaDat", LimitModLoaderGtaDat,
     [](const TMessages& m) {
       // A limit of the game's own, so the tooltip holds the build's name and, after it, what Mod
       // Loader does. A reason for the limit would otherwise stand between them as one more thing
       // to tell apart.
       TSlotLimit limit = AdjusterLimit(TLimitSource::Game, TGameBuild::Eu10);
       // Given from inside Mod Loader's folder with a forward slash, and shown as
       // modloader\cars\gta.dat, in the same way as the files with IMG lines.
       limit.ModLoaderLines.GtaDatInPlace = "cars/gta.dat";
       return m.BuildTip(limit);
     },
     "1.0 EU, gta_sa.exe. Mod Loader подставляет игре modloader\\cars\\gta.dat вместо data\\gta.dat",
     "1.0 EU, gta_sa.exe. Mod Loader gives the game modloader\\cars\\gta.dat in place of data\\gta.dat"},
    {"IplOrderChanges", IplOrderChanges, SplitError(K::IplOrderChanges),
     "Разбиение изменило бы номера, которые игра даёт файлам IPL: у «x.img» номер стал бы другим. Сохранение хранит "
     "флаг для каждого номера IPL, и прежние сохранения включали бы и выключали другие участки карты. Снимите "
     "отметку *.IPL: файлы IPL архива, который игра загружает раньше нового (например, gta_int.img), и оставшиеся в "
     "gta3.img получают номера первыми",
     "The split would change the numbers the game gives its IPL files: “x.img” would get another one. A savegame "
     "keeps a flag for each IPL number, so saves made before would switch other map sections on or off. Leave *.IPL "
     "unticked: the IPL files of an archive the game loads before the new one (gta_int.img, say), and those that "
     "stay in gta3.img, are numbered first"},
    {"ColOrderChanges", ColOrderChanges, DetailedError(K::ColOrderChanges, TRunAction::Split, "LAMP", "a.col, b.col"),
     "Разбиение изменило бы столкновения модели «LAMP»: она есть в двух файлах COL (a.col, b.col), и игра оставляет "
     "тот, что загрузит последним. Перенос файлов COL изменил бы их порядок. Снимите отметку *.COL",
     "The split would change the collision of model “LAMP”: it is in two COL files (a.col, b.col), and the game keeps "
     "the one it loads last. Moving the COL files would change their order. Leave *.COL unticked"},
    {"MergeIplOrderChanges", MergeIplOrderChanges, MergeError(K::IplOrderChanges, "INT"),
     "Возврат файлов изменил бы номера, которые игра даёт файлам IPL: у «INT» номер стал бы другим. Сохранение хранит "
     "флаг для каждого номера IPL, и прежние сохранения включали бы и выключали другие участки карты; файлы не "
     "возвращены",
     "Moving the files back would change the numbers the game gives its IPL files: “INT” would get another one. A "
     "savegame keeps a flag for each IPL number, so saves made before would switch other map sections on or off; the "
     "files were not moved back"},
    {"MergeColOrderChanges", MergeColOrderChanges, DetailedError(K::ColOrderChanges, TRunAction::Merge, "LAMP", "b.col, a.col"),
     "Возврат файлов изменил бы столкновения модели «LAMP»: она есть в двух файлах COL (b.col, a.col), и игра "
     "оставляет тот, что загрузит последним; файлы не возвращены",
     "Moving the files back would change the collision of model “LAMP”: it is in two COL files (b.col, a.col), and "
     "the game keeps the one it loads last; the files were not moved back"},
    {"ImgListUnknown", ImgListUnknown, DetailedError(K::ImgListUnknown, TRunAction::Split, "DATA\\LIST.TXT", "gta.dat"),
     "Строка IMGLIST в gta.dat называет список «DATA\\LIST.TXT», архивы которого загружает fastman92 limit adjuster. "
     "Такой список Brisvane прочесть не может, поэтому не знает, какие архивы игра загружает и в каких местах, и "
     "разбиение не начато",
     "The IMGLIST line of gta.dat names the list “DATA\\LIST.TXT”, whose archives fastman92's limit adjuster loads. "
     "Brisvane cannot read such a list, so it cannot tell which archives the game loads in which slot, and the split "
     "was not started"},
    {"MergeImgListUnknown", MergeImgListUnknown,
     DetailedError(K::ImgListUnknown, TRunAction::Merge, "DATA\\LIST.TXT", "gta.dat"),
     "Строка IMGLIST в gta.dat называет список «DATA\\LIST.TXT», архивы которого загружает fastman92 limit adjuster. "
     "Такой список Brisvane прочесть не может, поэтому не знает, какие архивы игра загружает и в каких местах, и "
     "файлы не возвращены",
     "The IMGLIST line of gta.dat names the list “DATA\\LIST.TXT”, whose archives fastman92's limit adjuster loads. "
     "Brisvane cannot read such a list, so it cannot tell which archives the game loads in which slot, and nothing "
     "was moved back"},
    // Setups modders run: other editions and games, Mod Loader.
    {"DefinitiveEdition", DefinitiveEdition, SplitError(K::DefinitiveEdition),
     "В папке «x.img» установлена GTA San Andreas Definitive Edition. Она хранит модели в пакетах Unreal, и в ней нет "
     "models\\gta3.img и data\\gta.dat: это издание не поддерживается. Ничего не изменено",
     "The folder “x.img” holds GTA San Andreas Definitive Edition. It keeps its models in Unreal packages and has no "
     "models\\gta3.img or data\\gta.dat: that edition is not supported. Nothing was changed"},
    {"ViceCityFolder", ViceCityFolder, SplitError(K::ViceCityFolder),
     "В папке «x.img» установлена GTA Vice City (data\\gta_vc.dat, архивы версии 1 из пар .dir и .img). Brisvane "
     "работает только с GTA San Andreas. Ничего не изменено",
     "The folder “x.img” holds GTA Vice City (data\\gta_vc.dat, archives of version 1 in .dir and .img pairs). "
     "Brisvane works on GTA San Andreas only. Nothing was changed"},
    {"Gta3Folder", Gta3Folder, MergeError(K::Gta3Folder),
     "В папке «x.img» установлена GTA III (data\\gta3.dat, архивы версии 1 из пар .dir и .img). Brisvane работает "
     "только с GTA San Andreas. Ничего не изменено",
     "The folder “x.img” holds GTA III (data\\gta3.dat, archives of version 1 in .dir and .img pairs). Brisvane "
     "works on GTA San Andreas only. Nothing was changed"},
    {"ModLoaderReplaces", ModLoaderReplaces,
     DetailedError(K::ModLoaderReplaces, TRunAction::Split, "C:\\g\\modloader\\pack\\gta3.img", "gta3.img"),
     "Архив «C:\\g\\modloader\\pack\\gta3.img» из Mod Loader заменяет в игре gta3.img: игра не увидела бы того, "
     "что запишет разбиение, поэтому разбиение не начато. Ничего не изменено",
     "Mod Loader's archive “C:\\g\\modloader\\pack\\gta3.img” takes the place of gta3.img in the game: the game "
     "would not see what the split writes there, so the split was not started. Nothing was changed"},
    {"MergeModLoaderReplaces", MergeModLoaderReplaces,
     DetailedError(K::ModLoaderReplaces, TRunAction::Merge, "/g/modloader/gta3_2.img", "gta3_2.img"),
     "Архив «/g/modloader/gta3_2.img» из Mod Loader заменяет в игре gta3_2.img: игра не увидела бы того, что "
     "запишет возврат файлов, поэтому файлы не возвращены. Ничего не изменено",
     "Mod Loader's archive “/g/modloader/gta3_2.img” takes the place of gta3_2.img in the game: the game would not "
     "see what moving the files back writes there, so the files were not moved back. Nothing was changed"},
    {"TargetWouldHide", TargetWouldHide, SplitError(K::TargetWouldHide),
     "Уже существующий новый архив содержит файл «x.img», который игра сейчас берёт из другого архива. После "
     "регистрации игра взяла бы его из нового архива, поэтому разбиение не начато. Укажите другое имя нового архива",
     "The new archive exists already and holds “x.img”, which the game now takes from another archive. Once it is "
     "registered, the game would take that file from the new archive instead, so the split was not started. Choose "
     "another name for the new archive"},
    {"ArchiveMissing", ArchiveMissing, SplitError(K::ArchiveMissing),
     "Не найден архив «x.img». Укажите его имя в поле «Имя нового архива»",
     "Archive “x.img” not found. Enter its name in the “Name of the new archive” field"},
    {"ArchiveNotRegistered", ArchiveNotRegistered, SplitError(K::ArchiveNotRegistered),
     "Архив «x.img» не указан в gta.dat: игра его не загружает, и возвращать из него нечего. Ничего не изменено",
     "gta.dat does not name the archive “x.img”: the game does not load it, so there is nothing to move back. "
     "Nothing was changed"},
    {"MergeWouldHide", MergeWouldHide, SplitError(K::MergeWouldHide),
     "Архив содержит файл «x.img», который игра сейчас берёт из другого архива. В gta3.img он занял бы его место, "
     "поэтому файлы не возвращены. Ничего не изменено",
     "The archive holds “x.img”, which the game now takes from another archive. In gta3.img it would take that "
     "file's place, so the files were not moved back. Nothing was changed"},
    {"GtaDatChanged", GtaDatChanged, SplitError(K::GtaDatChanged),
     "Файл «x.img» всё время изменяла другая программа, пока Brisvane его записывал. Файл оставлен таким, каким его "
     "записала та программа",
     "Another program kept changing “x.img” while Brisvane was writing it. The file was left as that program wrote "
     "it"},
    {"NameIsInteriors", NameIsInteriors,
     Describe([] { return std::make_exception_ptr(TRunError(K::NameIsGameArchive, "GTA_INT.IMG")); }),
     "Недопустимое имя нового архива: «GTA_INT.IMG». Этот архив игра использует для интерьеров",
     "Invalid name for the new archive: “GTA_INT.IMG”. The game keeps its interiors in this archive"},
    {"NamedByDefaultDat", NamedByDefaultDat, SplitError(K::NamedByDefaultDat),
     "Архив с этим именем указан в строке «x.img» файла default.dat: его загружает сама игра, и новым архивом он "
     "быть не может. Укажите другое имя нового архива",
     "The line “x.img” of default.dat names an archive of this name: the game loads it as its own, so it cannot be "
     "the new archive. Choose another name for the new archive"},
    {"NoKindTicked", NoKindTicked, SplitError(K::NoKindTicked),
     "Не отмечен ни один тип файлов, переносить в новый архив нечего. Отметьте нужные типы файлов",
     "No kind of file is ticked, so there is nothing to move to the new archive. Tick the kinds to move"},
    {"NothingToMove", NothingToMove, SplitError(K::NothingToMove),
     "В архиве «x.img» нет файлов отмеченных типов, которые можно перенести в новый архив, поэтому разбиение не "
     "начато. Ничего не изменено",
     "“x.img” holds no file of the ticked kinds that can move to the new archive, so the split was not started. "
     "Nothing was changed"},
    {"MergeUnderWay", MergeUnderWay, SplitError(K::MergeUnderWay),
     "Возврат файлов из архива «x.img» был прерван и не завершён. Сначала завершите его: выберите «Вернуть файлы в "
     "gta3.img» ещё раз. Разбиение не начато",
     "Moving the files of “x.img” back was stopped before it finished. Finish it first: choose “Move files back into "
     "gta3.img” again. The split was not started"},
    {"UndoFailed", UndoFailed, Unfinished(K::UndoFailed, TRunAction::Split),
     "Разбиение не удалось, и отменить уже сделанное в архиве «x.img» не получилось. Игра загружает файлы как "
     "прежде. Запустите разбиение ещё раз, и оно будет завершено. Причина: Ошибка записи в файл «gta.dat»: "
     "недостаточно места на диске",
     "The split failed, and what it had done to “x.img” could not be undone. The game loads its files as before. "
     "Start the split again and it will finish. Reason: Could not write to “gta.dat”: not enough space on the disk"},
    {"FolderProtected", FolderProtected, SplitError(K::FolderProtected),
     "Папка игры защищена: этому пользователю нельзя создавать файлы в папке «x.img». Разбиение не начато, ничего "
     "не изменено",
     "The game folder is protected: this user may not create files in “x.img”. The split was not started, and "
     "nothing was changed"},
    {"MergeFolderProtected", MergeFolderProtected, MergeError(K::FolderProtected),
     "Папка игры защищена: этому пользователю нельзя создавать файлы в папке «x.img». Файлы не возвращены, ничего "
     "не изменено",
     "The game folder is protected: this user may not create files in “x.img”. Nothing was moved back, and nothing "
     "was changed"},
    {"ElevateOffer", ElevateOffer, Plain(ElevateOffer),
     "<1>.\r\rЗапустить Brisvane ещё раз с правами администратора для этой папки игры?",
     "<1>.\r\rStart Brisvane again with administrator rights for this game folder?"},
    {"ElevateFailed", ElevateFailed, Plain(ElevateFailed), "Не удалось запустить Brisvane с правами администратора: <1>",
     "Brisvane could not be started with administrator rights: <1>"},
    {"WithCause", WithCause, Plain(WithCause), "<1>. Причина: <2>", "<1>. Reason: <2>"},
    // The way back words its refusals for itself.
    {"MergeNameInvalid", MergeNameInvalid, MergeError(K::NameHasSeparator),
     "Недопустимое имя архива для возврата файлов: «x.img». Укажите только имя файла: символы / и \\ в имени не "
     "допускаются",
     "Invalid name for the archive to move back: “x.img”. Enter a file name only: / and \\ are not allowed in it"},
    {"MergeNameBlank", MergeNameBlank, MergeError(K::NameBlank),
     "Имя архива для возврата файлов не может состоять из одних пробелов",
     "The name of the archive to move back cannot be blanks only"},
    {"MergeNameIsSource", MergeNameIsSource, MergeError(K::NameIsSource, "GTA3.IMG"),
     "Недопустимое имя архива для возврата файлов: «GTA3.IMG». Это сам архив gta3.img, вернуть его файлы в него же "
     "нельзя",
     "Invalid name for the archive to move back: “GTA3.IMG”. That is gta3.img itself: its files cannot be moved back "
     "into it"},
    {"MergeRecordPlaceTaken", MergeRecordPlaceTaken, MergeError(K::RecordPlaceTaken),
     "Файл «x.img» создан не Brisvane: он лежит там, где возврат файлов хранит свою запись. Файл оставлен как есть, "
     "файлы не возвращены. Переименуйте его и попробуйте снова",
     "“x.img” is not Brisvane's: it stands where moving the files back keeps its record. It was left alone, and "
     "nothing was moved back. Rename it, then try again"},
    {"MergeNameIsGameArchive", MergeNameIsGameArchive, MergeError(K::NameIsGameArchive, "player.img"),
     "Недопустимое имя архива для возврата файлов: «player.img». Это собственный архив игры, его файлы в gta3.img не "
     "возвращаются",
     "Invalid name for the archive to move back: “player.img”. That is one of the game's own archives: its files are "
     "not moved into gta3.img"},
    {"MergeGtaDatMissing", MergeGtaDatMissing, MergeError(K::GtaDatMissing),
     "Не найден файл «x.img». Без него нельзя узнать, загружает ли игра архив, поэтому возврат файлов не начат",
     "File “x.img” not found. Without it there is no telling whether the game loads the archive, so nothing was moved "
     "back"},
    {"MergeGtaDatEmpty", MergeGtaDatEmpty, MergeError(K::GtaDatEmpty),
     "Файл «x.img» пуст: в нём нет ни одной строки, и архив в нём не указан. Ничего не изменено",
     "“x.img” is empty: it holds no line, so it does not name the archive. Nothing was changed"},
    {"MergeGtaDatHasZeroByte", MergeGtaDatHasZeroByte, MergeError(K::GtaDatHasZeroByte),
     "В файле «x.img» есть нулевой байт: игра не читает текст после него, и при перезаписи он был бы потерян. Файл не "
     "изменён, возврат файлов не начат",
     "“x.img” holds a zero byte: the game reads no text after it, and rewriting the file would lose that text. The "
     "file was not changed, and nothing was moved back"},
    {"MergeNamedByDefaultDat", MergeNamedByDefaultDat, MergeError(K::NamedByDefaultDat, "IMG MODELS\\GTA3_2.IMG"),
     "Архив указан в строке «IMG MODELS\\GTA3_2.IMG» файла default.dat. Эта строка принадлежит самой игре, а не "
     "Brisvane, поэтому файлы не возвращены. Ничего не изменено",
     "The line “IMG MODELS\\GTA3_2.IMG” of default.dat names the archive. That line is the game's own, not "
     "Brisvane's, so the files were not moved back. Nothing was changed"},
    {"MergeWouldShow", MergeWouldShow, MergeError(K::MergeWouldShow, "body.dff (MODELS\\PLAYER.IMG)"),
     "После возврата игра нашла бы файл «body.dff (MODELS\\PLAYER.IMG)», которого она сейчас не загружает, поэтому "
     "файлы не возвращены. Ничего не изменено",
     "After moving the files back the game would find “body.dff (MODELS\\PLAYER.IMG)”, which it does not load now, "
     "so the files were not moved back. Nothing was changed"},
    {"MergeUnfinished", MergeUnfinished, Unfinished(K::MergeUnfinished, TRunAction::Merge),
     "Файлы из архива «x.img» уже перенесены в gta3.img, но завершить возврат не удалось. Игра загружает файлы как "
     "прежде. Выберите «Вернуть файлы в gta3.img» ещё раз, и возврат будет завершён. Причина: Ошибка записи в файл "
     "«gta.dat»: недостаточно места на диске",
     "The files of “x.img” are in gta3.img already, but moving them back could not finish. The game loads its files "
     "as before. Choose “Move files back into gta3.img” again and it will finish. Reason: Could not write to "
     "“gta.dat”: not enough space on the disk"},
    // The same refusals as brisvane-cli words them, where the advice differs; what a merge finds nothing to do.
    {"NoKindTickedCli", NoKindTickedCli,
     Describe([] { return std::make_exception_ptr(TRunError(K::NoKindTicked, "x.img")); }, TFrontEnd::CommandLine),
     "Не выбран ни один тип файлов, переносить в новый архив нечего. Укажите нужные типы файлов в --kinds",
     "No kind of file is chosen, so there is nothing to move to the new archive. Name the kinds to move "
     "with --kinds"},
    {"MergeUnderWayCli", MergeUnderWayCli,
     Describe([] { return std::make_exception_ptr(TRunError(K::MergeUnderWay, "x.img")); }, TFrontEnd::CommandLine),
     "Возврат файлов из архива «x.img» был прерван и не завершён. Сначала завершите его: запустите brisvane-cli "
     "merge ещё раз. Разбиение не начато",
     "Moving the files of “x.img” back was stopped before it finished. Finish it first: run brisvane-cli merge "
     "again. The split was not started"},
    {"MergeUnfinishedCli", MergeUnfinishedCli,
     Unfinished(K::MergeUnfinished, TRunAction::Merge, TFrontEnd::CommandLine),
     "Файлы из архива «x.img» уже перенесены в gta3.img, но завершить возврат не удалось. Игра загружает файлы как "
     "прежде. Запустите brisvane-cli merge ещё раз, и возврат будет завершён. Причина: Ошибка записи в файл "
     "«gta.dat»: недостаточно места на диске",
     "The files of “x.img” are in gta3.img already, but moving them back could not finish. The game loads its files "
     "as before. Run brisvane-cli merge again and it will finish. Reason: Could not write to “gta.dat”: not enough "
     "space on the disk"},
    {"NothingToMerge", NothingToMerge, Plain(NothingToMerge),
     "Возвращать нечего: архива <1> нет (возврат файлов удаляет его). Архивы, которые загружает игра, "
     "перечисляет <2>",
     "Nothing to move back: there is no archive <1> (moving its files back removes it). <2> lists the archives the "
     "game loads"},
    {"SplitErrorOther", SplitErrorOther, SplitError(static_cast<K>(99)), "Ошибка разбиения архива: x.img",
     "Could not split the archive: x.img"},

    // The check of the game.
    {"CheckCaption", CheckCaption, Filled(CheckCaption),
     "Проверка игры",
     "Check of the game"},
    {"CheckHeader", CheckHeader, Filled(CheckHeader),
     "Папка игры проверена так, как её загружает игра: ни один файл не изменён.",
     "The game folder checked as the game loads it: no file was changed."},
    {"CheckArchives", CheckArchives, Filled(CheckArchives),
     "Архивы, которые загружает игра, по порядку:",
     "The archives the game loads, in order:"},
    {"CheckArchive", CheckArchive, Filled(CheckArchive),
     "<1>. <2>: <3>",
     "<1>. <2>: <3>"},
    {"CheckArchiveRead", CheckArchiveRead, Filled(CheckArchiveRead),
     "файлов: <1>, <2>",
     "<1> files, <2>"},
    {"CheckStreamedRight", CheckStreamedRight, Filled(CheckStreamedRight),
     "игра читает его таким, как он выглядит",
     "the game reads it as it looks"},
    {"CheckMissing", CheckMissing, Filled(CheckMissing),
     "такого файла нет: игра занимает под него слот и ничего из него не загружает",
     "there is no such file: the game takes its slot and loads nothing from it"},
    {"CheckNotLoaded", CheckNotLoaded, Filled(CheckNotLoaded),
     "не загружается: он стоит за последним из <1> слотов игры",
     "not loaded: it comes past the last of the game's <1> slots"},
    {"CheckAfterIpl", CheckAfterIpl, Filled(CheckAfterIpl),
     "не загружается: его строка стоит после первой строки IPL, он занимает слот, но игра не читает его каталог",
     "not loaded: its line comes after the first IPL line, so it takes a slot, but the game never reads its "
     "directory"},
    {"CheckList", CheckList, Filled(CheckList),
     "список IMGLIST, который читает fastman92 limit adjuster: архивы из него Brisvane прочитать не может",
     "an IMGLIST list, which fastman92's limit adjuster reads: Brisvane cannot read the archives it names"},
    {"CheckNoSlot", CheckNoSlot, Filled(CheckNoSlot),
     "своего слота не осталось: игра даёт ему слот 0 и читает одежду CJ из gta3.img",
     "no slot of its own is left: the game gives it slot 0 and reads CJ's clothes from gta3.img"},
    {"CheckEnhanced", CheckEnhanced, Filled(CheckEnhanced),
     "архив расширенного формата fastman92 (VERF), оставлен как есть",
     "an archive of fastman92's enhanced format (VERF), left as it is"},
    {"CheckVersion1", CheckVersion1, Filled(CheckVersion1),
     "архив версии 1 (с файлом .dir), игра его здесь не читает",
     "an archive of version 1 (with a .dir file), which the game does not read here"},
    {"CheckInvalid", CheckInvalid, Filled(CheckInvalid),
     "не архив IMG версии 2: <1>",
     "not a valid IMG archive of version 2: <1>"},
    {"CheckUnreadable", CheckUnreadable, Filled(CheckUnreadable),
     "не удалось прочитать: <1>",
     "could not be read: <1>"},
    {"CheckClothes", CheckClothes, Filled(CheckClothes),
     "одежда CJ, в собственном каталоге",
     "CJ's clothes, in a directory of their own"},
    {"CheckBroken", CheckBroken, Filled(CheckBroken),
     "битых связей: <1>",
     "broken links: <1>"},
    {"CheckHeldBetween", CheckHeldBetween, Filled(CheckHeldBetween),
     "дублей между связанными файлами: <1>",
     "files held twice between linked files: <1>"},
    {"CheckRemoved", CheckRemoved, Filled(CheckRemoved),
     "удалённых записей каталога: <1>",
     "removed directory slots: <1>"},
    {"CheckEmpty", CheckEmpty, Filled(CheckEmpty),
     "файлов размером 0: <1>",
     "files of size 0: <1>"},
    {"CheckGaps", CheckGaps, Filled(CheckGaps),
     "пустот: <1> КБ",
     "gaps: <1> KB"},
    {"CheckSecondSizes", CheckSecondSizes, Filled(CheckSecondSizes),
     "вторых полей размера: <1>",
     "second size fields: <1>"},
    {"CheckNames", CheckNames, Filled(CheckNames),
     "имён, которые игра читает иначе: <1>",
     "names the game reads otherwise: <1>"},
    {"CheckNamesRead", CheckNamesRead, Filled(CheckNamesRead),
     "Имена, которые игра читает иначе, чем они выглядят: <1>",
     "Names the game reads otherwise than they look: <1>"},
    {"CheckNameRead", CheckNameRead, Filled(CheckNameRead),
     "<1>, <2>: <3>",
     "<1>, <2>: <3>"},
    {"NameNoDot", NameNoDot, Filled(NameNoDot),
     "в имени нет точки: игра не находит в нём тип и пропускает файл",
     "it has no dot: the game reads no kind from it and skips it"},
    {"NameDotPast20", NameDotPast20, Filled(NameDotPast20),
     "до первой точки больше 20 знаков: игра не находит в имени тип и пропускает файл",
     "more than 20 characters come before its first dot: the game reads no kind from it and skips it"},
    {"NameFills24Skipped", NameFills24Skipped, Filled(NameFills24Skipped),
     "имя занимает все 24 байта: игра читает лишь первые 23 (<1>) и пропускает файл",
     "its name fills all 24 bytes: the game reads only the first 23 (<1>) and skips it"},
    {"NameFills24As", NameFills24As, Filled(NameFills24As),
     "имя занимает все 24 байта: игра читает лишь первые 23 (<1>), как <2>",
     "its name fills all 24 bytes: the game reads only the first 23 (<1>) as <2>"},
    {"NameOtherKind", NameOtherKind, Filled(NameOtherKind),
     "игра берёт тип из трёх букв после первой точки, «<1>», а это ни один из DFF TXD COL IPL DAT IFP RRR "
     "SCM, и пропускает файл",
     "the game reads its kind from the three letters after its first dot, “<1>”, none of DFF TXD COL IPL "
     "DAT IFP RRR SCM, and skips it"},
    {"NameFirstDot", NameFirstDot, Filled(NameFirstDot),
     "игра берёт тип от первой точки: <1> для неё <2>",
     "the game reads its kind from the first dot: <1> is <2>"},
    {"NameKindPrefix", NameKindPrefix, Filled(NameKindPrefix),
     "игра сравнивает лишь три буквы после точки: <1> для неё <2>",
     "the game reads only three letters after the dot: <1> is <2>"},
    {"NameDatNumber", NameDatNumber, Filled(NameDatNumber),
     "номер файла путей игра читает с шестого знака: <1> для неё <2>",
     "the game reads the number of path nodes from its sixth character on: <1> is <2>"},
    {"NameDatNoNumber", NameDatNoNumber, Filled(NameDatNoNumber),
     "после пятого знака нет номера: на какое место путей игра его положит, не определено",
     "no number follows its fifth character: the game's slot for these path nodes is undefined"},
    {"NameDatOutOfRange", NameDatOutOfRange, Filled(NameDatOutOfRange),
     "у игры пути с номерами от 0 до 63: <1> для неё <2>, и он ложится на место файла другого типа",
     "the game has path nodes 0 to 63: <1> is <2> and lands on another kind's slot"},
    {"TakenDff", TakenDff, Filled(TakenDff),
     "модель <1>",
     "model <1>"},
    {"TakenTxd", TakenTxd, Filled(TakenTxd),
     "словарь текстур <1>",
     "texture dictionary <1>"},
    {"TakenCol", TakenCol, Filled(TakenCol),
     "файл коллизий <1>",
     "collision file <1>"},
    {"TakenIpl", TakenIpl, Filled(TakenIpl),
     "файл расстановки <1>",
     "placement file <1>"},
    {"TakenDat", TakenDat, Filled(TakenDat),
     "пути <1>",
     "path nodes <1>"},
    {"TakenIfp", TakenIfp, Filled(TakenIfp),
     "файл анимаций <1>",
     "animation file <1>"},
    {"TakenRrr", TakenRrr, Filled(TakenRrr),
     "запись маршрута <1>",
     "car recording <1>"},
    {"TakenScm", TakenScm, Filled(TakenScm),
     "скрипт <1>",
     "script <1>"},
    {"CheckLinksMean", CheckLinksMean, Filled(CheckLinksMean),
     "Битая связь: игра читает файл вместе со следующим за одно чтение и отдаёт следующему чужие байты "
     "(пропавшие текстуры, сломанные модели, вылеты). Дубль лежит между двумя связанными файлами; "
     "удалённую запись игра читает с начала архива. brisvane-cli check называет каждый такой файл.",
     "A broken link: the game reads a file together with the next one in a single read and hands the next "
     "one other bytes (missing textures, broken models, crashes). A file held twice lies between two "
     "linked files; the game reads a removed slot at the start of the archive. brisvane-cli check names "
     "each such file."},
    {"CheckIdeFiles", CheckIdeFiles, Filled(CheckIdeFiles),
     "Файлы IDE: прочитано <1> из <2>",
     "IDE files: <1> of <2> read"},
    {"CheckIdeMissing", CheckIdeMissing, Filled(CheckIdeMissing),
     "<1> (<2>, строка <3>): не найден, игра не сможет его прочитать",
     "<1> (<2>, line <3>): not found, the game cannot read it"},
    {"CheckIdeUnreadable", CheckIdeUnreadable, Filled(CheckIdeUnreadable),
     "<1> (<2>, строка <3>): не удалось прочитать: <4>",
     "<1> (<2>, line <3>): could not be read: <4>"},
    {"CheckIdeLate", CheckIdeLate, Filled(CheckIdeLate),
     "<1> (<2>, строка <3>): после первой строки IPL: когда игра читает архивы, его модели ещё не описаны",
     "<1> (<2>, line <3>): after the first IPL line: its models are not defined yet when the game reads "
     "the archives"},
    {"CheckPools", CheckPools, Filled(CheckPools),
     "Пулы игры: предел, занято, свободно:",
     "The game's pools: limit, used, left:"},
    {"CheckPool", CheckPool, Filled(CheckPool),
     "<1>: <2>, <3>, <4>",
     "<1>: <2>, <3>, <4>"},
    {"CheckUncountedIde", CheckUncountedIde, Filled(CheckUncountedIde),
     "<1>: <2>, не подсчитано: прочитаны не все файлы IDE",
     "<1>: <2>, not counted: not every IDE file could be read"},
    {"CheckUncountedPlayer", CheckUncountedPlayer, Filled(CheckUncountedPlayer),
     "<1>: <2>, не подсчитано: не удалось прочитать player.img",
     "<1>: <2>, not counted: player.img could not be read"},
    {"CheckByAdjuster", CheckByAdjuster, Filled(CheckByAdjuster), "<1> (предел задан fastman92 limit adjuster)",
     "<1> (the limit set by fastman92 limit adjuster)"},
    {"CheckAdjusterNotOnBuild", CheckAdjusterNotOnBuild, Filled(CheckAdjusterNotOnBuild),
     "<1>: fastman92 limit adjuster задаёт <2> = <3>, но в этой сборке игры он пределов не поднимает: учтён предел "
     "игры",
     "<1>: fastman92 limit adjuster sets <2> = <3>, but on this build of the game it raises no limit: the game's own "
     "is counted"},
    {"CheckAdjusterPatchOff", CheckAdjusterPatchOff, Filled(CheckAdjusterPatchOff),
     "<1>: fastman92 limit adjuster задаёт <2> = <3>, но это действует только при «Apply ID limit patch = 1»: учтён "
     "предел игры",
     "<1>: fastman92 limit adjuster sets <2> = <3>, which counts only with “Apply ID limit patch = 1”: the game's own "
     "is counted"},
    {"CheckAdjusterUnsure", CheckAdjusterUnsure, Filled(CheckAdjusterUnsure),
     "<1>: fastman92 limit adjuster задаёт <2> = <3>; поднимает ли он этот предел в сборке <4>, Brisvane неизвестно: "
     "учтён предел игры",
     "<1>: fastman92 limit adjuster sets <2> = <3>; whether it raises this limit on the <4> executable Brisvane cannot "
     "tell: the game's own is counted"},
    {"CheckPoolExtraObjects", CheckPoolExtraObjects, Filled(CheckPoolExtraObjects),
     "Модели (DFF) без описания в файлах IDE",
     "Models (DFF) without a definition in the IDE files"},
    {"CheckPoolTxd", CheckPoolTxd, Filled(CheckPoolTxd),
     "Словари текстур (TXD)",
     "Texture dictionaries (TXD)"},
    {"CheckPoolCol", CheckPoolCol, Filled(CheckPoolCol),
     "Файлы коллизий (COL)",
     "Collision files (COL)"},
    {"CheckPoolIpl", CheckPoolIpl, Filled(CheckPoolIpl),
     "Файлы расстановки (IPL)",
     "Placement files (IPL)"},
    {"CheckPoolDat", CheckPoolDat, Filled(CheckPoolDat),
     "Файлы путей (DAT)",
     "Path node files (DAT)"},
    {"CheckPoolIfp", CheckPoolIfp, Filled(CheckPoolIfp),
     "Файлы анимаций (IFP)",
     "Animation files (IFP)"},
    {"CheckPoolRrr", CheckPoolRrr, Filled(CheckPoolRrr),
     "Записи маршрутов машин (RRR)",
     "Car recordings (RRR)"},
    {"CheckPoolScm", CheckPoolScm, Filled(CheckPoolScm),
     "Подгружаемые скрипты (SCM)",
     "Streamed scripts (SCM)"},
    {"CheckPoolClothes", CheckPoolClothes, Filled(CheckPoolClothes),
     "Одежда CJ в player.img",
     "CJ's clothes in player.img"},
    {"CheckPoolSlots", CheckPoolSlots, Filled(CheckPoolSlots),
     "Слоты архивов",
     "Archive slots"},
    {"CheckOver", CheckOver, Filled(CheckOver),
     "<1>: не помещается: <2>. <3>",
     "<1>: past the limit: <2>. <3>"},
    {"CheckOverDat", CheckOverDat, Filled(CheckOverDat),
     "<1>: с номером вне 0–63: <2>. <3>",
     "<1>: numbered outside 0 to 63: <2>. <3>"},
    {"CheckDropped", CheckDropped, Filled(CheckDropped),
     "Игра молча пропускает то, что не помещается:",
     "The game leaves out what does not fit, without a word:"},
    {"CheckCrashes", CheckCrashes, Filled(CheckCrashes),
     "Игра вылетает при загрузке, на первом из них:",
     "The game crashes while it loads, at the first of them:"},
    {"CheckPastArray", CheckPastArray, Filled(CheckPastArray),
     "Игра не проверяет предел и пишет за конец своего массива: вылет или случайные поломки:",
     "The game checks no limit and writes past the end of its array: it crashes, or breaks at random:"},
    {"CheckOtherKind", CheckOtherKind, Filled(CheckOtherKind),
     "Игра записывает каждый поверх файла другого вида:",
     "The game registers each over a file of another kind:"},
    {"CheckSlotsDropped", CheckSlotsDropped, Filled(CheckSlotsDropped),
     "Игра отбрасывает строку IMG за последним слотом; player.img за ним получает слот 0, и одежда CJ "
     "читается из gta3.img:",
     "The game drops an IMG line past its last slot; player.img past it gets slot 0, and CJ's clothes are "
     "read from gta3.img:"},
    {"CheckItem", CheckItem, Filled(CheckItem),
     "<1>: <2>",
     "<1>: <2>"},
    {"CheckItemIde", CheckItemIde, Filled(CheckItemIde),
     "<1> (указан в <2>)",
     "<1> (named by <2>)"},
    {"CheckItemGame", CheckItemGame, Filled(CheckItemGame),
     "<1> (собственный игры)",
     "<1> (the game's own)"},
    {"CheckMore", CheckMore, Filled(CheckMore),
     "… и ещё <1>",
     "… and <1> more"},
    {"CheckTooLongIpl", CheckTooLongIpl, Filled(CheckTooLongIpl),
     "<1>: имён из 18 символов и длиннее, больше поля игры: <2>. Игра пишет за его конец:",
     "<1>: names of 18 characters or more, too long for the game's field: <2>. The game writes past it:"},
    {"CheckTooLongIfp", CheckTooLongIfp, Filled(CheckTooLongIfp),
     "<1>: имён из 16 символов и длиннее, больше поля игры: <2>. Игра обрезает их и может потом не найти:",
     "<1>: names of 16 characters or more, too long for the game's field: <2>. The game cuts them and may "
     "not find them again:"},
    {"CheckAllWell", CheckAllWell, Filled(CheckAllWell),
     "Игра загружает все архивы такими, как они выглядят, и во всех пулах есть место.",
     "The game loads every archive as it looks, and every pool has room."},
    {"CheckProblems", CheckProblems, Filled(CheckProblems),
     "Игра загружает эту папку не такой, какой она выглядит (см. выше).",
     "The game loads this folder otherwise than it looks (see above)."},

    // Anything else.
    {"Cancelled", Cancelled, Describe([] { return std::make_exception_ptr(TOperationCancelled()); }),
     "Операция прервана. Все файлы игры остались прежними", "The operation was stopped. Every file of the "
     "game is as it was"},
    {"OutOfMemory", OutOfMemory, Describe([] { return std::make_exception_ptr(std::bad_alloc()); }),
     "Недостаточно памяти для выполнения операции", "Not enough memory to carry out the operation"},
    {"OtherError", OtherError, Describe([] { return std::make_exception_ptr(std::runtime_error("odd failure")); }),
     "Ошибка: odd failure", "Error: odd failure"},
};

// Needs no set-up of its own: each row brings all it needs in its Make function. The class exists
// to carry the parameter type and to give the tests their suite name.
class MessageTest : public ::testing::TestWithParam<TMessageCase> {};

// Compares the complete text, character for character, so a changed comma, space or line break
// fails as surely as a changed word. Anyone who rewords a message has to change the row along with
// the catalogue.
TEST_P(MessageTest, ReadsAsTheWindowShowsItInBothLanguages) {
  // Both checks are EXPECTs, so a Russian text that is off does not keep the English one from
  // being compared in the same run. Make is called separately for each language.
  EXPECT_EQ(GetParam().Make(Ru()), GetParam().Russian);
  EXPECT_EQ(GetParam().Make(En()), GetParam().English);
}

// ValuesIn copies the rows out of the table. The third argument makes up the name of each test, so
// that a failure can be traced to its row, and one row can be run alone by a filter, without
// counting down the table.
INSTANTIATE_TEST_SUITE_P(Messages, MessageTest, ::testing::ValuesIn(MessageCases), TLabelName());

// Guards the table itself: a message added to the catalogues without a row here fails, and its key
// is named. Together with the check that both catalogues hold every key, a new message has to have
// two texts and a row that shows them.
TEST(Messages, TheTableReadsEveryKey) {
  std::set<TMsg> read;
  // Several rows may read one key, such as StatusFoundBuild, and the set takes them as one. It is
  // the keys that are counted here, not the rows.
  for (const TMessageCase& c : MessageCases) read.insert(c.Key);
  // Goes through the enum and not through the catalogues, so a key without any text would be
  // reported here just the same.
  for (std::size_t k = 0; k < MessageCount; ++k) {
    EXPECT_TRUE(read.count(static_cast<TMsg>(k))) << "no row reads " << MessageKeyName(static_cast<TMsg>(k));
  }
}

// ---------------------------------------------------------------- errors, sizes, the error box

// The window adds a full stop when the last character sorts after "."; a text
// that ends in a closing bracket or quote would then read badly.
void ExpectEndsReadably(const std::string& text) {
  // back() on an empty string is undefined, so the function must stop here. ASSERT_FALSE returns
  // from this helper alone; the calling test goes on with its next text.
  ASSERT_FALSE(text.empty());
  // This is the last byte, not the last character: for a Cyrillic letter it is the second half of
  // its two UTF-8 bytes.
  const char last = text.back();
  // Three endings pass: a full stop, after which nothing is added; a byte from 0x80 up, the end of
  // a UTF-8 character such as a Cyrillic letter; and a Latin letter or digit. ASCII punctuation
  // and brackets fail. The casts keep negative char values out of the comparison and out of
  // std::isalnum.
  EXPECT_TRUE(last == '.' || static_cast<unsigned char>(last) >= 0x80 || std::isalnum(static_cast<unsigned char>(last)))
      << text;
}

#ifdef _WIN32
// Windows reports its own error codes here, not errno values. 32 is the sharing violation, a file
// that another program holds open, and the catalogue has a reason for exactly that.
constexpr int AccessDenied = 5, NotFound = 2, WriteProtected = 19, Shared = 32;
#else
// The same four situations as errno values. EBUSY says only that the file is busy and not who
// holds it, so its expected reason differs from the one on Windows.
constexpr int AccessDenied = EACCES, NotFound = ENOENT, WriteProtected = EROFS, Shared = EBUSY;
#endif

// Pairs a code of the platform with the key of the reason expected for it. The key and not the
// text is stored, so one table serves both languages.
struct TSystemCase {
  // The system's number as the failed call reports it: a Windows error code or an errno value,
  // depending on the platform the test is built for.
  int Code;
  // Looked up in the catalogue of the language under test when the expected text is put together.
  TMsg Reason;
};

// Checks which reason a system code leads to. The wording of each reason has its row in the table
// above; what is tested here is the choice, which depends on the platform.
TEST(Messages, SystemErrorsNameTheFileTheOperationAndTheReason) {
  // DiskFullCode is defined for each platform elsewhere, the next four just above. The entry for
  // Shared has to be written twice because the two platforms give a different reason, not merely a
  // different number.
  const TSystemCase table[] = {{DiskFullCode, TMsg::ReasonDiskFull},
                               {AccessDenied, TMsg::ReasonAccessDenied},
                               {NotFound, TMsg::ReasonFileNotFound},
                               {WriteProtected, TMsg::ReasonWriteProtected},
#ifdef _WIN32
                               {Shared, TMsg::ReasonHeldByProgram}
#else
                               {Shared, TMsg::ReasonBusy}
#endif
  };
  // Pointers, because a braced list cannot hold references and copying the messages objects would
  // serve no purpose. The same pattern is used in the tests that follow.
  for (const TMessages* messages : {&Ru(), &En()}) {
    for (const auto& c : table) {
      // The file, the operation and the kind stay the same for each code, so the last part of the
      // text is the only one that may change from one case to the next.
      const std::string text = messages->DescribeError(
          TIMGError(TIMGErrorKind::System, TIMGOperation::Write, "/g/models/gta3_2.img", c.Code));
      // The expected text is put together from the catalogue's own parts: the quoted path goes
      // into the operation's template, then a colon and the reason. For AccessDenied in English
      // that gives "Could not write to “/g/models/gta3_2.img”: access denied".
      EXPECT_EQ(text, messages->Format(TMsg::OpWrite, {messages->Format(TMsg::Quoted, {"/g/models/gta3_2.img"})}) +
                          ": " + messages->Text(c.Reason));
      // Matters for the box that shows the error, which adds its own full stop. A reason that ends
      // in a bracket or other ASCII punctuation would fail here.
      ExpectEndsReadably(text);
    }
  }
}

// For a code without a reason in the catalogue the message gives the number and the system's own
// words for it, so that an unusual failure can still be looked up.
TEST(Messages, AnUncommonSystemErrorFallsBackToTheSystemsText) {
  // A number picked to lie outside the codes that have a reason of their own. The short file name
  // "f" keeps the expected text readable.
  const TIMGError error(TIMGErrorKind::System, TIMGOperation::Open, "f", 99999);
  // The words in brackets come from the operating system and differ between platforms and perhaps
  // with its language, so they are asked for here through SystemReason and not written out. The
  // sentence around them is fixed.
  EXPECT_EQ(Ru().DescribeError(error), "Не удалось открыть файл «f»: системная ошибка 99999 (" + SystemReason(99999) + ")");
  // The same words of the system stand in the English message: that part is not translated, only
  // what surrounds it.
  EXPECT_EQ(En().DescribeError(error), "Could not open “f”: system error 99999 (" + SystemReason(99999) + ")");
}

// Makes sure that no error kind falls back to a shared text: each kind's message is put into a
// set, and the set must end up with as many texts as there were kinds.
TEST(Messages, EveryErrorKindHasItsOwnTextInEachLanguage) {
  for (const TMessages* messages : {&Ru(), &En()}) {
    // Started anew for each language, because the final count is that of one language's texts.
    std::set<std::string> texts;
    // Starts at 1, so the kind with the value 0 is left out, and runs up to and including
    // EnhancedFormat. A kind declared after that one would need the bound moved here and in the
    // sum at the end.
    for (int k = 1; k <= static_cast<int>(TIMGErrorKind::EnhancedFormat); ++k) {
      // The operation and the file are the same for each kind, so two texts can differ only by
      // their reasons. That is what lets the set show two kinds that share one.
      const std::string text =
          messages->DescribeError(TIMGError(static_cast<TIMGErrorKind>(k), TIMGOperation::Validate, "gta3.img"));
      ExpectEndsReadably(text);
      // A text that is there already does not make the set grow, so a repeat shows up as a total
      // that is too small.
      texts.insert(text);
    }
    // The kinds of a run start at 0, so this loop has MergeWouldHide + 1 passes. As above, the
    // last kind is written out as the bound.
    for (int k = 0; k <= static_cast<int>(TRunErrorKind::MergeWouldHide); ++k) {
      const auto kind = static_cast<TRunErrorKind>(k);
      // The number makes the subject easy to find in the text and easy to trace back to its kind
      // when a check fails.
      const std::string subject = "subject-" + std::to_string(k);
      // Made without an action, a detail or a limit, so each kind is worded as a split words it,
      // and a kind that takes a detail has to cope with an empty one.
      const std::string text = messages->DescribeError(TRunError(kind, subject));
      // The one kind whose text does not quote the name, since a name of nothing but blanks would
      // show as empty quotes: "The new archive's name cannot be blanks only".
      if (kind != TRunErrorKind::NameBlank) {
        // For the other kinds the message has to say which file, archive, folder or name it is
        // about, or the user could not act on it.
        EXPECT_TRUE(Contains(text, subject)) << text;
      }
      ExpectEndsReadably(text);
      texts.insert(text);
    }
    // The first loop adds as many texts as the value of EnhancedFormat, since it starts at 1; the
    // second adds MergeWouldHide + 1, since it starts at 0. The sum is the number of kinds
    // visited, and a smaller set means that two of them read the same.
    EXPECT_EQ(texts.size(), static_cast<std::size_t>(TIMGErrorKind::EnhancedFormat) +
                                static_cast<std::size_t>(TRunErrorKind::MergeWouldHide) + 1);
  }
}

// One size and its text in each language. Two things differ between the languages: the decimal
// mark, a comma in Russian, and the unit, Mb against MB.
struct TSizeCase {
  // Sectors of 2 KiB, the unit in which an archive's length is kept, so 512 of them make one
  // mebibyte.
  std::int64_t Sectors;
  const char* Russian;
  const char* English;
};

// The size is the archive's true size in mebibytes (512 sectors), rounded
// to the nearest: one decimal below 10, whole numbers from there.
// A checked game as the window shows it: gta3.img with a broken link, a
// removed slot and a gap; gta_int.img missing; an enhanced archive;
// player.img; an IDE file missing; twelve collision files past the limit (ten
// named) and a placement file's name too long.
TGameCheck CheckedGame() {
  // Filled by hand, without reading a folder, so that each kind of finding turns up once in a
  // report of bearable length. The numbers in the expected texts further down all come from here.
  TGameCheck game;
  // Shortens the list below to the four values that matter. What an archive holds is not set here:
  // the report takes that from the checks and directories with the same index.
  const auto archive = [](const char* name, TArchiveOrigin origin, std::size_t line, bool registers) {
    TGameArchive a;
    a.Name = name;
    a.Origin = origin;
    a.Line = line;
    // Says whether the archive's entries are entered among the game's files. It is false for
    // player.img, whose entries stay in a directory of their own, and the report says so in its
    // line.
    a.Registers = registers;
    return a;
  };
  // In the order of loading, which gives the numbers 1 to 4 in the report. Three are the game's
  // own and one comes from gta.dat. The places here are the indexes used for the checks and
  // directories below.
  game.Archives = {archive("MODELS\\GTA3.IMG", TArchiveOrigin::Fixed, 0, true),
                   archive("MODELS\\GTA_INT.IMG", TArchiveOrigin::Fixed, 0, true),
                   archive("MODELS\\NEW.IMG", TArchiveOrigin::GtaDat, 1, true),
                   archive("MODELS\\PLAYER.IMG", TArchiveOrigin::Fixed, 0, false)};
  // Checks and Directories run parallel to Archives: element i of each is about archive i. All
  // three need the same length, even where an archive is missing and has no directory to read.
  game.Checks.resize(4);
  game.Directories.resize(4);
  // Twelve, so that the list of files past the limit gets longer than the ten the report names,
  // and its end has to read "and 2 more".
  for (int i = 0; i < 12; ++i) {
    TDirEntry e;
    // Neighbouring places, one sector each, beginning at sector 1. The report made from this game
    // does not look at the places; what it finds wrong is set by hand further down.
    e.Offset = i + 1;
    e.Size = 1;
    // Gives c0.col to c11.col. The report finds the names by index in this directory, so the order
    // here decides which ten of them are listed.
    e.Name = MakeEntryName(Numbered("c", i) + ".col");
    game.Directories[0].push_back(e);
  }
  // Taken after the resize above. Making the list longer later on would move its elements and
  // leave this reference dangling.
  TArchiveCheck& gta3 = game.Checks[0];
  gta3.State = TArchiveState::Ok;
  // Shown as "12 files". It matches the twelve entries made above, but is a number of its own: the
  // report does not count the directory to get it.
  gta3.Live = 12;
  // 3 MiB in bytes, shown as 3.0 MB in the archive's line. The size is given here in bytes, while
  // an archive's length elsewhere is in sectors.
  gta3.Bytes = 3 * 1048576;
  gta3.RemovedSlots = 1;
  // The space in the file that no entry uses: 2048 bytes, shown as "gaps: 2 KB".
  gta3.Room.Unreferenced = 2048;
  // The findings about streaming are optional, present for an archive that was examined. They have
  // to be created before anything can be put into them; the other three archives are left without
  // any.
  gta3.Streaming.emplace();
  // Two empty records are enough, as the report gives their number and leaves the names of the
  // files to brisvane-cli check. Together with the removed slot and the gap they give the
  // archive's line its three findings.
  gta3.Streaming->Broken.resize(2);
  // The report then says that the game takes the slot and loads nothing from the file. Sizes and
  // counts are left out, and they stay at their defaults here.
  game.Checks[1].State = TArchiveState::Missing;
  // Left as it is and explained in one phrase, like the missing one: neither has contents for the
  // report to count.
  game.Checks[2].State = TArchiveState::Enhanced;
  // Read properly, with two files and 4096 bytes, which round to 0.0 MB. In its line the remark
  // about CJ's clothes takes the place of findings, because Registers is false for it.
  game.Checks[3].State = TArchiveState::Ok;
  game.Checks[3].Live = 2;
  game.Checks[3].Bytes = 4096;
  // Nothing says that the file was found or read, so the report counts "0 of 1 read" and calls it
  // not found. Its place in gta.dat is shown so that the line can be put right.
  TIdeFile ide;
  ide.Name = "DATA\\MAPS\\GONE.IDE";
  ide.Line = 3;
  game.Definitions.Files.push_back(ide);
  // One entry for each pool in the order of the enum, so that a pool can be reached further down
  // by using its enum value as the index. The report lists them in the same order.
  for (int p = 0; p < PoolCount; ++p) {
    TPoolUse use;
    use.Pool = static_cast<TPool>(p);
    // The game's own limit, such as 255 for collision files or 475 for car recordings. The changes
    // below replace it in one case and leave it in the others.
    use.Limit = GamePoolLimit(use.Pool);
    // One used everywhere keeps the sums easy to check: what is left is the limit less one, unless
    // a pool is changed below.
    use.Used = 1;
    game.Pools.push_back(use);
  }
  // The first pool is the one for models without a definition. It depends on the IDE files, and
  // one of them could not be read, so the report gives its limit of 550 and says why the rest was
  // not counted.
  game.Pools[0].Counted = false;
  // Refers into the list of pools, as the two references further down do. The list is complete by
  // now; adding to it would make them invalid.
  TPoolUse& txd = game.Pools[static_cast<std::size_t>(TPool::TxdSlots)];
  txd.Limit = 6000;
  // The adjuster's value counts here, so Limit holds the raised 6000 and the report adds who set
  // it. What is left is 6000 - 1 = 5999.
  txd.LimitSource = TPoolLimitSource::Adjuster;
  txd.AdjusterValue = 6000;
  TPoolUse& rrr = game.Pools[static_cast<std::size_t>(TPool::RrrFiles)];
  // The adjuster's ini asks for a higher limit, but the setting that makes it count is off. Limit
  // stays at the game's 475, so 474 are left, and a separate note tells about the 600 that is not
  // in force.
  rrr.LimitSource = TPoolLimitSource::PatchOff;
  rrr.AdjusterValue = 600;
  TPoolUse& col = game.Pools[static_cast<std::size_t>(TPool::ColSlots)];
  // 12 more than the limit of 255, to agree with the twelve files listed as not fitting. The
  // report shows 0 left, not a negative number.
  col.Used = 267;
  // Decides which sentence introduces the files that do not fit. Games treat the pools differently
  // when they are full; for this one the report says that the game crashes at the first of them.
  col.Overflow = TOverflow::Crashes;
  // The first pair is an archive and an entry in its directory, here archive 0 and entries 0 to
  // 11. The report turns it into "MODELS\GTA3.IMG: c0.col" and so on, names the first ten and
  // counts the other two.
  for (int i = 0; i < 12; ++i) col.Over.push_back(TPoolItem{{0, i}, -1, {}, -1});
  // Names that are too long are a finding of their own: this pool is far from full, with 1 of 256
  // used, and is still reported. The item points at entry 0, so the name shown is c0.col; the
  // report does not measure it again.
  game.Pools[static_cast<std::size_t>(TPool::IplSlots)].TooLong.push_back(TPoolItem{{0, 0}, -1, {}, -1});
  // The limit of archives that goes with the reason below, and the number which that sentence
  // quotes: "the game loads 8 archives".
  game.Limit.Slots = 8;
  // The file with a hyphen in its name, to show that the report gives the executable's real name,
  // without its folder, and not a fixed gta_sa.exe.
  game.Limit.Executables = {{"/games/sa/gta-sa.exe", 6823936, TGameBuild::Steam30}};
  game.Limit.Build = TGameBuild::Steam30;
  // An adjuster that keeps this build from starting. The report puts the reason right after the
  // build, before the archives, because it affects everything that follows.
  game.Limit.Source = TLimitSource::BuildStops;
  return game;
}

// Compares the whole report in both languages, and so checks the order of its parts as well: the
// game and its limit, the archives, what broken links mean, the IDE files, the pools, the
// adjuster's notes, the files that do not fit, the names too long, and the verdict. Single phrases
// have rows in the table.
TEST(Messages, TheCheckOfTheGameReadsAsTheWindowShowsIt) {
  const TGameCheck game = CheckedGame();
  // The ten files named past the limit, built once for both languages, since the names of archives
  // and files are not translated.
  std::string items;
  // Ten and not twelve, because that is where the report stops naming and counts the rest. Each
  // item begins with its own line break, so the heading before the list ends without one.
  for (int i = 0; i < 10; ++i) items += "\r    MODELS\\GTA3.IMG: " + Numbered("c", i) + ".col";
  EXPECT_EQ(Ru().GameCheck(game),
            "Папка игры проверена так, как её загружает игра: ни один файл не изменён.\r"
            "Игра: Steam 3.0, gta-sa.exe\r"
            "fastman92 limit adjuster установлен, но сборку Steam 3.0 он не даёт запустить; без него игра загружает 8 "
            "архивов\r\r"
            "Архивы, которые загружает игра, по порядку:\r"
            "    1. MODELS\\GTA3.IMG: файлов: 12, 3,0 Mb; битых связей: 2; удалённых записей каталога: 1; пустот: "
            "2 КБ\r"
            "    2. MODELS\\GTA_INT.IMG: такого файла нет: игра занимает под него слот и ничего из него не загружает\r"
            "    3. MODELS\\NEW.IMG: архив расширенного формата fastman92 (VERF), оставлен как есть\r"
            "    4. MODELS\\PLAYER.IMG: файлов: 2, 0,0 Mb; одежда CJ, в собственном каталоге\r\r" +
                Ru().Text(TMsg::CheckLinksMean) +
                "\r\r"
                "Файлы IDE: прочитано 0 из 1\r"
                "    DATA\\MAPS\\GONE.IDE (gta.dat, строка 4): не найден, игра не сможет его прочитать\r\r"
                "Пулы игры: предел, занято, свободно:\r"
                "    Модели (DFF) без описания в файлах IDE: 550, не подсчитано: прочитаны не все файлы IDE\r"
                "    Словари текстур (TXD): 6000 (предел задан fastman92 limit adjuster), 1, 5999\r"
                "    Файлы коллизий (COL): 255, 267, 0\r"
                "    Файлы расстановки (IPL): 256, 1, 255\r"
                "    Файлы путей (DAT): 64, 1, 63\r"
                "    Файлы анимаций (IFP): 180, 1, 179\r"
                "    Записи маршрутов машин (RRR): 475, 1, 474\r"
                "    Подгружаемые скрипты (SCM): 82, 1, 81\r"
                "    Одежда CJ в player.img: 550, 1, 549\r"
                "    Слоты архивов: 8, 1, 7\r\r"
                "Записи маршрутов машин (RRR): fastman92 limit adjuster задаёт FILE_TYPE_RRR = 600, но это действует "
                "только при «Apply ID limit patch = 1»: учтён предел игры\r\r"
                "Файлы коллизий (COL): не помещается: 12. Игра вылетает при загрузке, на первом из них:" +
                items +
                "\r    … и ещё 2\r\r"
                "Файлы расстановки (IPL): имён из 18 символов и длиннее, больше поля игры: 1. Игра пишет за его "
                "конец:\r    MODELS\\GTA3.IMG: c0.col\r\r"
                "Игра загружает эту папку не такой, какой она выглядит (см. выше).");
  // The same report from the same object, so the two expected texts have to agree in each number
  // and name. The long paragraph about links is taken from the catalogue in both, as its wording
  // is checked by its row in the table.
  EXPECT_EQ(En().GameCheck(game),
            "The game folder checked as the game loads it: no file was changed.\r"
            "Game: Steam 3.0, gta-sa.exe\r"
            "fastman92's limit adjuster is installed, but it does not let the Steam 3.0 build start; without it the "
            "game loads 8 archives\r\r"
            "The archives the game loads, in order:\r"
            "    1. MODELS\\GTA3.IMG: 12 files, 3.0 MB; broken links: 2; removed directory slots: 1; gaps: 2 KB\r"
            "    2. MODELS\\GTA_INT.IMG: there is no such file: the game takes its slot and loads nothing from it\r"
            "    3. MODELS\\NEW.IMG: an archive of fastman92's enhanced format (VERF), left as it is\r"
            "    4. MODELS\\PLAYER.IMG: 2 files, 0.0 MB; CJ's clothes, in a directory of their own\r\r" +
                En().Text(TMsg::CheckLinksMean) +
                "\r\r"
                "IDE files: 0 of 1 read\r"
                "    DATA\\MAPS\\GONE.IDE (gta.dat, line 4): not found, the game cannot read it\r\r"
                "The game's pools: limit, used, left:\r"
                "    Models (DFF) without a definition in the IDE files: 550, not counted: not every IDE file could "
                "be read\r"
                "    Texture dictionaries (TXD): 6000 (the limit set by fastman92 limit adjuster), 1, 5999\r"
                "    Collision files (COL): 255, 267, 0\r"
                "    Placement files (IPL): 256, 1, 255\r"
                "    Path node files (DAT): 64, 1, 63\r"
                "    Animation files (IFP): 180, 1, 179\r"
                "    Car recordings (RRR): 475, 1, 474\r"
                "    Streamed scripts (SCM): 82, 1, 81\r"
                "    CJ's clothes in player.img: 550, 1, 549\r"
                "    Archive slots: 8, 1, 7\r\r"
                "Car recordings (RRR): fastman92 limit adjuster sets FILE_TYPE_RRR = 600, which counts only with “Apply "
                "ID limit patch = 1”: the game's own is counted\r\r"
                "Collision files (COL): past the limit: 12. The game crashes while it loads, at the first of them:" +
                items +
                "\r    … and 2 more\r\r"
                "Placement files (IPL): names of 18 characters or more, too long for the game's field: 1. The game "
                "writes past it:\r    MODELS\\GTA3.IMG: c0.col\r\r"
                "The game loads this folder otherwise than it looks (see above).");
}

// The names the game reads otherwise than they look, as the game's model
// finds them, each with its reason in both languages.
TEST(Messages, TheCheckOfTheGameNamesTheNamesReadOtherwiseWithWhy) {
  // Unlike the game above, the findings here are not set by hand: the directory is given to the
  // game's model, and the report has to word what that model finds.
  TGameCheck game;
  TGameArchive gta3;
  gta3.Name = "MODELS\\GTA3.IMG";
  // The archive's entries have to count among the game's files for their names to be read for a
  // kind at all, so this one is not treated like player.img.
  gta3.Registers = true;
  game.Archives = {gta3};
  game.Directories.resize(1);
  // Five names, each with another reason, and ok.txd, which is read as it looks and must not be
  // reported. The second one is exactly 24 characters long: 20 before the dot, then ".dff", so the
  // first 23 end in ".df" and give no kind.
  for (const char* name : {"abc.dff.bak", "hillhse_props_jetty9.dff", "abcde12.dat", "readme", "a.txt", "ok.txd"}) {
    TDirEntry e;
    // One more than the number of entries so far, which places them side by side at sectors 1 to
    // 6. No two overlap and none leaves a gap, so the names are the one thing to find fault with.
    e.Offset = static_cast<std::int32_t>(game.Directories[0].size()) + 1;
    e.Size = 1;
    e.Name = MakeEntryName(name);
    game.Directories[0].push_back(e);
  }
  // Pointers into game.Directories, one for each archive. That list must not be resized while the
  // pointers or the model built from them are in use.
  const std::vector<const std::vector<TDirEntry>*> directories = {&game.Directories[0]};
  // Enters the directory as the game does and so decides what each name stands for, for example
  // model abc for abc.dff.bak.
  const TGameRegistration model(directories);
  game.Checks.resize(1);
  game.Checks[0].State = TArchiveState::Ok;
  // All six entries are files, including those the game skips for their names: they are in the
  // archive even if the game makes nothing of them.
  game.Checks[0].Live = 6;
  // The 0 is the index of the archive to examine. The model and the directories have to belong
  // together, since the findings refer to entries by their place.
  game.Checks[0].Streaming = FindStreamFaults(model, 0, directories);
  // Five of the six. An ASSERT, because with another count the long comparisons below would fail
  // too and say less about the cause. The u avoids comparing a signed number with an unsigned
  // size.
  ASSERT_EQ(game.Checks[0].Streaming->Names.size(), 5u);
  // Takes one part out of the report, from its heading to the next blank line. The other parts
  // depend on pools and limits that were not filled in here and are no concern of this test.
  const auto section = [](const std::string& text, const std::string& heading) {
    const std::size_t from = text.find(heading);
    // Without the heading the result is empty and the comparison shows the whole expected part as
    // missing. If no blank line follows, the length becomes very large and substr stops at the end
    // of the text.
    return from == std::string::npos ? std::string() : text.substr(from, text.find("\r\r", from) - from);
  };
  // In the order of the directory. The reasons show the rule at work: abcde12.dat is read from its
  // sixth character, which gives 12, and a.txt gives "txt", which is none of the kinds. ok.txd
  // does not appear.
  EXPECT_EQ(section(En().GameCheck(game), "Names the game"),
            "Names the game reads otherwise than they look: 5\r"
            "    MODELS\\GTA3.IMG, abc.dff.bak: the game reads its kind from the first dot: abc.dff.bak is model abc\r"
            "    MODELS\\GTA3.IMG, hillhse_props_jetty9.dff: its name fills all 24 bytes: the game reads only the "
            "first 23 (hillhse_props_jetty9.df) and skips it\r"
            "    MODELS\\GTA3.IMG, abcde12.dat: the game reads the number of path nodes from its sixth character on: "
            "abcde12.dat is path nodes 12\r"
            "    MODELS\\GTA3.IMG, readme: it has no dot: the game reads no kind from it and skips it\r"
            "    MODELS\\GTA3.IMG, a.txt: the game reads its kind from the three letters after its first dot, “txt”, "
            "none of DFF TXD COL IPL DAT IFP RRR SCM, and skips it");
  // The same five in the same order. The heading is given in part, up to where it is unmistakable,
  // so its full wording is still checked by the comparison.
  EXPECT_EQ(section(Ru().GameCheck(game), "Имена, которые"),
            "Имена, которые игра читает иначе, чем они выглядят: 5\r"
            "    MODELS\\GTA3.IMG, abc.dff.bak: игра берёт тип от первой точки: abc.dff.bak для неё модель abc\r"
            "    MODELS\\GTA3.IMG, hillhse_props_jetty9.dff: имя занимает все 24 байта: игра читает лишь первые 23 "
            "(hillhse_props_jetty9.df) и пропускает файл\r"
            "    MODELS\\GTA3.IMG, abcde12.dat: номер файла путей игра читает с шестого знака: abcde12.dat для неё "
            "пути 12\r"
            "    MODELS\\GTA3.IMG, readme: в имени нет точки: игра не находит в нём тип и пропускает файл\r"
            "    MODELS\\GTA3.IMG, a.txt: игра берёт тип из трёх букв после первой точки, «txt», а это ни один из DFF "
            "TXD COL IPL DAT IFP RRR SCM, и пропускает файл");
}

// Tests the edges where a rounding mistake would show: around one half of the last digit, and
// around 10, where the decimal goes away.
TEST(Messages, SizesAreMebibytesRoundedToTheNearest) {
  // Worked out with 512 sectors to the mebibyte: 25 are 0.049 and read 0.0, while 26 are 0.051 and
  // read 0.1. 5094 are 9.949 and read 9.9, while 5095 are 9.951, which rounds to 10 and loses its
  // decimal. 5375 are 10.498 and read 10, and 5376 are exactly 10.5 and go up to 11. 1048575 are
  // one sector short of 2048.
  const TSizeCase table[] = {
      {0, "0,0 Mb", "0.0 MB"},        {25, "0,0 Mb", "0.0 MB"},       {26, "0,1 Mb", "0.1 MB"},
      {154, "0,3 Mb", "0.3 MB"},      {1587, "3,1 Mb", "3.1 MB"},     {5069, "9,9 Mb", "9.9 MB"},
      {5094, "9,9 Mb", "9.9 MB"},     {5095, "10 Mb", "10 MB"},       {5375, "10 Mb", "10 MB"},
      {5376, "11 Mb", "11 MB"},       {458752, "896 Mb", "896 MB"},   {1048575, "2048 Mb", "2048 MB"}};
  // Each size is checked in both languages, and the number of sectors is added to a failure, since
  // several rows share a text and the text alone would not tell which one went wrong.
  for (const TSizeCase& c : table) {
    EXPECT_EQ(Ru().Size(c.Sectors), c.Russian) << c.Sectors;
    EXPECT_EQ(En().Size(c.Sectors), c.English) << c.Sectors;
  }
}

// One text before and after it is prepared for the error box. The last character alone decides
// what happens, so the cases differ mainly in how they end.
struct TBoxTextCase {
  // Names the case by its last character and becomes part of the test's name, so letters only,
  // without blanks.
  const char* Label;
  const char* Message;
  // Equal to Message where nothing is to be added.
  const char* Shown;
};

// A suite of its own because its parameter is another type than that of the messages table. It
// needs no set-up.
class ErrorBoxTextTest : public ::testing::TestWithParam<TBoxTextCase> {};

// The rule goes by the order of characters and not by grammar. "." is 0x2E in ASCII, so letters,
// digits and the colon (0x3A) come after it and get a full stop, while the blank (0x20), "!"
// (0x21), ")" (0x29) and "," (0x2C) come before it and do not.
TEST_P(ErrorBoxTextTest, AddsAFullStopAfterACharacterThatSortsAfterIt) {
  // ErrorBoxText takes the text alone, without a language: the same rule holds for Russian and
  // English messages, and the cases mix both.
  EXPECT_EQ(ErrorBoxText(GetParam().Message), GetParam().Shown);
}

// The less obvious cases: a colon gets a full stop, giving ":.", and so do the closing quotes »
// and ”, which lie outside ASCII and sort after it. Text that ends in a full stop, an ellipsis of
// three dots included, is not given another. Empty text stays empty, so there is no last character
// to look at and no lone full stop in the box.
INSTANTIATE_TEST_SUITE_P(Messages, ErrorBoxTextTest,
                         ::testing::Values(TBoxTextCase{"CyrillicLetter", "Не удалось открыть файл", "Не удалось открыть файл."},
                                           TBoxTextCase{"LatinLetter", "cannot open gta3.img", "cannot open gta3.img."},
                                           TBoxTextCase{"Digit", "код ошибки 5", "код ошибки 5."},
                                           TBoxTextCase{"Colon", "причина:", "причина:."},
                                           TBoxTextCase{"ClosingQuote", "файл «a»", "файл «a»."},
                                           TBoxTextCase{"EnglishClosingQuote", "file “a”", "file “a”."},
                                           TBoxTextCase{"FullStop", "Файл занят.", "Файл занят."},
                                           TBoxTextCase{"ExclamationMark", "Диск полон!", "Диск полон!"},
                                           TBoxTextCase{"ClosingBracket", "файл (models)", "файл (models)"},
                                           TBoxTextCase{"Blank", "ошибка ", "ошибка "},
                                           TBoxTextCase{"Comma", "ошибка,", "ошибка,"},
                                           TBoxTextCase{"Ellipsis", "Подождите...", "Подождите..."},
                                           TBoxTextCase{"Empty", "", ""}),
                         TLabelName());

}  // namespace
}  // namespace brisvane::test
