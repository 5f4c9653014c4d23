// The OLE compound-file reader: open from memory, walk every storage, read every
// stream, write the model back and open that again; then change a read-write copy.
#include <cstdint>
#include <vector>

#include "platform/compoundfile.h"

namespace {

// Visits a storage tree depth first, reading streams to their end and descending into substorages.
// The entry point walks the input's tree, saves it and reopens the result, then edits a second
// copy opened from the same bytes, saves that and walks it again. Input that does not open, or a
// model that does not save, ends the run quietly; saved bytes that do not reopen trap.
void Walk(IStorage* storage, int level) {
  std::vector<STATSTG> children;
  if (FAILED(storage->EnumElements(&children))) return;
  for (const STATSTG& child : children) {
    if (child.type == STGTY_STREAM) {
      ComPtr<IStream> stream;
      if (FAILED(storage->OpenStream(child.name.c_str(), nullptr, STGM_SHARE_EXCLUSIVE, 0, stream.Receive())))
        continue;
      u8 buffer[4096];
      u32 got = 0;
      u64 total = 0;
      while (SUCCEEDED(stream->Read(buffer, sizeof buffer, &got)) && got > 0) {
        total += got;
        // Checked after each read, so a stream that yields more than its listed size traps even if
        // it would never end.
        if (total > child.size) __builtin_trap();
      }
      u64 position = 0;
      stream->Seek(0, STREAM_SEEK_SET, &position);
    } else if (child.type == STGTY_STORAGE && level < 64) {
      ComPtr<IStorage> sub;
      if (SUCCEEDED(storage->OpenStorage(child.name.c_str(), nullptr, STGM_SHARE_EXCLUSIVE, nullptr, 0,
                                         sub.Receive())))
        Walk(sub.Get(), level + 1);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ComPtr<IStorage> root;
  if (FAILED(StgOpenStorageOnMemory(data, size, STGM_READ, root.Receive()))) return 0;
  STATSTG stat;
  root->Stat(&stat, 0);
  Walk(root.Get(), 0);
  std::vector<u8> saved;
  if (FAILED(StgSaveToBytes(root.Get(), &saved))) return 0;
  ComPtr<IStorage> again;
  if (FAILED(StgOpenStorageOnMemory(saved.data(), saved.size(), STGM_READ, again.Receive()))) __builtin_trap();

  ComPtr<IStorage> changed;
  // These bytes already opened for reading, so a refusal here traps.
  if (FAILED(StgOpenStorageOnMemory(data, size, STGM_READWRITE, changed.Receive()))) __builtin_trap();
  std::vector<STATSTG> children;
  changed->EnumElements(&children);
  if (!children.empty()) {
    const FILETIME64 time = 0x01D9000011112222ull;
    changed->SetElementTimes(children.front().name.c_str(), &time, nullptr, &time);
    // With a single child, front and back are the same element: its times are set first, then it
    // is removed.
    changed->DestroyElement(children.back().name.c_str());
  }
  ComPtr<IStream> added;
  if (SUCCEEDED(changed->CreateStream(u"Added", STGM_READWRITE | STGM_SHARE_EXCLUSIVE | STGM_CREATE, 0, 0,
                                      added.Receive()))) {
    u32 written = 0;
    // The 5000-byte cap lies above 4096, the usual size below which compound files keep a stream
    // in the mini stream, so input length decides which kind of storage is used.
    added->Write(data, static_cast<u32>(size < 5000 ? size : 5000), &written);
  }
  saved.clear();
  if (FAILED(StgSaveToBytes(changed.Get(), &saved))) return 0;
  ComPtr<IStorage> reread;
  if (FAILED(StgOpenStorageOnMemory(saved.data(), saved.size(), STGM_READ, reread.Receive()))) __builtin_trap();
  Walk(reread.Get(), 0);
  return 0;
}
