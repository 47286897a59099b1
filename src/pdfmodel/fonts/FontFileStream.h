#pragma once
// A font file that FreeType reads through a small cache of blocks. FreeType maps a file it opens by
// path and unmaps it when the face goes; reading a catalogue of some hundred files that way spends
// more time mapping than reading. Given a stream, it reads each field with a call of its own, so
// the calls are served from blocks read once.
#include <cstddef>
#include <memory>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct FT_StreamRec_;

class FontFileStream {
 public:
  explicit FontFileStream(const char* path);
  FontFileStream(const FontFileStream&) = delete;
  FontFileStream& operator=(const FontFileStream&) = delete;
  ~FontFileStream();

  // False when the path is no readable regular file with something in it.
  bool IsOpen() const { return fd_ >= 0; }
  unsigned long Size() const { return size_; }

  // Copies the bytes at [offset, offset + count) to buffer; how many were copied, fewer at the end
  // of the file or when the file cannot be read.
  unsigned long Read(unsigned long offset, unsigned char* buffer, unsigned long count);

  // Face `index` of the file; null when the file or the face cannot be read. One face at a time:
  // FT_Done_Face it before opening the next or dropping this object.
  FT_FaceRec_* OpenFace(FT_LibraryRec_* library, long index);

 private:
  static constexpr unsigned long kBlockSize = 16384;
  static constexpr size_t kSlots = 8;

  bool LoadBlock(size_t slot, unsigned long block);
  unsigned long ReadFromFile(unsigned long offset, unsigned char* buffer, unsigned long count);

  int fd_ = -1;
  unsigned long size_ = 0;
  std::vector<unsigned char> blocks_;           // kSlots blocks; a block lives in slot block % kSlots
  unsigned long blockInSlot_[kSlots] = {};      // the block a slot holds, valid where its length is set
  unsigned long slotLength_[kSlots] = {};       // bytes of the block read; 0 for an empty slot
  std::unique_ptr<FT_StreamRec_> stream_;
};
