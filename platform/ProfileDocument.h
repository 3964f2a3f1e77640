#pragma once
// One settings (INI) file's text, as the Windows profile functions see it:
// section and key names matched without regard to case, blanks around names
// and values trimmed, enclosing quotes, comment lines, CR LF line ends. An
// edit changes only the lines it concerns; every other byte of the text
// (comments, blank lines, a byte-order mark) stays as it was.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mv::platform {

struct ProfileEntry {
  std::string key;    // as written in the file, trimmed
  std::string value;  // decoded value ("" when the line has no "=")
  bool hasEquals = false;
};

struct ProfileSection {
  std::string name;
  std::vector<ProfileEntry> entries;  // in file order; comment lines excluded
  const ProfileEntry* find(const std::string& key) const;
};

// An immutable picture of one file's content.
class ProfileData {
 public:
  const ProfileSection* section(const std::string& name) const;
  const std::vector<ProfileSection>& sections() const { return sections_; }
  std::optional<std::string> value(const std::string& section, const std::string& key) const;

 private:
  friend class ProfileDocument;
  std::vector<ProfileSection> sections_;
  std::vector<std::pair<std::string, size_t>> index_;  // lower-case name -> section, sorted
};

struct ProfileLine;

// One file's text, cut into sections, and the picture derived from it. An
// edit changes the text and the picture of the sections it concerns only.
class ProfileDocument {
 public:
  // A section's text in the file: its header line, then every line up to the
  // next header (comments and blank lines included), each with its line end.
  struct Block {
    std::string text;
    size_t content = 0;  // one past the last line that is not blank (a byte offset)
  };
  // Where one line lies in a text: [begin, end), end past its line end.
  struct LineSpan {
    size_t begin, end;
  };

  // A UTF-8 byte-order mark at the start of the file: not part of the first
  // line, kept on write.
  std::string bom;
  std::string preamble;       // lines before the first section
  std::vector<Block> blocks;  // parallel to data->sections_
  std::shared_ptr<ProfileData> data = std::make_shared<ProfileData>();

  // The text's sections and picture, made anew.
  void parse(std::string_view text);
  // The text, every byte of it.
  std::string serialize() const;

  // Sets one key: a changed key keeps its place, a new key goes at the end
  // of its section, a new section at the end of the file.
  void setKey(const std::string& section, const std::string& key, const std::string& value);
  // Removes one key's line; false when the section or key is missing.
  bool deleteKey(const std::string& section, const std::string& key);
  // Removes every named section with all its lines; false when none was
  // there.
  bool deleteSections(const std::vector<std::string>& sections);
  // Replaces the section's entries by the given key/value pairs (the section
  // is created at the end of the file when it does not exist). Blank lines
  // that separate it from the next section stay.
  void writeSection(const std::string& section, const std::vector<std::pair<std::string, std::string>>& pairs);

 private:
  ProfileData& own();
  void derive(size_t s);
  long sectionIndex(const std::string& name) const;
  LineSpan keyLine(size_t s, const std::string& rawKey) const;
  void appendSection(const std::string& header, const std::string& lines);
  void removeSection(size_t s);
  static void addEntry(ProfileSection& sec, const ProfileLine& pl);
};

}  // namespace mv::platform
