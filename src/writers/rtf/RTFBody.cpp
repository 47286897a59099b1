#include "RTFBody.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "ByteStream.h"

bool RTFBody::Append(std::string_view bytes) {
  if (bytes.empty()) return true;
  const size_t oldCount = chunks_.size();
  size_t chunk = oldCount;
  uint64_t room = 0;
  if (oldCount > 0 && chunks_.back()->used < kChunkSize) {
    chunk = oldCount - 1;
    room = kChunkSize - chunks_.back()->used;
  }
  try {
    // Room for the whole write first, so a failure leaves no part of it behind.
    for (; room < bytes.size(); room += kChunkSize) chunks_.push_back(std::make_unique<Chunk>());
  } catch (const std::bad_alloc&) {
    chunks_.resize(oldCount);
    return false;
  }
  while (!bytes.empty()) {
    Chunk& c = *chunks_[chunk];
    size_t n = std::min<size_t>(bytes.size(), kChunkSize - c.used);
    std::memcpy(c.data + c.used, bytes.data(), n);
    c.used += uint32_t(n);
    bytes.remove_prefix(n);
    ++chunk;
  }
  return true;
}

bool RTFBody::WriteTo(ByteStream& stream) const {
  for (const auto& chunk : chunks_)
    if (chunk->used > 0 && stream.Write(chunk->data, 1, chunk->used) != chunk->used) return false;
  return true;
}

uint64_t RTFBody::Size() const {
  uint64_t size = 0;
  for (const auto& chunk : chunks_) size += chunk->used;
  return size;
}
