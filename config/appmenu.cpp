#include "config/appmenu.h"

#include <algorithm>

#include "config/textlines.h"
#include "platform/dos.h"

namespace {

bool isMain(const AppMenu& menu) { return menu.variant == MenuVariant::mainProgram; }

std::string withoutAmpersands(std::string_view text) {
  std::string out;
  for (char c : text)
    if (c != '&') out.push_back(c);
  return out;
}

// Command, then the question and the offered answer, each after a '?'.
void applyCommandLine(std::string_view text, MenuEntry& entry) {
  size_t mark = text.find('?');
  entry.command = std::string(trimRight(cutTo(text.substr(0, mark), menuCommandSize), " \t"));
  // A later command line replaces all of an earlier one, so nothing of a
  // question it had (or of a record reused from an earlier menu) lingers.
  entry.askParameters = 0;
  entry.prompt.clear();
  entry.defaultResponse.clear();
  if (mark == std::string_view::npos) return;
  entry.askParameters = equalsNoCase(entry.command, "readmenu") ? 0 : 1;
  std::string_view rest = text.substr(mark + 1);
  mark = rest.find('?');
  entry.prompt = cutTo(rest.substr(0, mark), menuPromptSize);
  if (mark == std::string_view::npos) return;
  rest = rest.substr(mark + 1);
  entry.defaultResponse = cutTo(rest.substr(0, rest.find('?')), menuResponseSize);
}

int readLines(TextLines& lines, AppMenu& menu) {
  const int records = menuRecordCount(menu);
  int next = 0;      // record the next name line fills
  int current = -1;  // entry that detail lines belong to
  int last = -1;
  bool waitingForDirectory = false;
  std::string line;
  while (nextTextLine(lines, menuLineSize, line)) {
    if (line.empty()) continue;
    char first = line[0];
    if (first == ',' && isMain(menu)) continue;  // a comment
    if (first != ' ' && first != '\t') {
      MenuEntry& title = menu.records[0];
      title.name = centredTitle(cutTo(withoutAmpersands(line), menuNameSize));
      title.command.clear();
      title.askParameters = 0;
      if (current < 0) next = 1;
      last = std::max(last, 0);
    } else if (first == ' ' && line.size() > 1 && line[1] != ' ') {
      if (next >= records) break;
      current = next++;
      MenuEntry& entry = menu.records[current];
      entry.name = padTo(withoutAmpersands(std::string_view(line).substr(1)), menuNameSize);
      entry.command.clear();
      entry.password.clear();
      entry.askParameters = 0;
      waitingForDirectory = true;
      last = std::max(last, current);
    } else if (current >= 0) {
      MenuEntry& entry = menu.records[current];
      std::string_view text = line;
      size_t start = text.find_first_not_of(" \t");
      text = start == std::string_view::npos ? std::string_view() : text.substr(start);
      if (waitingForDirectory) {
        entry.directory = cutTo(text, menuDirectorySize);
        if (isMain(menu)) entry.directory = upperCase(entry.directory);
        waitingForDirectory = false;
      } else if (startsWithNoCase(text, "password ")) {
        entry.password = cutTo(text.substr(9), menuPasswordSize);
      } else {
        applyCommandLine(text, entry);
      }
    }
  }
  menu.lastIndex = static_cast<int16_t>(last);
  return last;
}

// A line longer than the readers take would come back as two lines, the
// second one read as a title or a detail of its own.
void putLine(std::string& out, std::string_view line) {
  out += cutTo(line, menuLineSize);
  out += "\r\n";
}

}  // namespace

AppMenu emptyAppMenu(MenuVariant variant) {
  AppMenu menu;
  menu.variant = variant;
  return menu;
}

int menuRecordCount(const AppMenu& menu) { return isMain(menu) ? mainMenuRecords : editorMenuRecords; }

std::string centredTitle(std::string_view text) {
  std::string title = cutTo(text, menuNameSize);
  title.insert(0, (menuNameSize - title.size()) / 2, ' ');
  title.append(menuNameSize - title.size(), ' ');
  return title;
}

int readAppMenuText(std::string_view text, AppMenu& menu) {
  TextLines lines = textLinesOf(text);
  return readLines(lines, menu);
}

int readAppMenu(const std::string& path, AppMenu& menu) {
  if (path.empty()) return menu.lastIndex;
  uint16_t handle = 0;
  if (dosOpen(path, openRead, handle) != dosOk) return menu.lastIndex;
  TextLines lines = textLinesOfHandle(handle);
  int last = readLines(lines, menu);
  dosClose(handle);
  return last;
}

bool isEmptyMenuEntry(const MenuEntry& e) {
  for (const std::string* field : {&e.name, &e.directory, &e.command, &e.prompt, &e.defaultResponse, &e.password})
    if (!trimRight(*field).empty()) return false;
  return true;
}

int lastNonEmptyEntry(const AppMenu& menu) {
  for (int i = menuRecordCount(menu) - 1; i >= 1; --i)
    if (!isEmptyMenuEntry(menu.records[i])) return i;
  return 0;
}

std::string commandLineOf(const MenuEntry& e) {
  std::string_view prompt = trimRight(e.prompt);
  std::string_view response = trimRight(e.defaultResponse);
  std::string line = "     " + std::string(trimRight(e.command)) + " ";
  if (!prompt.empty() || !response.empty()) line += "?" + std::string(prompt);
  if (!response.empty()) line += "?" + std::string(response);
  return line;
}

MenuLineExcess firstLineTooLong(const AppMenu& menu) {
  const int last = lastNonEmptyEntry(menu);
  for (int i = 1; i <= last; ++i) {
    const MenuEntry& e = menu.records[i];
    if (trimRight(e.command).empty()) continue;
    const size_t length = commandLineOf(e).size();
    if (length > menuLineSize) return {i, length - menuLineSize};
  }
  return {};
}

std::string appMenuText(const AppMenu& menu) {
  std::string out;
  std::string_view title = trimRight(menu.records[0].name);
  title.remove_prefix(std::min(title.size(), title.find_first_not_of(' ')));
  putLine(out, title.empty() ? std::string_view("Main Menu") : title);
  const int last = lastNonEmptyEntry(menu);
  for (int i = 1; i <= last; ++i) {
    const MenuEntry& e = menu.records[i];
    std::string_view name = trimRight(e.name);
    std::string_view directory = trimRight(e.directory);
    std::string_view command = trimRight(e.command);
    std::string_view password = trimRight(e.password);
    // The ampersand keeps leading blanks and lets an empty name be written.
    putLine(out, std::string(" ") + (name.empty() || name[0] == ' ' ? "&" : "") + std::string(name));
    // The first detail line of an entry is always read as its directory, so
    // an entry with a password but no command still gets one; otherwise
    // its password would be taken for the directory and lost.
    if (!command.empty() || !password.empty())
      putLine(out, "     " + std::string(directory.empty() ? std::string_view(".") : directory));
    if (!command.empty()) putLine(out, commandLineOf(e));
    if (!password.empty()) putLine(out, "     PASSWORD " + std::string(password));
  }
  return out;
}

uint16_t writeAppMenu(const std::string& path, const AppMenu& menu) {
  return writeTextFile(path, appMenuText(menu));
}
