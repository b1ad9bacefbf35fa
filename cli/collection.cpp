/*
 * Runs Export over a list of databases and adds what needs a view across all of them: folder names
 * that do not clash, copies found between databases, and a gallery. All sources are opened and
 * checked before the output folder is made; then copies are found, the exports run one after
 * another, and the gallery is built from the files they left. A Source carries the state from step
 * to step. One that cannot be used is passed over by the later steps but still lowers the exit
 * status when there are several.
 */
#include "cli/collection.h"

#include <sys/stat.h>

#include <cctype>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/copies.h"
#include "cli/database_header.h"
#include "cli/gallery.h"
#include "cli/quote.h"
#include "cli/report.h"
#include "cli/signals.h"
#include "database/bitmap_file.h"
#include "database/image_database.h"
#include "platform/file_writer.h"

namespace cli {
namespace {

// In lower case, because it is compared with a lowered file name.
constexpr char kUsualName[] = "daubrixproimageshr";

// One database of the run. Its file stays open to the end, as the copy search and the gallery read
// from it, while Export opens the database again for itself.
struct Source {
  std::string path;
  std::unique_ptr<DatabaseFile> file = std::make_unique<DatabaseFile>();
  std::vector<PictureRange> ranges;
  Options options;      // the export of this one: its database and folder
  std::string folder;   // under the output folder; empty for the output folder itself
  bool usable = false;  // opened, a picture database, the --pictures list fits
  // Starts as a failure, so that a source which never reaches Export counts against the final
  // status.
  int status = kExitUsage;
  ExportRun run;
};

// Used for comparing only; the folder names that are written keep their case.
std::string Lowered(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A folder name's part from a name outside: no control characters, no leading dot, and
// at most 64 bytes (cut before a UTF-8 sequence), so three parts and a day stay within a
// file name's 255 bytes.
std::string Part(std::string text) {
  constexpr std::size_t kLongest = 64;
  if (text.size() > kLongest) {
    // UTF-8 continuation bytes have the form 10xxxxxx. If byte 64 is the second byte of a two-byte
    // letter, the cut moves back to 63 and the whole letter goes, not half of it.
    std::size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    text.resize(cut);
  }
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '_';
  }
  if (!text.empty() && text[0] == '.') text[0] = '_';
  return text;
}

// The database's last two parent folders, its file name without the extension unless it
// is the usual one, and the day of its last modification (from its header), joined by '_':
// "/media/old/Palm/JDoe/Backup/DaubrixProImagesHR.PDB" of 2004-01-02 goes to
// "JDoe_Backup_2004-01-02".
std::string FolderName(const std::string& path, const DatabaseFile& file) {
  // Splits the full path at each slash and drops empty parts, so doubled or trailing slashes add
  // nothing.
  std::vector<std::string> parts;
  const std::string full = platform::FullPath(path);
  std::string::size_type start = 0;
  while (start <= full.size()) {
    const std::string::size_type slash = full.find('/', start);
    const std::string part =
        full.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (!part.empty()) parts.push_back(part);
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::vector<std::string> words;
  if (!parts.empty()) {
    const std::string name = parts.back();
    parts.pop_back();
    // At most the last two parents are taken. The test keeps the unsigned subtraction from
    // wrapping: with a single parent k starts at 0, not at 1 - 2.
    for (std::size_t k = parts.size() > 2 ? parts.size() - 2 : 0; k < parts.size(); ++k)
      words.push_back(Part(parts[k]));
    // Only the last extension goes, so "a.b.pdb" gives "a.b". A dot in first place does not start
    // an extension: ".pdb" stays whole, and Part then makes it "_pdb".
    const std::string::size_type dot = name.rfind('.');
    const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    if (Lowered(stem) != kUsualName) words.push_back(Part(stem));
  }
  words.push_back(DayWords(ReadDatabaseHeader(file).modified));
  std::string folder;
  for (const std::string& word : words) folder += (folder.empty() ? "" : "_") + word;
  return folder;
}

// The folder must not be empty, as its last character is read. An empty name gives the folder with
// its slash, "out" becoming "out/", which GallerySections uses as a prefix to strip.
std::string Under(const std::string& folder, const std::string& name) {
  if (folder == ".") return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

std::string FileName(const Options& options, std::uint32_t number) {
  return options.name + std::to_string(number) + (options.format == Format::Png ? ".png" : ".bmp");
}

// lstat does not follow links, so a symbolic link under a picture's name does not count as its
// file.
bool IsFile(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The gallery's view of what the run left: a picture's file where it was written, its
// original's where it is a copy, and what is wrong with a damaged one.
std::vector<GallerySection> GallerySections(const Options& options,
                                            const std::vector<Source>& sources) {
  std::vector<GallerySection> sections;
  for (const Source& source : sources) {
    if (!source.usable) continue;
    GallerySection section;
    if (sources.size() > 1) section.title = source.folder + " (" + source.path + ")";
    // Page and image names are kept relative to the output folder, so the prefix leaves that
    // folder out.
    const std::string prefix = source.folder.empty() ? "" : source.folder + "/";
    for (const PictureRange& range : source.ranges) {
      // The counter is 64 bits wide because a 32-bit one would wrap and never end if a range
      // reached the largest 32-bit number.
      for (std::uint64_t n = range.first; n <= range.last; ++n) {
        const auto number = static_cast<std::uint32_t>(n);
        GalleryPicture picture;
        picture.number = number;
        picture.page = prefix + source.options.name + std::to_string(number) + ".html";
        const std::string file = prefix + FileName(source.options, number);
        // Copies are looked up first, since Export writes no file for them and the name they would
        // have had may not exist.
        if (const auto copy = source.run.copies.find(number); copy != source.run.copies.end()) {
          // The original's path lies under the output folder, as FilePath made it.
          const std::string& original = copy->second;
          // With output "out" and an original at "out/JDoe/pic7.bmp", root is "out/" and the image
          // becomes "JDoe/pic7.bmp". For the current folder there is no prefix to remove.
          const std::string root = options.output == "." ? "" : Under(options.output, "");
          picture.image = original.substr(root.size());
          picture.note = "the same picture as " + picture.image;
        } else if (IsFile(Under(options.output, file))) {
          picture.image = file;
        }
        std::size_t missing = 0;
        const ReadFailure failure = source.file->ProbeImage(number - 1, &missing);
        if (failure != ReadFailure::None || missing == kPixelBytes) {
          picture.damage = "it does not read";
        } else if (missing > 0) {
          picture.damage =
              "it is cut short, its last " + std::to_string(missing) + " bytes show black";
        } else if (picture.image.empty()) {
          picture.damage = "it was not written";
        }
        section.pictures.push_back(std::move(picture));
      }
    }
    sections.push_back(std::move(section));
  }
  return sections;
}

std::string Plural(std::uint64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

}  // namespace

int ExportCollection(const Options& options) {
  // A plain export of one database needs nothing from the steps below, and goes to Export without
  // being opened here first.
  if (options.databases.size() <= 1 && !options.unique && !options.gallery) return Export(options);

  const bool several = options.databases.size() > 1;
  std::vector<Source> sources(options.databases.size());
  std::set<std::string> taken;  // folder names, as a case-blind file system sees them
  std::size_t usable = 0;
  for (std::size_t k = 0; k < sources.size(); ++k) {
    Source& source = sources[k];
    source.path = options.databases[k];
    source.options = options;
    source.options.database = source.path;
    // The order matters: the later checks need an opened file, and the || stops at the first that
    // fails. Each check reports its own reason, so nothing more is said here. A lone database ends
    // the run, while one of several is only passed over.
    if (!OpenDatabase(source.path, *source.file) || !IsPictureDatabase(source.path, *source.file) ||
        !Selection(options, static_cast<std::uint32_t>(source.file->ImageCount()), source.ranges)) {
      if (!several) return kExitUsage;
      continue;
    }
    source.usable = true;
    ++usable;
    if (several) {
      const std::string base = FolderName(source.path, *source.file);
      source.folder = base;
      // The insert both tests a name and claims it. Three databases with the same base name get
      // "base", "base_2" and "base_3", in the order they were given.
      for (int n = 2; !taken.insert(Lowered(source.folder)).second; ++n)
        source.folder = base + "_" + std::to_string(n);
      source.options.output = Under(options.output, source.folder);
    }
  }
  // Checked before the folder is prepared, so a run with nothing to export creates no folder.
  if (usable == 0) return kExitUsage;
  if (!PrepareOutput(options.output)) return kExitSomeFailed;

  CatchSignals();
  // Must come before the first export, because ExportOne looks in run.copies to decide whether to
  // write a picture.
  if (options.unique) {
    std::vector<CopySource> copySources;
    for (const Source& source : sources) {
      if (!source.usable) continue;
      copySources.push_back({source.file.get(), source.ranges, source.options});
    }
    std::vector<std::map<std::uint32_t, std::string>> copies = FindCopies(copySources);
    // The result has one entry per usable source, not per source, so k moves on only when a usable
    // one takes its entry.
    std::size_t k = 0;
    for (Source& source : sources)
      if (source.usable) source.run.copies = std::move(copies[k++]);
  }

  for (Source& source : sources) {
    if (Interrupted()) return InterruptedStatus();
    if (!source.usable) continue;
    source.status = Export(source.options, &source.run);
    // Asked again after the export, so that an interruption during the last database does not go
    // on to the gallery and the summary.
    if (Interrupted()) return InterruptedStatus();
  }

  bool galleryWhole = true;
  if (options.gallery) {
    galleryWhole = WriteGallery(options.output, GallerySections(options, sources), options.scale);
  }

  // Each export has already printed its own line; this one adds them up, and a single database
  // needs no sum. Databases that could not be used are counted apart, since their pictures are not
  // in the total.
  if (several && !options.quiet) {
    std::uint64_t total = 0, written = 0, copies = 0;
    for (const Source& source : sources) {
      total += source.run.total;
      written += source.run.written;
      copies += source.run.leftOutAsCopies;
    }
    const std::string where =
        options.output == "." ? "the current folder" : QuoteName(options.output);
    std::string line = "all " + Plural(sources.size(), "database", "databases") + ": " +
                       std::to_string(written) + " of " + Plural(total, "picture", "pictures") +
                       " written under " + where;
    if (copies)
      line += ", " + std::to_string(copies) +
              (copies == 1 ? " left out as a copy" : " left out as copies");
    if (usable < sources.size())
      line += "; " + std::to_string(sources.size() - usable) + " could not be exported at all";
    Say(line);
  }

  // With several databases any failure gives the same "some failed" status, while a single one
  // keeps the exact status of its export. A gallery that was not fully written lowers only a full
  // success and never hides a worse status.
  int status = kExitWritten;
  for (const Source& source : sources)
    if (source.status != kExitWritten) status = kExitSomeFailed;
  if (!several) status = sources[0].status;
  if (!galleryWhole && status == kExitWritten) status = kExitSomeFailed;
  return status;
}

}  // namespace cli
