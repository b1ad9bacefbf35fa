/*
 * Builds a static HTML gallery as strings and writes it to disk. WriteGallery puts the pictures of
 * all sections in one running order, builds a page for each with links to its neighbours, and
 * writes the index last. Text and paths take separate routes into the markup: visible text goes
 * through Html, while a path goes through Link, which makes it relative to the page that holds it
 * and percent-encodes it with Url. A page that cannot be written is reported and the rest are
 * still tried, so a failure shows only in the returned bool.
 */
#include "cli/gallery.h"

#include <string_view>

#include "cli/causes.h"
#include "cli/quote.h"
#include "cli/report.h"
#include "platform/file_writer.h"

namespace cli {
namespace {

// The length of the UTF-8 sequence at `at`, or 0 when the bytes there are none.
std::size_t Utf8At(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // Lead bytes 0x80 to 0xC1 and those above 0xF4 give 0: they are continuation bytes, could only
  // begin an overlong form, or lie past the Unicode range.
  const std::size_t length = lead < 0x80                    ? 1
                             : lead >= 0xC2 && lead <= 0xDF ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  // A sequence cut off by the end of the text counts as none, which also keeps the loop below from
  // reading past it.
  if (length == 0 || at + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((static_cast<unsigned char>(text[at + k]) & 0xC0) != 0x80) return 0;
  // The fallback to `at` matters only for a one-byte character at the very end. A longer sequence
  // has its second byte by now, since its whole length was checked above.
  const auto second = static_cast<unsigned char>(text[at + 1 < text.size() ? at + 1 : at]);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second > 0x9F) ||
      (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second > 0x8F)) {
    return 0;  // overlong, a surrogate, or past U+10FFFF
  }
  return length;
}

// Text for a page: the markup characters escaped, a byte that is no UTF-8 (a name from an
// old Latin-1 disk) shown as U+FFFD, so the page stays valid.
std::string Html(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    if (static_cast<unsigned char>(c) >= 0x80) {
      const std::size_t length = Utf8At(text, at);
      if (length == 0) {
        // Only this one byte is replaced and the scan goes on with the next, so a stray 0xF0
        // before "A" shows as U+FFFD and then "A"; the letter is not swallowed.
        out += "\uFFFD";
      } else {
        out.append(text.substr(at, length));
        // The loop adds the last step itself: a three-byte character moves `at` by 2 here and by 1
        // there.
        at += length - 1;
      }
      continue;
    }
    // Both quote marks are escaped as well, so the result fits inside a quoted attribute and not
    // just between tags.
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default:
        // Control characters would make the page invalid.
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? '?' : c;
    }
  }
  return out;
}

// A relative URL of a path: every byte but the unreserved ones and '/' percent-encoded, so
// a folder named "a#b" or "50%" is a file and not a fragment or an escape.
std::string Url(std::string_view path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : path) {
    // Where char is signed, a byte such as 0xC3 is negative and would index kHex out of bounds; as
    // unsigned it splits into 12 and 3, giving "%C3". Bytes that are no UTF-8 are encoded the same
    // way, so the link still names the exact file while Html shows U+FFFD for it.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
        (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;  // ':' is encoded too: a folder "a:b" never reads as a scheme
}

// `target` as seen from the page `from`, both relative to the gallery's folder.
std::string Link(const std::string& from, const std::string& target) {
  // A target below the page's own folder just loses that prefix: from "a/1.html", "a/1.png"
  // becomes "1.png". Otherwise the link climbs to the gallery's folder, one "../" for each slash
  // in `from`, and goes down again: "b/2.html" becomes "../b/2.html". From index.html the folder
  // is empty, so the target stays whole. The result is ready for an attribute; do not escape it
  // again.
  const std::string::size_type slash = from.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : from.substr(0, slash + 1);
  if (target.compare(0, folder.size(), folder) == 0) return Html(Url(target.substr(folder.size())));
  std::string up;
  for (const char c : from)
    if (c == '/') up += "../";
  return Html(Url(up + target));
}

// Ends inside the head element: whoever uses it must still add the title and the style and close
// the head.
constexpr char kHead[] =
    "<!DOCTYPE html>\n"
    "<html lang=\"en\">\n"
    "<head>\n"
    "<meta charset=\"utf-8\">\n"
    "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";

constexpr char kIndexStyle[] =
    "<style>\n"
    "body{margin:0;padding:1em;font-family:sans-serif;background:#f4f4f4;color:#111}\n"
    "h1{font-size:1.4em;margin:0 0 .5em}\n"
    "h2{font-size:1.1em;margin:1.5em 0 .5em;overflow-wrap:anywhere}\n"
    "ul{list-style:none;margin:0;padding:0;display:grid;"
    "grid-template-columns:repeat(auto-fill,minmax(150px,1fr));gap:12px}\n"
    "li a{display:block;color:inherit;text-decoration:none;text-align:center}\n"
    "img{display:block;width:100%;height:auto;image-rendering:pixelated;"
    "background:#fff;border:1px solid #bbb;box-sizing:border-box}\n"
    ".missing{display:flex;align-items:center;justify-content:center;aspect-ratio:5/4;"
    "background:#eee}\n"
    ".damaged img,.damaged .missing{border:3px solid #b00}\n"
    ".note{display:block;font-size:.85em;color:#555;overflow-wrap:anywhere}\n"
    ".damaged .note{color:#b00}\n"
    "</style>\n";

// The factor 1.25 is 320 / 256. It turns the window's height, less 7em for the links and the
// heading, into the width at which the picture just fits: with 900px and an em of 16px, (900 -
// 112) * 1.25 = 985px. The min keeps it within the page's width too.
constexpr char kPageStyle[] =
    "<style>\n"
    "body{margin:0;padding:.5em;font-family:sans-serif;background:#222;color:#eee;"
    "text-align:center}\n"
    "nav{display:flex;justify-content:space-between;gap:1em;margin:0 auto .5em;max-width:60em}\n"
    "a{color:#9cf}\n"
    "h1{font-size:1.2em;margin:.3em 0;overflow-wrap:anywhere}\n"
    "img{image-rendering:pixelated;width:min(100%,calc((100vh - 7em) * 1.25));height:auto}\n"
    ".missing{padding:4em 1em;border:3px solid #f66}\n"
    ".note{overflow-wrap:anywhere}\n"
    ".damaged{color:#f88}\n"
    "</style>\n";

// Left and right go to the page before and after, as the links do.
constexpr char kKeys[] =
    "<script>\n"
    "document.addEventListener(\"keydown\", function (e) {\n"
    "  if (e.altKey || e.ctrlKey || e.metaKey || e.shiftKey) return;\n"
    "  var id = e.key === \"ArrowLeft\" ? \"previous\" : e.key === \"ArrowRight\" ? \"next\" : "
    "\"\";\n"
    "  var link = id && document.getElementById(id);\n"
    "  if (link) location.href = link.href;\n"
    "});\n"
    "</script>\n";

// Made of a fixed word and digits only, which is why the pages put it into alt attributes without
// Html. If other text is ever added here, those places must escape it.
std::string Caption(const GalleryPicture& picture) {
  std::string text = "Picture " + std::to_string(picture.number);
  return text;
}

std::string IndexPage(const std::vector<GallerySection>& sections, std::uint32_t scale) {
  // Counts every entry, also those with no image to show, since they get a list item and a page as
  // well.
  std::size_t total = 0;
  for (const GallerySection& section : sections) total += section.pictures.size();
  std::string page = kHead;
  page +=
      "<title>" + std::to_string(total) + (total == 1 ? " picture" : " pictures") + "</title>\n";
  page += kIndexStyle;
  page += "</head>\n<body>\n<h1>" + std::to_string(total) +
          (total == 1 ? " picture" : " pictures") + "</h1>\n";
  // The size of the image files, 640 x 512 at scale 2. The style sheet decides the width shown,
  // but the two numbers give the browser the proportions, so the grid does not jump as lazily
  // loaded images arrive.
  const std::string size = " width=\"" + std::to_string(320 * scale) + "\" height=\"" +
                           std::to_string(256 * scale) + "\"";
  for (const GallerySection& section : sections) {
    page += "<section>\n";
    if (!section.title.empty()) page += "<h2>" + Html(section.title) + "</h2>\n";
    page += "<ul>\n";
    for (const GalleryPicture& picture : section.pictures) {
      // Damage and a missing image are separate matters: a damaged picture that still has an image
      // shows it with a red border, and one without shows the placeholder, still linked to its
      // page.
      page += picture.damage.empty() ? "<li>" : "<li class=\"damaged\">";
      page += "<a href=\"" + Link("index.html", picture.page) + "\">";
      if (picture.image.empty()) {
        page += "<span class=\"missing\">no picture</span>";
      } else {
        page += "<img src=\"" + Link("index.html", picture.image) + "\" alt=\"" + Caption(picture) +
                "\"" + size + " loading=\"lazy\">";
      }
      page += std::to_string(picture.number) + "</a>";
      if (!picture.damage.empty())
        page += "<span class=\"note\">damaged: " + Html(picture.damage) + "</span>";
      if (!picture.note.empty()) page += "<span class=\"note\">" + Html(picture.note) + "</span>";
      page += "</li>\n";
    }
    page += "</ul>\n</section>\n";
  }
  page += "</body>\n</html>\n";
  return page;
}

// `previous` and `next` are null at the two ends of the gallery. The title is kept as plain text
// and escaped at both places it is used.
std::string PicturePage(const GallerySection& section, const GalleryPicture& picture,
                        const GalleryPicture* previous, const GalleryPicture* next,
                        std::uint32_t scale) {
  const std::string& at = picture.page;
  std::string title = Caption(picture);
  if (!section.title.empty()) title += " of " + section.title;
  std::string page = kHead;
  page += "<title>" + Html(title) + "</title>\n";
  page += kPageStyle;
  page += "</head>\n<body>\n<nav>";
  // The empty span holds the place of a missing link, so that "All pictures" stays in the middle
  // of the spread-out row. The ids "previous" and "next" are what the script in kKeys looks up;
  // without a link there is no id and the arrow key does nothing.
  page += previous ? "<a id=\"previous\" rel=\"prev\" href=\"" + Link(at, previous->page) +
                         "\">&larr; Previous</a>"
                   : std::string("<span></span>");
  page += "<a href=\"" + Link(at, "index.html") + "\">All pictures</a>";
  page += next ? "<a id=\"next\" rel=\"next\" href=\"" + Link(at, next->page) + "\">Next &rarr;</a>"
               : std::string("<span></span>");
  page += "</nav>\n<h1>" + Html(title) + "</h1>\n";
  if (picture.image.empty()) {
    page += "<p class=\"missing damaged\">no picture</p>\n";
  } else {
    page += "<a href=\"" + Link(at, picture.image) + "\"><img src=\"" + Link(at, picture.image) +
            "\" alt=\"" + Caption(picture) + "\" width=\"" + std::to_string(320 * scale) +
            "\" height=\"" + std::to_string(256 * scale) + "\"></a>\n";
  }
  if (!picture.damage.empty())
    page += "<p class=\"note damaged\">damaged: " + Html(picture.damage) + "</p>\n";
  if (!picture.note.empty()) page += "<p class=\"note\">" + Html(picture.note) + "</p>\n";
  page += kKeys;
  page += "</body>\n</html>\n";
  return page;
}

// `folder` must not be empty, since its last character is read to avoid a doubled slash: "out" and
// "out/" both give "out/index.html".
bool Write(const std::string& folder, const std::string& name, const std::string& text) {
  const std::string path = folder.back() == '/' ? folder + name : folder + "/" + name;
  platform::WriteOptions options;
  options.followLink = false;  // a link at a page's name is replaced, never followed
  const platform::WriteResult written =
      platform::WriteWholeFile(path, text.data(), text.size(), options);
  if (!written.Failed()) return true;
  Say(QuoteName(path) + ": " + WriteFailureWords(written));
  return false;
}

}  // namespace

bool WriteGallery(const std::string& folder, const std::vector<GallerySection>& sections,
                  std::uint32_t scale) {
  // One flat order over all sections, so the last picture of a section links on to the first of
  // the next. The pointers refer into `sections`, which must stay unchanged until the pages are
  // built.
  std::vector<std::pair<const GallerySection*, const GalleryPicture*>> order;
  for (const GallerySection& section : sections)
    for (const GalleryPicture& picture : section.pictures) order.emplace_back(&section, &picture);
  bool whole = true;
  for (std::size_t k = 0; k < order.size(); ++k) {
    const GalleryPicture* previous = k > 0 ? order[k - 1].second : nullptr;
    const GalleryPicture* next = k + 1 < order.size() ? order[k + 1].second : nullptr;
    // The &= runs Write for every page, even after one has failed; a short-circuiting && with
    // `whole` first would skip the rest.
    whole &= Write(folder, order[k].second->page,
                   PicturePage(*order[k].first, *order[k].second, previous, next, scale));
  }
  // Write stands before `whole` for the same reason: the index is written even when a page was
  // not.
  return Write(folder, "index.html", IndexPage(sections, scale)) && whole;
}

}  // namespace cli
