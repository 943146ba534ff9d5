#include "windows/archive.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "windows/context.h"
#include "windows/state.h"
#include "platform/archives.h"
#include "platform/dos.h"
#include "store/store.h"
#include "windows/directory.h"
#include "windows/sorting.h"

namespace {

// The archive's bytes through a DOS handle, as the walk asks for them.
ArchiveInput handleInput(uint16_t handle) {
  ArchiveInput input;
  uint32_t end = 0;
  input.size = dosSeek(handle, 0, seekEnd, end) == dosOk ? end : 0;
  input.read = [handle](uint64_t offset, uint8_t* buffer, size_t count) {
    uint32_t position = 0;
    if (offset > INT32_MAX || dosSeek(handle, static_cast<int32_t>(offset), seekSet, position) != dosOk) return size_t{0};
    size_t total = 0;
    while (total < count) {
      uint16_t done = 0;
      const auto chunk = static_cast<uint16_t>(std::min<size_t>(count - total, 0xFFFF));
      if (dosRead(handle, buffer + total, chunk, done) != dosOk || done == 0) break;
      total += done;
    }
    return total;
  };
  return input;
}

}  // namespace

int readArchive(const char* path, int window, int type) {
  uint16_t handle = 0;
  if (dosOpen(path, openRead, handle) != dosOk) return 0;
  MemberNames names;
  // The listing is made and sorted in memory and goes to the store once the
  // walk has proved the file an archive, so a file that is not one leaves
  // the window's records alone.
  std::vector<FileRecord> records(1);
  records.reserve(static_cast<size_t>(std::max<int16_t>(storeMaxfiles(), 1)));
  packName(records[0], "<PARENT>");
  records[0].attrib = attrDirectory;
  int64_t bytes = 0;
  const WalkResult result = walkArchive(type, handleInput(handle), [&](const ArchiveMember& member) {
    const std::string dosName = nextMemberName(names, member.name);
    if (dosName.empty() || !matchMask(fileMask.c_str(), dosName.c_str())) return true;
    FileRecord& record = records.emplace_back();
    packName(record, dosName.c_str());
    record.time = member.time;
    record.date = member.date;
    record.size = static_cast<int64_t>(std::min<uint64_t>(member.size, INT64_MAX));
    addBytes(bytes, record.size);
    // Names depend only on the members before them: the rest can wait.
    return records.size() < static_cast<size_t>(storeMaxfiles());
  });
  dosClose(handle);
  names = MemberNames{};  // its memory back before the sort takes some
  if (result == WalkResult::notArchive) return 0;

  const std::vector<int> order = sortedOrder(records);
  for (size_t i = 0; i < records.size(); ++i) putRecord(window, static_cast<int>(i), records[static_cast<size_t>(order[i])]);
  WindowState& state = windows[window];
  startListing(state);
  state.dirBytes = bytes;
  state.lastIndex = static_cast<int16_t>(records.size() - 1);
  setActiveRow(0);
  readFreeSpace(path[0] - 'A', state);
  return 1;
}

bool listedMembers(const std::string& path, int type, std::vector<ListedMember>& members) {
  members.clear();
  uint16_t handle = 0;
  if (dosOpen(path, openRead, handle) != dosOk) return false;
  MemberNames names;
  const WalkResult result = walkArchive(type, handleInput(handle), [&](const ArchiveMember& member) {
    std::string dosName = nextMemberName(names, member.name);
    if (!dosName.empty()) members.push_back({member.name, std::move(dosName)});
    return true;
  });
  dosClose(handle);
  return result == WalkResult::complete;
}
