#include "platform/cmdline.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <optional>
#include <vector>

#include "platform/dos.h"
#include "platform/names.h"

namespace {

struct Word {
  std::string gap;   // blanks before the word, kept as they stand
  std::string text;
};

std::vector<Word> splitWords(const std::string& line, std::string& tail) {
  std::vector<Word> words;
  size_t i = 0;
  for (;;) {
    size_t start = line.find_first_not_of(" \t", i);
    if (start == std::string::npos) {
      tail = line.substr(i);
      return words;
    }
    size_t end = line.find_first_of(" \t", start);
    if (end == std::string::npos) end = line.size();
    words.push_back({line.substr(i, start - i), line.substr(start, end - start)});
    i = end;
  }
}

bool hasDrive(const std::string& word) {
  return word.size() >= 2 && std::isalpha(static_cast<unsigned char>(word[0])) && word[1] == ':';
}

bool hasWildcard(const std::string& word) { return word.find_first_of("*?") != std::string::npos; }

// A wildcard word is left to the shell unless it is plainly a DOS name
// pattern, so that typed shell syntax ($?, [a-z]*) keeps its meaning.
bool isDosPatternWord(const std::string& word) {
  size_t from = hasDrive(word) ? 2 : 0;
  for (size_t i = from; i < word.size(); ++i) {
    const char c = word[i];
    if (!std::isalnum(static_cast<unsigned char>(c)) && std::string_view("_-~.\\*?").find(c) == std::string_view::npos)
      return false;
  }
  return true;
}

// A word that may name a file: DOS name characters, dots and backslashes.
// Code page 437's letters above 7Fh are name characters.
bool isPlainDosName(const std::string& word) {
  if (word.empty() || word == "." || word == "..") return false;
  for (char c : word)
    if (c != '.' && c != '\\' && !isDosNameChar(static_cast<uint8_t>(c))) return false;
  return true;
}

bool hostExists(const std::string& host, bool fileOnly) {
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return false;
  return !fileOnly || S_ISREG(st.st_mode);
}

bool hostExecutable(const std::string& host) { return hostExists(host, true) && access(host.c_str(), X_OK) == 0; }

std::optional<std::string> hostPath(const std::string& dosPath) {
  std::string host;
  if (dosToHostPath(dosPath, host) != dosOk) return std::nullopt;
  return host;
}

std::string lowerCase(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string baseName(const std::string& host) {
  const size_t slash = host.find_last_of('/');
  return slash == std::string::npos ? host : host.substr(slash + 1);
}

// DOS name pattern to glob: letters match either case; a trailing ".*"
// also takes names without an extension, as on DOS (so "*.*" is "*").
std::string globOf(std::string pattern) {
  if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
    pattern.replace(pattern.size() - 2, 2, "*");
  std::string glob;
  for (char c : pattern) {
    if (c == '*' && !glob.empty() && glob.back() == '*') continue;
    const auto u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      glob += '[';
      glob += static_cast<char>(std::tolower(u));
      glob += static_cast<char>(std::toupper(u));
      glob += ']';
    } else if (std::isdigit(u) || c == '*' || c == '?' || c == '.') {
      glob += c;
    } else {
      glob += '\\';
      glob += c;
    }
  }
  return glob.empty() ? "*" : glob;
}

// "C:\DIR\*.TXT" -> '/host/dir'/*.[tT][xX][tT]. The directory part must
// resolve; otherwise the word goes on quoted, as one literal argument.
std::string translatePattern(const std::string& word) {
  size_t split = word.find_last_of('\\');
  std::string dir;
  if (split != std::string::npos) {
    dir = word.substr(0, split + 1);
  } else if (hasDrive(word)) {
    dir = word.substr(0, 2);
    split = 1;
  }
  const std::string glob = globOf(word.substr(split == std::string::npos ? 0 : split + 1));
  if (dir.empty()) return glob;
  std::string dosDir = dir;
  const bool root = dosDir == "\\" || (dosDir.size() == 3 && hasDrive(dosDir));
  if (dosDir.back() == '\\' && !root) dosDir.pop_back();
  const auto host = hostPath(dosDir);
  if (!host || !hostExists(*host, false)) return shellQuote(word);
  return shellQuote(*host) + (host->back() == '/' ? "" : "/") + glob;
}

// A DOS path: its host path, quoted; when it cannot be resolved, the word
// itself, quoted.
std::string translatePath(const std::string& word) {
  if (hasWildcard(word) && isDosPatternWord(word)) return translatePattern(word);
  const auto host = hostPath(word);
  return shellQuote(host ? *host : word);
}

// Bare names are looked for in PATH as written, then in lower case, then
// with .COM, .EXE and .BAT.
std::vector<std::string> programCandidates(const std::string& word) {
  std::vector<std::string> names;
  auto add = [&](const std::string& name) {
    for (const std::string& have : names)
      if (have == name) return;
    names.push_back(name);
  };
  add(word);
  add(lowerCase(word));
  for (const char* ext : {".com", ".exe", ".bat"}) add(lowerCase(word) + ext);
  for (const char* ext : {".COM", ".EXE", ".BAT"}) add(word + ext);
  return names;
}

std::string translateProgram(const std::string& word, const std::string& searchPath) {
  if (word.find('/') != std::string::npos) return word;
  if (hasDrive(word) || word.find('\\') != std::string::npos) {
    for (const char* ext : {"", ".COM", ".EXE", ".BAT"}) {
      const auto host = hostPath(word + ext);
      if (host && hostExists(*host, true)) return shellQuote(*host);
    }
    return translatePath(word);
  }
  if (isPlainDosName(word)) {
    // The current directory comes first, as on DOS.
    if (const auto host = hostPath(word); host && hostExecutable(*host)) return shellQuote("./" + baseName(*host));
    for (const char* ext : {".COM", ".EXE", ".BAT"}) {
      const auto host = hostPath(word + ext);
      if (host && hostExists(*host, true)) return shellQuote("./" + baseName(*host));
    }
  }
  for (const std::string& name : programCandidates(word)) {
    size_t from = 0;
    for (;;) {
      const size_t colon = searchPath.find(':', from);
      std::string dir = searchPath.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
      if (dir.empty()) dir = ".";
      if (hostExecutable(dir + "/" + name)) return shellQuote(name);
      if (colon == std::string::npos) break;
      from = colon + 1;
    }
  }
  return word;
}

std::string translateArgument(const std::string& word) {
  if (hasDrive(word)) return translatePath(word);
  const size_t at = word.find('@');
  if (at != std::string::npos && hasDrive(word.substr(at + 1)))
    return word.substr(0, at + 1) + translatePath(word.substr(at + 1));
  if (hasWildcard(word)) return isDosPatternWord(word) ? translatePattern(word) : word;
  if (!isPlainDosName(word)) return word;
  const auto host = hostPath(word);
  if (!host || !hostExists(*host, false)) return word;
  return shellQuote(word.find('\\') == std::string::npos ? baseName(*host) : *host);
}

// A marked span: translated as a word of its own, and quoted even when the
// translation leaves it as it stands.
std::string translateSpan(const std::string& span, bool program, const std::string& searchPath) {
  if (span.empty()) return "''";
  std::string out;
  if (program) {
    out = translateProgram(span, searchPath);
  } else if (hasDrive(span) || span.find('\\') != std::string::npos) {
    const auto host = hostPath(span);
    out = shellQuote(host ? *host : span);
  } else if (const auto host = isPlainDosName(span) ? hostPath(span) : std::nullopt; host && hostExists(*host, false)) {
    out = shellQuote(baseName(*host));
  }
  // A name is never a pattern: its text goes on as it stands.
  return out.empty() || out == span ? shellQuote(span) : out;
}

// Typed parts stay as typed; marked spans are quoted.
std::string translateMarkedWord(const std::string& word, bool program, const std::string& searchPath) {
  std::string out;
  size_t i = 0;
  while (i < word.size()) {
    const size_t open = word.find(fileNameMark, i);
    out += word.substr(i, open == std::string::npos ? std::string::npos : open - i);
    if (open == std::string::npos) break;
    size_t close = word.find(fileNameMark, open + 1);
    if (close == std::string::npos) close = word.size();
    const bool whole = open == 0 && close + 1 >= word.size();
    out += translateSpan(word.substr(open + 1, close - open - 1), program && whole, searchPath);
    i = close + 1;
  }
  return out;
}

}  // namespace

std::string markFileName(const std::string& text) { return fileNameMark + text + fileNameMark; }

size_t visibleLength(std::string_view line) {
  size_t length = 0;
  for (char c : line)
    if (c != fileNameMark) ++length;
  return length;
}

size_t visibleOffset(std::string_view line, size_t count) {
  size_t offset = 0;
  for (; offset < line.size() && count > 0; ++offset)
    if (line[offset] != fileNameMark) --count;
  return offset;
}

std::string shellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') quoted += "'\\''";
    else quoted += c;
  }
  return quoted + "'";
}

std::string hostCommandLine(const std::string& dosLine, const std::string& searchPath) {
  std::string tail;
  const std::vector<Word> words = splitWords(dosLine, tail);
  std::string line;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i].text;
    line += words[i].gap;
    if (word.find(fileNameMark) != std::string::npos)
      line += translateMarkedWord(word, i == 0, searchPath);
    else
      line += i == 0 ? translateProgram(word, searchPath) : translateArgument(word);
  }
  return line + tail;
}
