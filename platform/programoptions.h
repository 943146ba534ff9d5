// What the three programs say about themselves on the command line: --help
// and --version, the refusal of any other "--" option, and the table of
// environment settings that the help, the manual pages and README share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>

// The programs, as bits, so that a setting names the ones it affects.
enum ProgramBit : uint8_t { forVeltrano = 1, forQzinst = 2, forQzmenu = 4 };

struct EnvironmentSetting {
  const char* name;
  const char* defaultValue;  // as README shows it; "none" or "unset"
  const char* meaning;       // one sentence
  uint8_t programs;          // ProgramBit mask
};
extern const std::span<const EnvironmentSetting> environmentSettings;

struct ProgramDescription {
  const char* name;          // "veltrano"
  ProgramBit bit;
  const char* argument;      // "COMMAND-LIST-FILE"
  const char* summary;       // what the program is, one line
  const char* argumentHelp;  // what the argument is and its default
};

extern const char* const programVersion;

// Looks at the arguments before a lone "--": --help or --version prints to
// out; any other argument that starts with "--" is refused with one line on
// err. A lone "--" ends the options and is taken out of argv, so that a
// file whose name starts with "--" can still be given. Returns the exit
// status when the program is to end (0 after --help and --version, 2 after
// a refusal), nothing when it runs with the arguments left in argc/argv.
std::optional<int> takeProgramOptions(int& argc, char** argv, const ProgramDescription& program,
                                      std::FILE* out = stdout, std::FILE* err = stderr);
