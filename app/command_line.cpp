/*
 * Turns the raw argument bytes into one ReaderOptions value and builds the texts the program
 * prints about itself. Qt's parser judges the options, while the file name is picked from the
 * original bytes by a second walk, which must split the arguments as the parser does. Parse errors
 * come first, then help, version and the file, so `--help a b` shows the help and does not
 * complain of two files. Nothing here prints or exits: the caller acts on the returned action.
 */
#include "app/command_line.h"

#include <QByteArray>
#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <QUrl>

#include "ui/resources/texts.h"

namespace {

std::string Quoted(const std::string& text) { return "'" + text + "'"; }

// "http://…", "file:///…", "file:/…": an address rather than a path.
bool LooksLikeAddress(const std::string& argument) {
  const std::size_t colon = argument.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  // A scheme starts with a letter and goes on with letters, digits, '+', '-' or '.'. "dir/a:b" is
  // therefore a path, as '/' comes before the colon.
  for (std::size_t k = 0; k < colon; ++k) {
    const char c = argument[k];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
    if (!letter && !(k > 0 && other)) return false;
  }
  // The start position stays valid when the colon is the last character: it then equals the
  // length, and the comparison just fails.
  if (argument.compare(colon + 1, 2, "//") == 0) return true;
  // Without the slashes only "file" counts, in either case, so "notes:1.pdb" stays a path while
  // "FILE:/a.pdb" is an address.
  return QByteArray::fromStdString(argument.substr(0, colon)).toLower() == "file";
}

// The local path a file:// address names, as bytes; nothing when it names none.
std::optional<std::string> LocalPath(const std::string& address) {
  const QUrl url(QString::fromStdString(address));
  if (!url.isValid() || !url.isLocalFile()) return std::nullopt;
  if (!url.host().isEmpty() &&
      url.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
    return std::nullopt;
  }
  // Decoded to bytes, not to text, so that "%FF" gives the byte 0xFF even though it is not valid
  // UTF-8. The fully encoded form is plain ASCII, so toLatin1() loses nothing.
  const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  if (path.isEmpty()) return std::nullopt;
  return path.toStdString();
}

// The arguments that are not options: all after "--", and "-" itself, as the parser has them.
std::vector<std::string> Positionals(const std::vector<std::string>& arguments) {
  std::vector<std::string> files;
  bool optionsEnded = false;
  for (const std::string& argument : arguments) {
    if (!optionsEnded && argument == "--") {
      optionsEnded = true;
    } else if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
      // An empty argument is kept as well, which lets the caller refuse it with a message of its
      // own.
      files.push_back(argument);
    }
  }
  return files;
}

// The argument that carries an option the parser does not know.
std::string UnknownOptionArgument(const std::vector<std::string>& arguments,
                                  const QStringList& unknown) {
  for (const std::string& argument : arguments) {
    if (argument == "--") break;
    if (argument.size() < 2 || argument[0] != '-') continue;
    const bool isLong = argument[1] == '-';
    std::string name = argument.substr(isLong ? 2 : 1);
    // Cuts off a value: "--size=3" is looked up as "size". With no '=' the whole name stays.
    name = name.substr(0, name.find('='));
    if (isLong) {
      if (unknown.contains(QString::fromStdString(name))) return argument;
    } else {
      // Short options may be bundled, so each letter is looked up; for "-hx" with x unknown the
      // whole "-hx" is returned.
      for (char letter : name) {
        if (unknown.contains(QString(QLatin1Char(letter)))) return argument;
      }
    }
  }
  // When no argument matches byte by byte, the parser's first unknown name still gives the message
  // something to quote.
  return unknown.isEmpty() ? std::string() : "-" + unknown.first().toStdString();
}

ReaderOptions Failure(std::string error) {
  ReaderOptions options;
  options.action = ReaderOptions::Action::Fail;
  options.error = std::move(error);
  return options;
}

}  // namespace

ReaderOptions ParseReaderCommandLine(const std::vector<std::string>& arguments) {
  QCommandLineParser parser;
  // "-hv" means -h and -v; UnknownOptionArgument relies on this when it goes letter by letter.
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsCompactedShortOptions);
  const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
  const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
  parser.addOption(help);
  parser.addOption(version);
  parser.addPositionalArgument(QStringLiteral("FILE"), QString());

  QStringList list{QStringLiteral("DXR_Reader")};  // the parser skips the program's name
  for (const std::string& argument : arguments) list.append(QString::fromLocal8Bit(argument));
  if (!parser.parse(list)) {
    if (!parser.unknownOptionNames().isEmpty()) {
      return Failure("unknown option " +
                     Quoted(UnknownOptionArgument(arguments, parser.unknownOptionNames())));
    }
    std::string reason = parser.errorText().toStdString();
    // Fits the parser's sentence into the caller's "program: reason" line: "Missing value." would
    // become "missing value".
    if (!reason.empty() && reason.back() == '.') reason.pop_back();
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z')
      reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    return Failure(reason);
  }

  ReaderOptions options;
  if (parser.isSet(help)) {
    options.action = ReaderOptions::Action::ShowHelp;
    return options;
  }
  if (parser.isSet(version)) {
    options.action = ReaderOptions::Action::ShowVersion;
    return options;
  }
  // The parser's own list is decoded text; the path is taken from the bytes given.
  const std::vector<std::string> files = Positionals(arguments);
  if (files.size() > 1) return Failure("more than one file given");
  // No file is no error: the action stays Run and `file` stays unset.
  if (files.empty()) return options;
  const std::string& file = files.front();
  if (file.empty()) return Failure("the file name is empty");
  if (LooksLikeAddress(file)) {
    std::optional<std::string> path = LocalPath(file);
    if (!path) return Failure("not a local file: " + Quoted(file));
    options.file = std::move(path);
  } else {
    options.file = file;
  }
  return options;
}

std::string UsageText(const std::string& program) {
  return "Usage: " + program + " [--help] [--version] [FILE]\n";
}

std::string HelpText(const std::string& program) {
  return UsageText(program) +
         "Shows the pictures of a Daubrix-PRO picture database (by default\n"
         "DaubrixProImagesHR.PDB) and saves them as BMP files.\n"
         "\n"
         "  FILE           the database to open once the window is up: a path or a\n"
         "                 file:// address\n"
         "  -h, --help     print this help and exit\n"
         "  -v, --version  print the version and exit\n"
         "\n"
         "Exit status: 0 when the window has been closed (or after --help, --version),\n"
         "2 when the command line is wrong.\n"
         "\n"
         "The package also brings dxr-export, which writes every picture as PNG or BMP\n"
         "(dxr-export --help).\n";
}

// DXR_VERSION has to be a string literal, since it is joined to its neighbours at compile time.
std::string VersionText(const std::string& program) {
  return program + " " DXR_VERSION " (" + g_productCaption + ")\n";
}
