// Makes a manual page from its template: the lines @KEYS@ and @ENVIRONMENT@
// become the key table of VELTRANO's help screen and the program's
// environment settings, and @VERSION@ the version, so the page says what
// the program says and cannot drift from it.
//
//   manpage PROGRAM TEMPLATE OUTPUT
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "main/help.h"
#include "platform/programoptions.h"

namespace {

// Where the right-hand column of the help screen's content lines starts.
constexpr size_t helpRightColumn = 39;

std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Lines of roff that start with a dot or a quote would be requests.
std::string roffText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
  return out;
}

// The help screen writes keys tersely ("sF1", "Ctrl B", "Alt  P"); the page
// spells them as the rest of the page does (Shift-F1, Ctrl-B, Alt-P).
std::string keyName(const std::string& key) {
  if (key.size() > 1 && key[0] == 's' && key[1] == 'F') return "Shift-" + key.substr(1);
  std::string name;
  bool gap = false;
  for (char c : key) {
    if (c == ' ') {
      gap = true;
      continue;
    }
    if (gap && !name.empty()) name += '-';
    gap = false;
    name += c;
  }
  return name;
}

// One half of a content line: "  Ctrl B - Backup files" or "sF10- Enter
// file mask"; false for a blank half.
bool splitEntry(const std::string& half, std::string& key, std::string& what) {
  const std::string text = trimmed(half);
  const size_t dash = text.find("- ");
  if (text.empty() || dash == std::string::npos) return false;
  key = keyName(trimmed(text.substr(0, dash)));
  what = trimmed(text.substr(dash + 2));
  return true;
}

// The help screen's keys, column by column within each block of lines (a
// blank line separates the blocks), as the eye reads a two-column table.
void writeKeys(std::ostream& out) {
  out << ".PD 0\n";  // one key a line, as on the screen
  int blockStart = 0;
  for (int line = 0; line <= helpContentLines; ++line) {
    const bool blockEnds = line == helpContentLines || trimmed(helpContent[line]).empty();
    if (!blockEnds) continue;
    for (size_t column : {size_t{0}, helpRightColumn}) {
      for (int i = blockStart; i < line; ++i) {
        const std::string text = helpContent[i];
        const std::string half = column == 0 ? text.substr(0, helpRightColumn) : text.substr(helpRightColumn);
        std::string key, what;
        if (!splitEntry(half, key, what)) continue;
        out << ".TP 12\n.B " << roffText(key) << "\n" << roffText(what) << "\n";
      }
    }
    blockStart = line + 1;
  }
  out << ".PD\n";
}

void writeEnvironment(std::ostream& out, ProgramBit program) {
  for (const EnvironmentSetting& setting : environmentSettings) {
    if (!(setting.programs & program)) continue;
    out << ".TP\n.B " << setting.name << "\n" << roffText(setting.meaning) << "\nDefault: "
        << roffText(setting.defaultValue) << ".\n";
  }
}

ProgramBit programBit(const std::string& name) {
  if (name == "qzinst") return forQzinst;
  if (name == "qzmenu") return forQzmenu;
  return forVeltrano;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: manpage PROGRAM TEMPLATE OUTPUT\n");
    return 2;
  }
  std::ifstream in(argv[2]);
  if (!in) {
    std::fprintf(stderr, "manpage: cannot read %s\n", argv[2]);
    return 1;
  }
  std::ostringstream page;
  std::string line;
  while (std::getline(in, line)) {
    if (line == "@KEYS@") {
      writeKeys(page);
    } else if (line == "@ENVIRONMENT@") {
      writeEnvironment(page, programBit(argv[1]));
    } else {
      for (size_t at; (at = line.find("@VERSION@")) != std::string::npos;)
        line.replace(at, std::strlen("@VERSION@"), programVersion);
      page << line << "\n";
    }
  }
  std::ofstream out(argv[3], std::ios::trunc);
  out << page.str();
  out.close();
  if (!out) {
    std::fprintf(stderr, "manpage: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
