/*
 * Reads and writes the command list file through a single Settings, whose variant decides field
 * sizes, defaults and several rules. Each line goes through parseSettingLine, which tries three
 * kinds of rule in order. First come "key=value" prefixes: the keyRules table, then colors0= to
 * colors14=. Next come exact whole lines: sortorder and minimize. Last come prefix words: video,
 * menu_on and memory. The two readers share readLines, which empties extcmd first. commandListText
 * writes only values that differ from the defaults, and putLine cuts each of them to the line
 * limit.
 */
#include "config/settings.h"

#include <bit>

#include "config/textlines.h"
#include "platform/dos.h"

namespace {

bool isMain(const Settings& s) { return s.variant == ConfigVariant::mainProgram; }

// Decimal as the C library's atol reads it: blanks and tabs skipped, an
// optional sign, digits up to the first other character; no digits give 0.
// Too many digits wrap, as the 32-bit arithmetic does.
uint32_t readNumber(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  return negative ? 0u - value : value;
}

// Keeps the low 16 bits. For example, " -12x" reads as 0u - 12 = 0xFFFFFFF4, and this returns
// 0xFFF4, which is -12.
int16_t readNumber16(std::string_view text) { return static_cast<int16_t>(readNumber(text) & 0xFFFF); }

// tempdir always ends in a backslash; a value too long for the field keeps
// its closing backslash and loses characters before it.
void setTempdir(Settings& s, std::string_view value) {
  std::string dir = upperCase(value);
  if (dir.empty() || dir.back() != '\\') dir.push_back('\\');
  size_t size = isMain(s) ? mainTempdirSize : installerTempdirSize;
  // The main program's size is 13. "c:\verylongtemp" becomes "C:\VERYLONGTEMP\" (16 characters),
  // is cut to 12 and gets its backslash back: "C:\VERYLONGT\". An empty value gives "\".
  if (dir.size() > size) dir = cutTo(dir, size - 1) + "\\";
  s.tempdir = dir;
}

// The main program appends the blank that separates the file name it adds.
void setCommand(Settings& s, std::string& field, std::string_view value) {
  // In the main program, 62 characters plus the blank fill the 63-character field.
  if (isMain(s))
    field = cutTo(value, commandSize - 1) + " ";
  else
    field = cutTo(value, commandSize);
}

// A start-up directory counts only when the system, having made it current,
// reports the very same path: a full path with its drive, without a trailing
// backslash below the root. "*D" stands for the super directory of D: and
// is tested as D:\. A value that fails gives an empty field.
std::string checkedStartDir(std::string_view value) {
  std::string copy = upperCase(cutTo(value, dirSize));
  std::string test;
  // "*" on its own leaves test empty, so the value fails.
  if (!copy.empty() && copy[0] == '*') {
    if (copy.size() >= 2) test = std::string(1, copy[1]) + ":\\";
  } else {
    test = copy;
  }
  // The drive is switched only when the value starts with a letter and a colon. Without a drive,
  // the value cannot equal the drive-qualified path built below.
  if (test.size() >= 2 && test[1] == ':' && test[0] >= 'A' && test[0] <= 'Z') dosSelectDrive(test[0] - 'A');
  if (!test.empty()) dosChDir(test);
  int drive = dosGetDrive();
  std::string dir;
  if (dosGetCurDir(drive, dir) != dosOk) return "";
  // The comparison ignores case but needs the exact text. "C:\DOS\" fails against "C:\DOS", and a
  // relative "SUB" fails against "C:\...\SUB".
  std::string current = std::string(1, static_cast<char>('A' + drive)) + ":\\" + dir;
  // The value returned is the upper-cased original, so a "*D" value is kept as "*D" and not as
  // "D:\".
  return !test.empty() && equalsNoCase(current, test) ? copy : "";
}

void setOff(Settings& s, std::string_view value) {
  s.off = readNumber(value);
  if (!isMain(s)) return;
  // Flags of an earlier off= line stay set; the count follows this line.
  for (int bit = 0; bit < featureCount; ++bit)
    if (s.off & (1u << bit)) s.featureOff[bit] = 1;
  // For example, off=5 sets bits 0 and 2, which switches off Copy and Delete and gives 29 - 2 =
  // 27. Bits from 29 upward are neither stored as flags nor counted.
  s.activeFeatures = static_cast<int16_t>(featureCount - std::popcount(s.off & allFeaturesMask));
}

using Apply = void (*)(Settings&, std::string_view);

struct KeyRule {
  const char* key;  // with its equals sign
  Apply apply;
};

const KeyRule keyRules[] = {
    {"tempdir=", setTempdir},
    {"arcext=", [](Settings& s, std::string_view v) { s.arcext = upperCase(cutTo(v, arcextSize)); }},
    {"listcmd=", [](Settings& s, std::string_view v) { setCommand(s, s.listcmd, v); }},
    {"editcmd=", [](Settings& s, std::string_view v) { setCommand(s, s.editcmd, v); }},
    {"packcmd=", [](Settings& s, std::string_view v) { setCommand(s, s.packcmd, v); }},
    {"unpackcmd=", [](Settings& s, std::string_view v) { setCommand(s, s.unpackcmd, v); }},
    {"leftdir=", [](Settings& s, std::string_view v) { s.leftdir = checkedStartDir(v); }},
    {"rightdir=", [](Settings& s, std::string_view v) { s.rightdir = checkedStartDir(v); }},
    {"off=", setOff},
    {"extcmd=", [](Settings& s, std::string_view v) { s.extcmd.push_back(cutTo(v, extcmdSize)); }},
    {"apps=",
     [](Settings& s, std::string_view v) { s.apps = cutTo(v, isMain(s) ? mainAppsSize : installerAppsSize); }},
    {"zipcoment=", [](Settings& s, std::string_view v) { s.zipcoment = cutTo(v, zipcomentSize); }},
    {"filemask=", [](Settings& s, std::string_view v) { s.filemask = upperCase(cutTo(v, filemaskSize)); }},
    {"maxfiles=",
     [](Settings& s, std::string_view v) {
       int16_t n = readNumber16(v);
       // Values below 100, including those that wrap negative, become 100. For example, 40000
       // reads as -25536, which gives 100, while 70000 keeps its low 16 bits and gives 4464.
       s.maxfiles = n < 100 ? int16_t{100} : n;
     }},
};

struct SortRule {
  const char* line;
  SortOrder order;
};
const SortRule sortRules[] = {
    {"sortorder=nosort", SortOrder::NOSORT}, {"sortorder=byname", SortOrder::BYNAME},
    {"sortorder=bydate", SortOrder::BYDATE}, {"sortorder=bysize", SortOrder::BYSIZE},
    {"sortorder=byext", SortOrder::BYEXT},   {"sortorder=bypath", SortOrder::BYPATH},
};

struct MemoryRule {
  const char* prefix;
  StoreKind kind;
};
// These are prefixes matched without regard to case, so "memory=dos" selects DOS. The padded word
// the writer puts out, "DOS     ", still matches.
const MemoryRule memoryRules[] = {
    {"memory=DOS", StoreKind::DOS},
    {"memory=DISK", StoreKind::DISK},
    {"memory=EXTENDED", StoreKind::EXTENDED},
    {"memory=EXPANDED", StoreKind::EXPANDED},
};

bool applyKeyWithValue(std::string_view line, Settings& s) {
  for (const KeyRule& rule : keyRules) {
    std::string_view key = rule.key;
    if (!startsWithNoCase(line, key)) continue;
    std::string_view value = line.substr(key.size());
    // In the main program an empty value leaves the field as it was; the installer applies it, so
    // "listcmd=" clears that command. In both cases the line counts as handled.
    if (!value.empty() || !isMain(s)) rule.apply(s, value);
    return true;
  }
  // colors0= to colors14=
  for (int slot = 0; slot < colorSlots; ++slot) {
    // The key includes its equals sign, so "colors10=" is never taken for "colors1=".
    std::string key = "colors" + std::to_string(slot) + "=";
    if (!startsWithNoCase(line, key)) continue;
    std::string_view value = line.substr(key.size());
    // The value keeps its low 8 bits: 300 gives 44.
    if (!value.empty() || !isMain(s)) s.colors[slot] = static_cast<uint8_t>(readNumber16(value) & 0xFF);
    return true;
  }
  return false;
}

bool applyWholeLine(std::string_view line, Settings& s) {
  for (const SortRule& rule : sortRules) {
    if (!equalsNoCase(line, rule.line)) continue;
    // The installer's form starts at NOSORT and has no line for it.
    if (rule.order != SortOrder::NOSORT || isMain(s)) s.sortorder = rule.order;
    return true;
  }
  if (equalsNoCase(line, "minimize=on")) {
    s.minimize = true;
    return true;
  }
  if (equalsNoCase(line, "minimize=off")) {
    s.minimize = false;
    return true;
  }
  return false;
}

// The main program takes only "video=ega". A line starting "video=mda" or "video=cga" falls
// through to the memory prefixes and matches none, so it changes nothing.
void applyPrefixWord(std::string_view line, Settings& s) {
  if (startsWithNoCase(line, "video=ega")) {
    s.video = VideoChoice::EGA;
  } else if (!isMain(s) && startsWithNoCase(line, "video=mda")) {
    s.video = VideoChoice::MDA;
  } else if (!isMain(s) && startsWithNoCase(line, "video=cga")) {
    s.video = VideoChoice::CGA;
  } else if (startsWithNoCase(line, "menu_on=yes")) {
    s.menu_on = true;
  } else {
    for (const MemoryRule& rule : memoryRules)
      if (startsWithNoCase(line, rule.prefix)) {
        s.memory = rule.kind;
        return;
      }
  }
}

// A setting whose value would push its line past the line limit would come
// back as two lines, the second read as a setting of its own.
void putLine(std::string& out, std::string_view key, std::string_view value) {
  // The cut applies to the key and value together, so with the longest key that is written,
  // "unpackcmd=", 118 characters of value are left.
  out += cutTo(std::string(key) + std::string(value), commandListLineSize);
  out += "\r\n";
}

}  // namespace

Settings defaultSettings(ConfigVariant variant) {
  Settings s;
  s.variant = variant;
  if (variant == ConfigVariant::installer) {
    s.tempdir = "c:\\qztemp\\";
    s.extcmd.assign(1, std::string());
    s.maxfiles = installerDefaultMaxfiles;
  }
  return s;
}

void resetForReading(Settings& s) {
  s.featureOff.fill(0);
  s.activeFeatures = featureCount;
  s.memory = StoreKind::EXTENDED;
  s.leftdir.clear();
  s.rightdir.clear();
  s.maxfiles = mainDefaultMaxfiles;
}

void parseSettingLine(std::string_view line, Settings& s) {
  if (applyKeyWithValue(line, s) || applyWholeLine(line, s)) return;
  applyPrefixWord(line, s);
}

namespace {

void readLines(TextLines& lines, Settings& s) {
  s.extcmd.clear();
  size_t limit = isMain(s) ? mainExtcmdLimit : installerExtcmdLimit;
  std::string line;
  while (s.extcmd.size() < limit && nextTextLine(lines, commandListLineSize, line)) parseSettingLine(line, s);
}

}  // namespace

void readCommandListText(std::string_view text, Settings& s) {
  TextLines lines = textLinesOf(text);
  readLines(lines, s);
}

void readCommandList(const std::string& path, Settings& s) {
  uint16_t handle = 0;
  // If the open fails, the function returns before readLines, so extcmd keeps its entries.
  if (dosOpen(path, openRead, handle) != dosOk) return;
  TextLines lines = textLinesOfHandle(handle);
  readLines(lines, s);
  dosClose(handle);
}

ExtcmdExcess firstExtcmdTooLong(const Settings& s) {
  // 128 - 7 = 121 characters of room. A 125-character entry reports an excess of 4.
  constexpr size_t room = commandListLineSize - std::string_view("extcmd=").size();
  for (size_t i = 0; i < s.extcmd.size(); ++i)
    if (s.extcmd[i].size() > room) return {static_cast<int>(i), s.extcmd[i].size() - room};
  return {};
}

std::string commandListText(const Settings& s) {
  std::string out;
  // An empty value counts as the default, and the comparison ignores case, so "arc" is not
  // written.
  auto differs = [](const std::string& value, std::string_view standard) {
    return !value.empty() && !equalsNoCase(value, standard);
  };
  if (!s.apps.empty()) putLine(out, "apps=", s.apps);
  if (differs(s.arcext, "ARC")) putLine(out, "arcext=", s.arcext);
  if (differs(s.editcmd, "ED")) putLine(out, "editcmd=", s.editcmd);
  if (differs(s.filemask, "*.*")) putLine(out, "filemask=", s.filemask);
  if (!s.leftdir.empty()) putLine(out, "leftdir=", s.leftdir);
  if (!s.listcmd.empty()) putLine(out, "listcmd=", s.listcmd);
  if (s.memory != StoreKind::EXTENDED) putLine(out, "memory=", memoryWords[static_cast<size_t>(s.memory)]);
  if (s.menu_on) putLine(out, "menu_on=YES", "");
  if (s.minimize) putLine(out, "minimize=on", "");
  if (differs(s.packcmd, "PACK")) putLine(out, "packcmd=", s.packcmd);
  if (!s.rightdir.empty()) putLine(out, "rightdir=", s.rightdir);
  if (s.sortorder != SortOrder::NOSORT) putLine(out, "sortorder=", sortWords[static_cast<size_t>(s.sortorder)]);
  // The comparison is against the installer's default of 2500, not the main program's 2499.
  if (s.maxfiles != installerDefaultMaxfiles) putLine(out, "maxfiles=", std::to_string(s.maxfiles));
  // The installer's default "c:\qztemp\" matches here when case is ignored, so it is not written.
  if (differs(s.tempdir, "C:\\QZTEMP\\")) putLine(out, "tempdir=", s.tempdir);
  if (differs(s.unpackcmd, "UNPACK")) putLine(out, "unpackcmd=", s.unpackcmd);
  if (s.video != VideoChoice::CGA) putLine(out, "video=", videoWords[static_cast<size_t>(s.video)]);
  if (!s.zipcoment.empty()) putLine(out, "zipcoment=", s.zipcoment);
  if (s.off != 0) putLine(out, "off=", std::to_string(s.off));
  // Empty entries, such as the installer's initial one, are skipped.
  for (const std::string& command : s.extcmd)
    if (!command.empty()) putLine(out, "extcmd=", command);
  for (int slot = 0; slot < colorSlots; ++slot)
    if (s.colors[slot] != defaultColors[slot])
      putLine(out, "colors" + std::to_string(slot) + "=", std::to_string(s.colors[slot]));
  return out;
}

uint16_t writeCommandList(const std::string& path, const Settings& s) {
  return writeTextFile(path, commandListText(s));
}
