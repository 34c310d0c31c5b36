/*
 * Checks a launcher binary and an optional runtime library as Mach-O files, adding findings to a
 * Report and filling the plan's binary facts. checkBinaries reads each file through readBinary,
 * which turns a read error into damage text instead of an exception. It then stops with a single
 * finding when the launcher is not Mach-O or when either file cannot load as the wanted kind. Only
 * files that pass unloadable reach the export, signature and architecture checks, and the library
 * is checked only when a path is given.
 */
#include "BinaryCheck.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "MachO.h"
#include "MappedFile.h"
#include "share/native/common/ErrorHandling.h"
#include "share/native/common/tstrings.h"

namespace {

// What the runtime library looks up in the launcher: the names of the
// launcher's export list (from its build), as Mach-O spells them.
std::vector<std::string> launcherExports() {
  // Names are split on whitespace, so an empty list yields no exports and checkLauncherExports
  // then finds nothing missing.
  std::istringstream names(LX_LAUNCHER_EXPORTS);
  std::vector<std::string> exports;
  for (std::string name; names >> name;) exports.push_back("_" + name);
  return exports;
}

// The Macs, each with the slices it runs in the order it prefers them:
// Apple silicon runs arm64 code natively, and x86_64 code under Rosetta 2.
struct Mac {
  const char* name;
  std::vector<std::string> runs;
};
// checkMatch walks each runs list in order and takes the first architecture the launcher holds as
// the slice that Mac would pick.
const Mac kMacs[] = {{"Intel", {"x86_64"}}, {"Apple silicon", {"arm64", "arm64e", "x86_64"}}};

const char* fileTypeName(MachO::FileType type) {
  switch (type) {
    case MachO::FileType::Executable:
      return "an executable";
    case MachO::FileType::Dylib:
      return "a dylib";
    case MachO::FileType::Bundle:
      return "a bundle";
    case MachO::FileType::Other:
      break;
  }
  // Other breaks out of the switch to reach this line, and so would any value outside the enum.
  return "a Mach-O file of another kind";
}

std::string joined(const std::vector<std::string>& items, const char* separator) {
  return tstrings::join(items.begin(), items.end(), separator);
}

std::vector<std::string> architectures(const MachO::File& file) {
  std::vector<std::string> names;
  for (const MachO::Slice& slice : file.slices) names.push_back(slice.architecture);
  return names;
}

// Gives the first slice with that name, or null; the pointer points into file.slices and is valid
// only while `file` lives.
const MachO::Slice* sliceFor(const MachO::File& file, const std::string& architecture) {
  for (const MachO::Slice& slice : file.slices) {
    if (slice.architecture == architecture) return &slice;
  }
  return nullptr;
}

// The file mapped, so that reading its header first costs nothing whatever
// its size; a file the launcher's own rule refuses to open is damage.
MachO::File readBinary(const std::string& path) {
  // Only LxErrorBase errors are caught; their raw message becomes the file's damage, which
  // unloadable and checkBinaries then report.
  try {
    const MappedFile mapped(path);
    return MachO::read(mapped.bytes());
  } catch (const LxErrorBase& e) {
    MachO::File file;
    file.damage = e.rawMessage();
    return file;
  }
}

BinaryFacts factsOf(const MachO::File& file) {
  BinaryFacts facts;
  facts.architectures = architectures(file);
  // Zero stands for no version named, so the larger encoded value of any slice wins, and
  // minimumMacOS stays unset only when every slice has zero.
  std::uint32_t minimum = 0;
  for (const MachO::Slice& slice : file.slices) {
    minimum = std::max(minimum, slice.minimumMacOS);
    if (!slice.codeSignature) facts.unsignedSlices.push_back(slice.architecture);
  }
  if (minimum != 0) facts.minimumMacOS = MachO::versionText(minimum);
  return facts;
}

// Why macOS could not load `file` as `wanted`, or empty when it could.
std::string unloadable(const MachO::File& file, const std::vector<MachO::FileType>& wanted,
                       const char* wantedText) {
  // The order decides which reason is given: not Mach-O, then damage, then for each slice its file
  // type before its platform, with the first failing slice ending the check.
  if (!file.isMachO) return file.damage.empty() ? "not a Mach-O file" : file.damage;
  if (!file.damage.empty()) return "a damaged Mach-O file: " + file.damage;
  for (const MachO::Slice& slice : file.slices) {
    if (std::find(wanted.begin(), wanted.end(), slice.fileType) == wanted.end()) {
      return "the " + slice.architecture + " slice is " + fileTypeName(slice.fileType) + ", not " +
             wantedText;
    }
    if (!slice.forMacOS)
      return "the " + slice.architecture + " slice is built for another platform";
  }
  return std::string();
}

void checkSigned(const MachO::File& file, const std::string& path, const char* what,
                 Report& report) {
  for (const MachO::Slice& slice : file.slices) {
    // The prefix test matches both arm64 and arm64e, so an unsigned x86_64 slice gets no finding
    // here and shows only in factsOf's unsignedSlices.
    if (slice.codeSignature || slice.architecture.compare(0, 5, "arm64") != 0) continue;
    report.add(Severity::Error, "unsigned-arm64", path, 0,
               std::string("the ") + what + "'s " + slice.architecture +
                   " slice has no code signature, and Apple silicon runs no unsigned arm64 "
                   "code; an ad-hoc signature is enough (codesign -s -)");
  }
}

void checkLauncherExports(const MachO::File& launcher, const std::string& path, Report& report) {
  for (const MachO::Slice& slice : launcher.slices) {
    std::vector<std::string> missing;
    // Each slice is checked on its own, so every slice that lacks names gets one finding listing
    // all of them.
    for (const std::string& name : launcherExports()) {
      if (slice.exports.count(name) == 0) missing.push_back(name);
    }
    if (missing.empty()) continue;
    report.add(Severity::Error, "launcher-exports", path, 0,
               "the launcher's " + slice.architecture + " slice does not export " +
                   joined(missing, ", ") + ", which the runtime library looks up");
  }
}

// The library against the launcher, architecture by architecture.
void checkMatch(const MachO::File& launcher, const MachO::File& library, const std::string& path,
                Report& report) {
  std::vector<std::string> unmatched;
  for (const MachO::Slice& slice : launcher.slices) {
    const MachO::Slice* match = sliceFor(library, slice.architecture);
    if (!match) {
      unmatched.push_back(slice.architecture);
      continue;
    }
    if (match->exports.count("_RLX_Launch") == 0) {
      report.add(Severity::Error, "runtime-no-entry", path, 0,
                 "the runtime library's " + match->architecture +
                     " slice exports no _RLX_Launch, the entry point the launcher calls");
    }
    // A launcher slice with zero names no minimum and is never compared, and a library slice with
    // zero never counts as newer.
    if (match->minimumMacOS > slice.minimumMacOS && slice.minimumMacOS != 0) {
      report.add(Severity::Warning, "runtime-newer-os", path, 0,
                 "the runtime library's " + match->architecture + " slice needs macOS " +
                     MachO::versionText(match->minimumMacOS) + ", newer than the launcher's " +
                     MachO::versionText(slice.minimumMacOS) +
                     ": on older macOS the launcher starts but cannot load the library");
    }
  }
  if (unmatched.empty()) return;
  // Example: the launcher holds x86_64 and arm64, the library only x86_64, so unmatched is arm64.
  // Intel picks x86_64, which the library has, while Apple silicon picks arm64 first, which it
  // lacks, so failing becomes Apple silicon.
  std::vector<std::string> failing;
  for (const Mac& mac : kMacs) {
    const auto runs = std::find_if(mac.runs.begin(), mac.runs.end(), [&](const std::string& arch) {
      return sliceFor(launcher, arch) != nullptr;
    });
    if (runs != mac.runs.end() && !sliceFor(library, *runs)) failing.push_back(mac.name);
  }
  std::string message = "the launcher holds " + joined(architectures(launcher), " and ") +
                        ", the runtime library only " + joined(architectures(library), " and ") +
                        ": ";
  // failing stays empty when every unmatched architecture is one that no Mac in kMacs would pick
  // first from this launcher.
  message += failing.empty()
                 ? "no " + joined(unmatched, " or ") + " slice for the launcher to load"
                 : "the launch fails on " + joined(failing, " and ") + " Macs, which find no " +
                       joined(unmatched, " or ") + " slice to load";
  report.add(Severity::Error, "runtime-arch-mismatch", path, 0, message);
}

}  // namespace

void checkBinaries(const std::string& launcherPath, const std::optional<std::string>& libraryPath,
                   Report& report) {
  const MachO::File launcher = readBinary(launcherPath);
  // A launcher that is not Mach-O gets only a Note, and since launches() counts errors alone, the
  // report still counts as launching.
  if (!launcher.isMachO) {
    const std::string what = launcher.damage.empty()
                                 ? "the launcher is not a Mach-O file (a build for another system?)"
                                 : "the launcher cannot be read (" + launcher.damage + ")";
    report.add(Severity::Note, "not-mach-o", launcherPath, 0,
               what + ", so the binary checks are skipped");
    return;
  }
  // Returning here leaves launcherBinary unset, as no facts are taken from a file that cannot
  // load.
  const std::string why = unloadable(launcher, {MachO::FileType::Executable}, "an executable");
  if (!why.empty()) {
    report.add(Severity::Error, "launcher-not-loadable", launcherPath, 0, why);
    return;
  }
  report.plan.launcherBinary = factsOf(launcher);
  checkLauncherExports(launcher, launcherPath, report);
  checkSigned(launcher, launcherPath, "launcher", report);
  if (!libraryPath) return;

  const MachO::File library = readBinary(*libraryPath);
  const std::string libraryWhy =
      unloadable(library, {MachO::FileType::Dylib, MachO::FileType::Bundle}, "a dylib or bundle");
  if (!libraryWhy.empty()) {
    report.add(Severity::Error, "runtime-not-loadable", *libraryPath, 0,
               "macOS cannot load the runtime library: " + libraryWhy);
    return;
  }
  report.plan.libraryBinary = factsOf(library);
  // checkMatch runs only after both files have passed unloadable, so it compares slices that carry
  // no damage.
  checkSigned(library, *libraryPath, "runtime library", report);
  checkMatch(launcher, library, *libraryPath, report);
}
