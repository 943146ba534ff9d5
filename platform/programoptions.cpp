/*
 * Handles the options common to the three programs. takeProgramOptions scans argv for "--"
 * arguments: --help goes through printHelp, --version prints the build's version string, and
 * anything else is refused. printHelp lists only the entries of settingTable whose program mask
 * includes the caller's bit, so each program's help shows just the settings that affect it.
 * environmentSettings exposes that same table to the rest of the code.
 */
#include "platform/programoptions.h"

#include <cstring>
#include <string>

#ifndef VELTRANO_VERSION
#error "the build gives VELTRANO_VERSION"
#endif

const char* const programVersion = VELTRANO_VERSION;

namespace {

// Mask of all three ProgramBit values; a setting marked with it appears in every program's help.
constexpr uint8_t allPrograms = forVeltrano | forQzinst | forQzmenu;

// Every program reads its keys and its files through the platform; only
// VELTRANO prints, quits into a directory and has memory drivers.
constexpr EnvironmentSetting settingTable[] = {
    {"VELTRANO_DRIVES", "C=$HOME;D=/",
     "Drive map: letters A to I and host directories, separated by semicolons.", allPrograms},
    {"VELTRANO_LABELS", "none", "Volume labels, the same way (C=ANN;E=USB).", forVeltrano},
    {"VELTRANO_PRINTER", "lpr",
     "The printer: a command that receives the listing on its standard input, or a file when the "
     "value starts with >.",
     forVeltrano},
    {"VELTRANO_LASTDIR", "none",
     "When set, Ctrl-Q writes the host path of the directory VELTRANO ends in to this file.", forVeltrano},
    {"VELTRANO_ESCDELAY", "25", "Milliseconds (0-10000) a lone Esc waits for the rest of a key sequence.",
     allPrograms},
    {"VELTRANO_XMS_KB", "4096", "Size of the emulated extended memory in KB; 0 means no XMS driver.",
     forVeltrano},
    {"VELTRANO_EMS_PAGES", "256",
     "Size of the emulated expanded memory in 16 KB pages; 0 means no EMS driver.", forVeltrano},
    {"VELTRANO_DOS_MEMORY_KB", "512", "Size of the emulated conventional memory; 0 means none.",
     forVeltrano},
    {"VELTRANO_EMS_RELEASE_FAILS", "0", "Test knob: the first N releases of expanded memory fail.",
     forVeltrano},
    {"VELTRANO_EMS_MOVE_FAILS_AFTER", "unset", "Test knob: moves in expanded memory after the first N fail.",
     forVeltrano},
};

void printHelp(std::FILE* out, const ProgramDescription& program) {
  std::fprintf(out, "Usage: %s [%s]\n%s\n\n", program.name, program.argument, program.summary);
  std::fprintf(out, "  %s\n      %s\n\n", program.argument, program.argumentHelp);
  std::fprintf(out, "Options:\n  --help     show this help and exit\n  --version  show the version and exit\n");
  std::fprintf(out, "\nEnvironment:\n");
  for (const EnvironmentSetting& setting : environmentSettings) {
    // Filters by the caller's bit: for qzmenu (bit 4) only the two allPrograms entries,
    // VELTRANO_DRIVES and VELTRANO_ESCDELAY, are listed.
    if (!(setting.programs & program.bit)) continue;
    std::fprintf(out, "  %s (default: %s)\n      %s\n", setting.name, setting.defaultValue, setting.meaning);
  }
}

}  // namespace

const std::span<const EnvironmentSetting> environmentSettings{settingTable};

std::optional<int> takeProgramOptions(int& argc, char** argv, const ProgramDescription& program,
                                      std::FILE* out, std::FILE* err) {
  // Arguments that do not start with "--" are skipped rather than ending the scan, so options may
  // follow a file name; the first argument starting with "--" always decides the result.
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    if (std::strncmp(argument, "--", 2) != 0) continue;
    if (argument[2] == 0) {
      // Shifts every later pointer, including the null at argv[argc], down one place, so the list
      // stays null-terminated after argc drops by one.
      for (int j = i; j + 1 <= argc; ++j) argv[j] = argv[j + 1];
      --argc;
      return std::nullopt;
    }
    if (std::strcmp(argument, "--help") == 0) {
      printHelp(out, program);
      return 0;
    }
    if (std::strcmp(argument, "--version") == 0) {
      std::fprintf(out, "%s %s\n", program.name, programVersion);
      return 0;
    }
    // Exit status 2 marks a usage error; nothing after the bad option is looked at.
    std::fprintf(err, "%s: unknown option %s (see %s --help)\n", program.name, argument, program.name);
    return 2;
  }
  return std::nullopt;
}
