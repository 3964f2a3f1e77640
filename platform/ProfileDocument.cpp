/*
 * Splits a settings text into the bytes before the first section (`preamble`), one `Block` of raw
 * text per section, and a shared `ProfileData` picture holding each section's entries and a sorted
 * lower-case name index. `parse` builds all of these at once. Each edit rewrites only the affected
 * block's text and then calls `derive` to rebuild that one section's entries. `own` copies the
 * picture before any change while another holder shares it, so a reader's picture stays fixed.
 * `serialize` joins the mark, the preamble and the blocks back into the file's bytes.
 */
#include "platform/ProfileDocument.h"

#include <algorithm>

#include "platform/ProfileText.h"

namespace mv::platform {
namespace {

std::string lower(std::string_view s) { return lowerProfileName(s); }

// Folds only ASCII A–Z; every other byte must match exactly, so two names that differ only in the
// case of non-ASCII letters are different.
bool sameNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// Names passed by a caller are trimmed as the names in the file are.
std::string nameOf(std::string_view s) { return std::string(trimProfileBlanks(s)); }

const std::string kByteOrderMark = "\xEF\xBB\xBF";

using Block = ProfileDocument::Block;
using LineSpan = ProfileDocument::LineSpan;

// The end of the line that starts at `at`, its line end included.
size_t lineEnd(std::string_view text, size_t at) {
  // The last line may have no line end; it then runs to the end of the text.
  size_t nl = text.find('\n', at);
  return nl == std::string_view::npos ? text.size() : nl + 1;
}

// A line without its line end ("\n" or "\r\n").
std::string_view body(std::string_view line) {
  // Strips "\n" first, then one "\r", so both "\r\n" and a bare "\n" end a line.
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view lineAt(std::string_view text, LineSpan l) { return body(text.substr(l.begin, l.end - l.begin)); }

// The text ends with a line end (an empty text is left as it is).
void terminate(std::string& text) {
  // Without this, a line appended after a last line that has no line end would join onto that
  // line.
  if (!text.empty() && text.back() != '\n') text += "\r\n";
}

std::string newLine(const std::string& text) { return text + "\r\n"; }

}  // namespace

void ProfileDocument::parse(std::string_view text) {
  preamble.clear();
  blocks.clear();
  bom.clear();
  auto d = std::make_shared<ProfileData>();
  if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    bom = kByteOrderMark;
    text.remove_prefix(bom.size());
  }
  // Each section's text is cut out in one piece once its end is known.
  size_t sectionStart = std::string_view::npos;
  // Before any header, the text up to `end` is the preamble; after one, the current block runs
  // from its header up to `end`.
  auto close = [&](size_t end) {
    if (sectionStart == std::string_view::npos)
      preamble.assign(text.substr(0, end));
    else
      blocks.back().text.assign(text.substr(sectionStart, end - sectionStart));
  };
  for (size_t at = 0; at < text.size();) {
    const size_t end = lineEnd(text, at);
    ProfileLine pl = classifyProfileLine(lineAt(text, {at, end}));
    if (pl.kind == ProfileLine::Section) {
      close(at);
      sectionStart = at;
      d->sections_.push_back(ProfileSection{std::string(pl.name), {}});
      blocks.emplace_back();
      // Until an entry is seen, the content end lies just past the header line, so an empty
      // section's new keys go right after its header.
      blocks.back().content = end - at;
    } else if (sectionStart != std::string_view::npos && pl.kind != ProfileLine::Blank) {
      // An offset within the block, not within the file. Comment lines move it too; only blank
      // lines after the last other line fall outside it.
      blocks.back().content = end - sectionStart;
      addEntry(d->sections_.back(), pl);
    }
    at = end;
  }
  close(text.size());
  d->index_.reserve(d->sections_.size());
  for (size_t i = 0; i < d->sections_.size(); ++i) d->index_.emplace_back(lower(d->sections_[i].name), i);
  // Sorted by name, then by position, so the first of duplicate names wins.
  std::sort(d->index_.begin(), d->index_.end());
  data = d;
}

// The picture to change: the cached one, or a copy of it while a reader
// still holds it (a picture never changes under its reader).
ProfileData& ProfileDocument::own() {
  // If a reader still holds the shared picture, the document switches to a private copy, and the
  // reader keeps the old one unchanged.
  if (data.use_count() > 1) data = std::make_shared<ProfileData>(*data);
  return *data;
}

// The section's entries and content end derived again from its text.
void ProfileDocument::derive(size_t s) {
  Block& b = blocks[s];
  ProfileSection& sec = own().sections_[s];
  sec.entries.clear();
  // Scanning starts after the header line, which is never an entry of its section.
  b.content = lineEnd(b.text, 0);
  for (size_t at = b.content; at < b.text.size();) {
    const size_t end = lineEnd(b.text, at);
    ProfileLine pl = classifyProfileLine(lineAt(b.text, {at, end}));
    if (pl.kind != ProfileLine::Blank) {
      b.content = end;
      addEntry(sec, pl);
    }
    at = end;
  }
}

long ProfileDocument::sectionIndex(const std::string& name) const {
  std::string key = lower(nameOf(name));
  // Pairing the key with position 0 lands on the earliest section of that name. For example, `[A]`
  // at 0 and `[a]` at 3 give (a,0),(a,3), and 0 is returned.
  auto it = std::lower_bound(data->index_.begin(), data->index_.end(), std::make_pair(key, size_t{0}));
  if (it == data->index_.end() || it->first != key) return -1;
  return static_cast<long>(it->second);
}

// Where the key's line lies in block s; begin is npos when it has none.
LineSpan ProfileDocument::keyLine(size_t s, const std::string& rawKey) const {
  const std::string key = nameOf(rawKey);
  const std::string& text = blocks[s].text;
  // Returns the first matching line, the same entry that `ProfileSection::find` returns, so edits
  // act on the key readers see.
  for (size_t at = lineEnd(text, 0); at < text.size();) {
    const size_t end = lineEnd(text, at);
    ProfileLine pl = classifyProfileLine(lineAt(text, {at, end}));
    if (pl.kind == ProfileLine::Entry && sameNoCase(pl.name, key)) return {at, end};
    at = end;
  }
  return {std::string::npos, std::string::npos};
}

// A new section at the end of the file: its header line and its lines.
void ProfileDocument::appendSection(const std::string& header, const std::string& lines) {
  // The previous text ends with a line end, so the new header starts on a line of its own.
  terminate(blocks.empty() ? preamble : blocks.back().text);
  ProfileData& d = own();
  d.sections_.push_back(ProfileSection{std::string(classifyProfileLine(body(header)).name), {}});
  blocks.emplace_back();
  blocks.back().text.reserve(header.size() + lines.size());
  blocks.back().text.append(header).append(lines);
  const size_t s = blocks.size() - 1;
  derive(s);
  auto entry = std::make_pair(lower(d.sections_[s].name), s);
  // `upper_bound` puts the new pair after every same-named pair, since its position is the
  // largest, so an earlier section of that name still wins lookups.
  d.index_.insert(std::upper_bound(d.index_.begin(), d.index_.end(), entry), std::move(entry));
}

void ProfileDocument::removeSection(size_t s) {
  ProfileData& d = own();
  // The name must be read from `sections_` before that entry is erased. The pair (name, s) is
  // unique, so this finds exactly this section's index entry.
  auto it = std::lower_bound(d.index_.begin(), d.index_.end(), std::make_pair(lower(d.sections_[s].name), s));
  d.index_.erase(it);
  // Every section after `s` moves down by one, so the positions stored in the index move with it.
  for (auto& e : d.index_)
    if (e.second > s) --e.second;
  d.sections_.erase(d.sections_.begin() + static_cast<long>(s));
  blocks.erase(blocks.begin() + static_cast<long>(s));
}

std::string ProfileDocument::serialize() const {
  size_t total = bom.size() + preamble.size();
  for (const auto& b : blocks) total += b.text.size();
  std::string out;
  out.reserve(total);
  out += bom;
  out += preamble;
  for (const auto& b : blocks) out += b.text;
  return out;
}

void ProfileDocument::addEntry(ProfileSection& sec, const ProfileLine& pl) {
  if (pl.kind != ProfileLine::Entry) return;
  ProfileEntry e;
  e.key = std::string(pl.name);
  e.hasEquals = pl.hasEquals;
  // A line without "=" keeps an empty value but is still an entry, so `value` returns "" for it,
  // not nothing.
  if (pl.hasEquals) e.value = decodeProfileValue(pl.value);
  sec.entries.push_back(std::move(e));
}

void ProfileDocument::setKey(const std::string& rawSection, const std::string& rawKey, const std::string& value) {
  const std::string section = nameOf(rawSection), key = nameOf(rawKey);
  long s = sectionIndex(section);
  if (s < 0) {
    appendSection(newLine("[" + section + "]"), newLine(key + "=" + encodeProfileValue(value)));
    return;
  }
  Block& b = blocks[static_cast<size_t>(s)];
  LineSpan at = keyLine(static_cast<size_t>(s), key);
  // The existing line is rewritten with the key spelled as the file had it; its line end becomes
  // CR LF.
  if (at.begin != std::string::npos) {
    ProfileLine pl = classifyProfileLine(lineAt(b.text, at));
    b.text.replace(at.begin, at.end - at.begin, newLine(std::string(pl.name) + "=" + encodeProfileValue(value)));
  } else {
    // If the last non-blank line is also the block's last line, it may lack a line end. In that
    // case it is terminated and the key goes at the very end.
    if (b.content == b.text.size()) {
      terminate(b.text);
      b.content = b.text.size();
    }
    // Inserting at the content end keeps trailing blank lines after the new key. For example, in
    // "[S]\r\na=1\r\n\r\n" content is 10, so the key goes before the blank line.
    b.text.insert(b.content, newLine(key + "=" + encodeProfileValue(value)));
  }
  derive(static_cast<size_t>(s));
}

bool ProfileDocument::deleteKey(const std::string& section, const std::string& key) {
  long s = sectionIndex(section);
  if (s < 0) return false;
  LineSpan at = keyLine(static_cast<size_t>(s), key);
  if (at.begin == std::string::npos) return false;
  blocks[static_cast<size_t>(s)].text.erase(at.begin, at.end - at.begin);
  derive(static_cast<size_t>(s));
  return true;
}

bool ProfileDocument::deleteSections(const std::vector<std::string>& sections) {
  bool removed = false;
  for (const std::string& section : sections) {
    // The index is looked up again for each name, because an earlier removal shifts positions. A
    // name listed once removes only the first section of that name.
    long s = sectionIndex(section);
    if (s < 0) continue;
    removeSection(static_cast<size_t>(s));
    removed = true;
  }
  return removed;
}

void ProfileDocument::writeSection(const std::string& section,
                                   const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::string body;
  for (const auto& [k, v] : pairs) body.append(nameOf(k)).append("=").append(encodeProfileValue(v)).append("\r\n");
  long s = sectionIndex(section);
  if (s < 0) {
    appendSection(newLine("[" + nameOf(section) + "]"), body);
    return;
  }
  Block& b = blocks[static_cast<size_t>(s)];
  // The section's own lines go; blank lines that separate it from the next
  // section stay.
  const size_t header = lineEnd(b.text, 0);
  // Drops every entry and comment line up to the content end; the blank lines after it stay.
  b.text.erase(header, b.content - header);
  // If only a header without a line end remains, it is terminated so the new lines do not join it.
  if (header == b.text.size()) terminate(b.text);
  // The header's end is measured again because `terminate` may have lengthened it.
  b.text.insert(lineEnd(b.text, 0), body);
  derive(static_cast<size_t>(s));
}

const ProfileEntry* ProfileSection::find(const std::string& rawKey) const {
  // The key is trimmed like the keys stored in `entries`, and the first entry that matches wins.
  const std::string_view key = trimProfileBlanks(rawKey);
  for (const auto& e : entries)
    if (sameNoCase(e.key, key)) return &e;
  return nullptr;
}

const ProfileSection* ProfileData::section(const std::string& name) const {
  std::string key = lower(nameOf(name));
  auto it = std::lower_bound(index_.begin(), index_.end(), std::make_pair(key, size_t{0}));
  if (it == index_.end() || it->first != key) return nullptr;
  return &sections_[it->second];
}

std::optional<std::string> ProfileData::value(const std::string& sec, const std::string& key) const {
  const ProfileSection* s = section(sec);
  if (!s) return std::nullopt;
  const ProfileEntry* e = s->find(key);
  if (!e) return std::nullopt;
  return e->value;
}

}  // namespace mv::platform
