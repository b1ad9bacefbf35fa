/*
 * Turns the argument vector into one Options value in two steps. A loop walks the arguments from
 * left to right: `apply` stores an option's value or sets a local flag, and what is no option is
 * collected as positional. Only after the loop is the mode of a run settled from those flags, and
 * combinations that do not go together refused, so it makes no difference whether --find is typed
 * before or after its folders. A usage error ends the parse at once and may leave `options` half
 * filled.
 */
#include "cli/options.h"

#include <cstdlib>
#include <vector>

#include "cli/quote.h"

namespace cli {
namespace {

// Takes plain digits only, with no sign, space or prefix, and a result from 1 to `limit`. `value`
// may have been changed even when this returns false, so use it only after true.
bool ParseCount(const std::string& text, std::uint64_t limit, std::uint64_t& value) {
  // Twelve digits stay below 10^12, far from overflowing 64 bits, so the range test at the end
  // sees the real number. Zero padding counts towards the twelve.
  if (text.empty() || text.size() > 12) return false;
  value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value >= 1 && value <= limit;
}

}  // namespace

// The limits and defaults in this text are typed by hand. The 1 to 16 of --scale is the limit
// passed to ParseCount in ParseArguments, and "DaubrixImage" and "." are initial values in
// Options; change them together.
const char* HelpText() {
  return "Usage: dxr-export [OPTION]... DATABASE...\n"
         "       dxr-export --find [--list] DIR...\n"
         "       dxr-export --thumbnail SIZE DATABASE OUT.png\n"
         "Write the pictures of a Daubrix-PRO picture database as PNG or BMP files,\n"
         "named BASE1.png ... BASEn.png by their numbers, counted from 1.\n"
         "With several databases, each one's pictures go into a folder of their own in\n"
         "DIR, named from the database's last two parent folders and the day of its\n"
         "last modification: JDoe_Backup_2004-01-02.\n"
         "\n"
         "  -o, --output DIR      write into DIR, created if missing (default: .)\n"
         "  -f, --format FORMAT   png (indexed, default) or bmp (as the viewer saves)\n"
         "  -n, --name BASE       base of the file names (default: DaubrixImage)\n"
         "  -p, --pictures LIST   only these pictures: 3  1,4-7  12-\n"
         "  -l, --list            print the database's header line, the number of\n"
         "                        pictures and whether each reads; write nothing\n"
         "  -j, --jobs N          N parallel workers (default: the number of cores)\n"
         "      --skip-existing   leave files that already exist alone (default: replace)\n"
         "      --smallest        PNG files for keeping: 10 to 23 % smaller than the\n"
         "                        default ones and 0.2 to 2.4 % smaller than the smallest\n"
         "                        of zopflipng's, advpng's, optipng's and pngcrush's;\n"
         "                        0.03 to 1 s a picture a worker instead of 1 ms\n"
         "  -q, --quiet           no progress and no summary; errors only\n"
         "      --unique          leave out every picture whose pixels equal those of\n"
         "                        one written before in the run\n"
         "      --scale N         write every picture N times larger (1 to 16), each\n"
         "                        pixel an N x N block\n"
         "      --gallery         also write DIR/index.html, a web page of every picture,\n"
         "                        and a page of each\n"
         "  -v, --verbose         say of each picture left out which one it copies\n"
         "      --find DIR...     print one line for each picture database found in the\n"
         "                        folder trees (by content; links are not followed):\n"
         "                        path, pictures, header dates and name, and damage\n"
         "      --thumbnail SIZE DATABASE OUT.png\n"
         "                        write the first picture that lies whole in the file,\n"
         "                        scaled to fit SIZE x SIZE (never past 320 x 256),\n"
         "                        to OUT.png\n"
         "      --help            show this help and exit\n"
         "      --version         show the version and exit\n"
         "\n"
         "Exit status:\n"
         "  0    every picture asked for was written\n"
         "  1    some pictures could not be read or written, or were cut short\n"
         "       (the others were written)\n"
         "  2    usage error, or the database cannot be opened or read at all\n"
         "       or is not a picture database (nothing written)\n"
         "  129  hung up\n"
         "  130  interrupted\n"
         "With --thumbnail: 0 when written, 1 when no picture lies whole in the file\n"
         "(nothing written).\n"
         "With several databases: 2 when none can be exported, 1 when any one fails\n"
         "in part or whole. With --find: 0 when it found any, 1 when none.\n";
}

// `error` is set only on failure and is not cleared on success, so go by the return value and not
// by whether the text is empty.
bool ParseArguments(int argc, const char* const* argv, Options& options, std::string& error) {
  options = Options();
  std::vector<std::string> positional;
  bool list = false;
  bool thumbnail = false;
  // Set by the options that belong to an export, so that --find and --thumbnail can refuse them.
  // --quiet does not set it because both accept it, and --list has a flag of its own because
  // --find accepts it and --thumbnail does not. A new export option must set this too.
  bool otherExportOption = false;
  bool find = false;

  // Shared by the main loop and `value`, which moves it on when an option takes the next argument
  // as its value.
  int index = 1;
  // The value of an option: joined ("--output=DIR", "-oDIR") or the next argument.
  auto value = [&](const std::string& option, const std::string* joined, std::string& into) {
    // A null `joined` means that no value was attached, while an empty one is a value: "--output="
    // arrives here as an empty string and does not reach for the next argument.
    if (joined) {
      into = *joined;
      return true;
    }
    if (index + 1 >= argc) {
      error = "option " + option + " needs a value";
      return false;
    }
    // The next argument is taken whatever it looks like: in "-o -q" the folder is "-q" and quiet
    // stays off. Moving the index makes the main loop pass over it.
    into = argv[++index];
    return true;
  };

  // Handles one option, named without its value. False means that `error` is set and the parse
  // must stop.
  auto apply = [&](const std::string& option, const std::string* joined) -> bool {
    // Refuses forms such as "--quiet=yes". A short flag cannot fail here, because the loop below
    // attaches a value only to the letters listed in `takesValue`.
    auto flagOnly = [&] {
      if (!joined) return true;
      error = "option " + option + " takes no value";
      return false;
    };
    if (option == "--help") {
      if (!flagOnly()) return false;
      options.mode = Mode::Help;
      return true;
    }
    if (option == "--version") {
      if (!flagOnly()) return false;
      // Help wins over version in either order: "--version --help" overwrites the mode, and
      // "--help --version" leaves it alone.
      if (options.mode != Mode::Help) options.mode = Mode::Version;
      return true;
    }
    if (option == "-o" || option == "--output") {
      otherExportOption = true;
      if (!value(option, joined, options.output)) return false;
      if (options.output.empty()) {
        error = "the output folder must not be empty";
        return false;
      }
      return true;
    }
    if (option == "-f" || option == "--format") {
      otherExportOption = true;
      std::string format;
      if (!value(option, joined, format)) return false;
      if (format == "png") {
        options.format = Format::Png;
      } else if (format == "bmp") {
        options.format = Format::Bmp;
      } else {
        error = "unknown format " + QuoteValue(format) + " (png or bmp)";
        return false;
      }
      return true;
    }
    if (option == "-n" || option == "--name") {
      otherExportOption = true;
      if (!value(option, joined, options.name)) return false;
      if (options.name.find('/') != std::string::npos) {
        error = "the base name " + QuoteValue(options.name) +
                " must not contain a slash (use --output for the folder)";
        return false;
      }
      return true;
    }
    if (option == "-p" || option == "--pictures") {
      otherExportOption = true;
      // Tells an empty list, as in "--pictures=", from no list at all. The text is stored
      // unparsed, since ParsePictureList needs the number of pictures in the database.
      options.picturesGiven = true;
      return value(option, joined, options.pictures);
    }
    if (option == "-j" || option == "--jobs") {
      otherExportOption = true;
      std::string text;
      if (!value(option, joined, text)) return false;
      std::uint64_t jobs = 0;
      // A typed 0 is refused, so the 0 that stands for one worker per core comes only from leaving
      // the option out.
      if (!ParseCount(text, 1024, jobs)) {
        error = "the number of jobs " + QuoteValue(text) + " is not a whole number from 1 to 1024";
        return false;
      }
      options.jobs = static_cast<unsigned>(jobs);
      return true;
    }
    if (option == "-l" || option == "--list") {
      if (!flagOnly()) return false;
      list = true;
      return true;
    }
    if (option == "--smallest") {
      if (!flagOnly()) return false;
      otherExportOption = true;
      options.smallest = true;
      return true;
    }
    if (option == "--skip-existing") {
      if (!flagOnly()) return false;
      otherExportOption = true;
      options.skipExisting = true;
      return true;
    }
    if (option == "-q" || option == "--quiet") {
      if (!flagOnly()) return false;
      options.quiet = true;
      return true;
    }
    if (option == "--thumbnail") {
      thumbnail = true;
      std::string text;
      if (!value(option, joined, text)) return false;
      std::uint64_t size = 0;
      if (!ParseCount(text, 100000, size)) {
        error =
            "the thumbnail size " + QuoteValue(text) + " is not a whole number from 1 to 100000";
        return false;
      }
      options.thumbnailSize = static_cast<std::uint32_t>(size);
      return true;
    }
    // A collection: finding databases, several at once, every drawing once, larger, a gallery.
    if (option == "--find") {
      if (!flagOnly()) return false;
      find = true;
      return true;
    }
    if (option == "--unique") {
      if (!flagOnly()) return false;
      otherExportOption = true;
      options.unique = true;
      return true;
    }
    if (option == "--scale") {
      otherExportOption = true;
      std::string text;
      if (!value(option, joined, text)) return false;
      std::uint64_t scale = 0;
      if (!ParseCount(text, 16, scale)) {
        error = "the scale " + QuoteValue(text) + " is not a whole number from 1 to 16";
        return false;
      }
      options.scale = static_cast<std::uint32_t>(scale);
      return true;
    }
    if (option == "--gallery") {
      if (!flagOnly()) return false;
      otherExportOption = true;
      options.gallery = true;
      return true;
    }
    if (option == "-v" || option == "--verbose") {
      if (!flagOnly()) return false;
      otherExportOption = true;
      options.verbose = true;
      return true;
    }
    error = "unknown option " + QuoteName(option);
    return false;
  };

  bool optionsEnd = false;
  for (; index < argc; ++index) {
    const std::string argument = argv[index];
    // A lone "-" is positional, and so is everything after "--", which is how a database named
    // "-a" can be given. Options are still recognised after a positional argument.
    if (optionsEnd || argument.size() < 2 || argument[0] != '-') {
      positional.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnd = true;
      continue;
    }
    if (argument[1] == '-') {
      // Only the first equals sign splits, so "--output=a=b" means the folder "a=b". Short options
      // are not split this way: "-o=a" means the folder "=a".
      const std::string::size_type equals = argument.find('=');
      if (equals == std::string::npos) {
        if (!apply(argument, nullptr)) return false;
      } else {
        const std::string joined = argument.substr(equals + 1);
        if (!apply(argument.substr(0, equals), &joined)) return false;
      }
      continue;
    }
    // Short options, bundled: "-lq", "-j4", "-o out".
    for (std::size_t at = 1; at < argument.size(); ++at) {
      const std::string option = std::string("-") + argument[at];
      // These letters take the rest of the argument as their value: "-lj4" is -l and then -j with
      // "4". A new short option with a value must be added here, or the characters after it are
      // read as further options.
      const bool takesValue =
          option == "-o" || option == "-f" || option == "-n" || option == "-p" || option == "-j";
      if (takesValue && at + 1 < argument.size()) {
        const std::string joined = argument.substr(at + 1);
        if (!apply(option, &joined)) return false;
        break;
      }
      // A letter that takes a value gets here only when it is the last one, as in "-lo out"; the
      // null sends `value` to the next argument.
      if (!apply(option, nullptr)) return false;
    }
  }

  // Skips the checks below, so "--help --find" without a folder still shows the help. Errors found
  // in the loop have already returned: "--help --bogus" is a usage error.
  if (options.mode == Mode::Help || options.mode == Mode::Version) return true;
  // Tested before --thumbnail, so when both are given the message is the one about --find. --list
  // is accepted here but leaves no trace in `options`; the mode is Find either way.
  if (find) {
    if (thumbnail || otherExportOption) {
      error = "--find takes no other options than --list and --quiet";
      return false;
    }
    if (positional.empty()) {
      error = "--find needs a DIR to look in";
      return false;
    }
    options.mode = Mode::Find;
    options.findFolders = positional;
    return true;
  }
  if (thumbnail) {
    if (list || otherExportOption) {
      error = "--thumbnail takes no other options than --quiet";
      return false;
    }
    // SIZE was already consumed as the option's value, so exactly the database and the output file
    // remain, in that order.
    if (positional.size() != 2) {
      error = "--thumbnail needs SIZE, a DATABASE and an OUT.png file";
      return false;
    }
    options.mode = Mode::Thumbnail;
    options.database = positional[0];
    options.thumbnailOut = positional[1];
    return true;
  }
  if (positional.empty()) {
    error = "no DATABASE given";
    return false;
  }
  if (list && positional.size() > 1) {
    error = "one DATABASE only; " + QuoteValue(positional[1]) + " is one too many";
    return false;
  }
  // `database` repeats the first entry of `databases`. Without --list the mode keeps the Export it
  // got from the reset at the top.
  options.database = positional[0];
  options.databases = positional;
  if (list) options.mode = Mode::List;
  return true;
}

}  // namespace cli
