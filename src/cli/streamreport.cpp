#include "cli/streamreport.h"

#include <cstdio>

#include "cli/output.h"
#include "game/cp1251.h"
#include "game/streamfaults.h"

namespace brisvane::cli {

namespace {

// What the game calls an entry of each kind, for the reasons below.
const char* KindWord(TGameKind kind) {
  switch (kind) {
    case TGameKind::Dff: return "model";
    case TGameKind::Txd: return "texture dictionary";
    case TGameKind::Col: return "collision file";
    case TGameKind::Ipl: return "placement file";
    case TGameKind::Dat: return "path nodes";
    case TGameKind::Ifp: return "animation file";
    case TGameKind::Rrr: return "car recording";
    case TGameKind::Scm: return "script";
  }
  return "";
}

// "model abc", "path nodes 12": what the game takes the entry for.
std::string TakenFor(const TNameReading& r) {
  const std::string what = r.Kind == TGameKind::Dat && r.Number ? std::to_string(*r.Number) : Cp1251ToUtf8(r.Stem);
  return std::string(KindWord(r.Kind)) + " " + what;
}

const char* FaultKey(TLinkFault fault) {
  switch (fault) {
    case TLinkFault::Gap: return "gap";
    case TLinkFault::Overlap: return "overlap";
    case TLinkFault::Behind: return "behind";
    case TLinkFault::OtherArchive: return "other_archive";
    case TLinkFault::None: break;
  }
  return "";
}

std::string FaultText(const TBrokenLink& link) {
  const std::string sectors = Count(link.Sectors, "sector", "sectors");
  switch (link.Fault) {
    case TLinkFault::Gap: return link.To + " starts " + sectors + " after " + link.From + " ends";
    case TLinkFault::Overlap: return link.To + " starts inside " + link.From + ", " + sectors + " before its end";
    case TLinkFault::Behind:
      if (link.ToRemoved) return link.To + " is a removed slot (offset 0), which the game registers all the same";
      return link.To + " lies before " + link.From;
    case TLinkFault::OtherArchive:
      return link.To + " is in " + link.ToArchive + " (an entry of size 0 took its name first, a later one again)";
    case TLinkFault::None: break;
  }
  return {};
}

std::string Joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

}  // namespace

const char* NameFindingKey(TNameFinding Finding) {
  switch (Finding) {
    case TNameFinding::NoExtension: return "no_extension";
    case TNameFinding::DotPastByte20: return "dot_past_byte_20";
    case TNameFinding::NameFills24Bytes: return "name_fills_24_bytes";
    case TNameFinding::OtherExtension: return "other_extension";
    case TNameFinding::FirstDot: return "first_dot";
    case TNameFinding::KindPrefix: return "kind_prefix";
    case TNameFinding::DatNumber: return "dat_number";
    case TNameFinding::DatNoNumber: return "dat_no_number";
    case TNameFinding::DatOutOfRange: return "dat_out_of_range";
  }
  return "";
}

std::string NameReasonText(TNameFinding Finding, const TNameReading& r) {
  const std::string read = Cp1251ToUtf8(r.Read);
  switch (Finding) {
    case TNameFinding::NoExtension: return "it has no dot: the game reads no kind from it and skips it";
    case TNameFinding::DotPastByte20:
      return "more than 20 characters come before its first dot: the game reads no kind from it and skips it";
    case TNameFinding::NameFills24Bytes:
      if (r.Skip != TNameSkip::None)
        return "its name fills all 24 bytes: the game reads only the first 23 (" + read + ") and skips it";
      return "its name fills all 24 bytes: the game reads only the first 23 (" + read + ") as " + TakenFor(r);
    case TNameFinding::OtherExtension:
      return "the game reads its kind from the three letters after its first dot, '" + Cp1251ToUtf8(r.KindBytes) +
             "', none of DFF TXD COL IPL DAT IFP RRR SCM, and skips it";
    case TNameFinding::FirstDot: return "the game reads its kind from the first dot: " + read + " is " + TakenFor(r);
    case TNameFinding::KindPrefix: return "the game reads only three letters after the dot: " + read + " is " + TakenFor(r);
    case TNameFinding::DatNumber:
      return "the game reads the number of path nodes from its sixth character on: " + read + " is " + TakenFor(r);
    case TNameFinding::DatNoNumber:
      return "no number follows its fifth character: the game's slot for these path nodes is undefined";
    case TNameFinding::DatOutOfRange:
      return "the game has path nodes 0 to 63: " + read + " is " + TakenFor(r) + " and lands on another kind's slot";
  }
  return {};
}

TStreamFindings FindStreamFaults(const TGameRegistration& Model, std::size_t A,
                                 const std::vector<const std::vector<TDirEntry>*>& Directories,
                                 const std::vector<std::string>& ArchiveNames, bool WithSkipped) {
  return Worded(brisvane::FindStreamFaults(Model, A, Directories, WithSkipped), A, Directories, ArchiveNames);
}

TStreamFindings Worded(const TStreamFaults& faults, std::size_t A,
                       const std::vector<const std::vector<TDirEntry>*>& Directories,
                       const std::vector<std::string>& ArchiveNames) {
  const std::vector<TDirEntry>& entries = *Directories.at(A);
  const auto nameAt = [&](TEntryRef at) {
    return Cp1251ToUtf8(EntryName((*Directories.at(static_cast<std::size_t>(at.Archive)))[static_cast<std::size_t>(at.Index)]));
  };
  const auto archiveOf = [&](TEntryRef at) {
    return at.Archive == static_cast<std::int32_t>(A) ? std::string() : ArchiveNames.at(static_cast<std::size_t>(at.Archive));
  };
  TStreamFindings findings;
  findings.Links = faults.Links;
  for (const TBrokenLinkFault& fault : faults.Broken) {
    TBrokenLink broken;
    broken.From = nameAt(fault.Link.From);
    broken.To = nameAt(fault.Link.To);
    broken.FromIndex = fault.Link.From.Index;
    broken.ToIndex = fault.Link.To.Index;
    broken.ToArchive = archiveOf(fault.Link.To);
    broken.Fault = fault.Link.Fault;
    broken.Sectors = fault.Sectors;
    broken.ToRemoved = fault.ToRemoved;
    for (const std::int32_t i : fault.Link.HeldBetween) broken.HeldBetween.push_back(nameAt({fault.Link.From.Archive, i}));
    findings.Broken.push_back(std::move(broken));
  }
  for (const THeldBetweenFault& fault : faults.HeldBetween) {
    THeldBetween between;
    between.Name = nameAt(fault.Entry);
    between.Index = fault.Entry.Index;
    if (fault.HeldBy) {
      between.HeldBy = nameAt(*fault.HeldBy);
      between.HeldByIndex = fault.HeldBy->Index;
      between.HeldByArchive = archiveOf(*fault.HeldBy);
    }
    between.After = nameAt(fault.After);
    between.Before = nameAt(fault.Before);
    findings.HeldBetween.push_back(std::move(between));
  }
  for (const TSecondSizeFault& fault : faults.SecondSizes) {
    findings.SecondSizes.push_back({Cp1251ToUtf8(EntryName(entries[static_cast<std::size_t>(fault.Index)])), fault.Index,
                                    fault.First, fault.Second, fault.PastBuffer});
  }
  for (const TNameReadFault& fault : faults.Names) {
    const TDirEntry& e = entries[static_cast<std::size_t>(fault.Index)];
    findings.Names.push_back({Cp1251ToUtf8(EntryName(e)), fault.Index, NameFindingKey(fault.Finding),
                              NameReasonText(fault.Finding, ReadEntryName(e))});
  }
  return findings;
}

void PrintStreamFindings(const TStreamFindings& f, bool Verbose, const std::string& Indent) {
  const char* in = Indent.c_str();
  if (f.Broken.empty()) {
    Print(stdout, "%slinks: %lld, none broken\n", in, static_cast<long long>(f.Links));
  } else {
    Print(stdout, "%slinks: %lld, %lld broken: the game hands the second of each other bytes when it reads both at once\n",
          in, static_cast<long long>(f.Links), static_cast<long long>(f.Broken.size()));
    if (Verbose) {
      for (const TBrokenLink& link : f.Broken) {
        Print(stdout, "%s  %s -> %s: %s%s%s\n", in, link.From.c_str(), link.To.c_str(), FaultText(link).c_str(),
              link.HeldBetween.empty() ? "" : "; between them: ", Joined(link.HeldBetween).c_str());
      }
    }
  }
  if (!f.HeldBetween.empty()) {
    Print(stdout, "%sentries held twice between linked entries: %lld (the game takes another entry of each name)\n", in,
          static_cast<long long>(f.HeldBetween.size()));
    if (Verbose) {
      for (const THeldBetween& h : f.HeldBetween) {
        const std::string where =
            h.HeldByArchive.empty() ? "entry " + std::to_string(h.HeldByIndex) : h.HeldByArchive;
        Print(stdout, "%s  %s: the game takes %s (%s); it lies between %s and %s\n", in, h.Name.c_str(),
              h.HeldBy.c_str(), where.c_str(), h.After.c_str(), h.Before.c_str());
      }
    }
  }
  if (!f.SecondSizes.empty()) {
    Print(stdout, "%ssecond size fields other than 0: %lld (the game streams that size)\n", in,
          static_cast<long long>(f.SecondSizes.size()));
    if (Verbose) {
      for (const TSecondSize& s : f.SecondSizes) {
        Print(stdout, "%s  %s: %s in the second field, %d in the first%s\n", in, s.Name.c_str(),
              Count(s.Second, "sector", "sectors").c_str(), s.First,
              s.PastBuffer ? ": larger than the game's streaming buffer" : "");
      }
    }
  }
  if (!f.Names.empty()) {
    Print(stdout, "%snames the game reads otherwise: %lld\n", in, static_cast<long long>(f.Names.size()));
    for (const TReadOtherwise& n : f.Names) Print(stdout, "%s  %s: %s\n", in, n.Name.c_str(), n.ReasonText.c_str());
  }
}

TJson StreamFindingsJson(const TStreamFindings& f) {
  TJson broken = TJson::Array();
  for (const TBrokenLink& link : f.Broken) {
    TJson between = TJson::Array();
    for (const std::string& name : link.HeldBetween) between.Push(name);
    broken.Push(TJson::Object()
                    .Set("from", link.From)
                    .Set("from_index", link.FromIndex)
                    .Set("to", link.To)
                    .Set("to_index", link.ToIndex)
                    .Set("to_archive", link.ToArchive.empty() ? TJson() : TJson(link.ToArchive))
                    .Set("fault", FaultKey(link.Fault))
                    .Set("fault_text", FaultText(link))
                    .Set("held_between", std::move(between)));
  }
  TJson held = TJson::Array();
  for (const THeldBetween& h : f.HeldBetween) {
    held.Push(TJson::Object()
                  .Set("name", h.Name)
                  .Set("index", h.Index)
                  .Set("held_by", h.HeldBy)
                  .Set("held_by_index", h.HeldByIndex)
                  .Set("held_by_archive", h.HeldByArchive.empty() ? TJson() : TJson(h.HeldByArchive))
                  .Set("after", h.After)
                  .Set("before", h.Before));
  }
  TJson sizes = TJson::Array();
  for (const TSecondSize& s : f.SecondSizes) {
    sizes.Push(TJson::Object()
                   .Set("name", s.Name)
                   .Set("index", s.Index)
                   .Set("first", s.First)
                   .Set("second", s.Second)
                   .Set("past_buffer", s.PastBuffer));
  }
  TJson names = TJson::Array();
  for (const TReadOtherwise& n : f.Names) {
    names.Push(
        TJson::Object().Set("name", n.Name).Set("index", n.Index).Set("reason", n.Reason).Set("reason_text", n.ReasonText));
  }
  return TJson::Object()
      .Set("streamed_right", f.StreamedRight())
      .Set("links", f.Links)
      .Set("broken_links", std::move(broken))
      .Set("held_twice_between_links", std::move(held))
      .Set("second_size_fields", std::move(sizes))
      .Set("names_read_otherwise", std::move(names));
}

}  // namespace brisvane::cli
