// JBIG2Decode through jbig2dec, with an allocator that refuses to grow past the layer's image limit
// (a page's size comes from the data).
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" {
#include <jbig2.h>
}

#include "ASError.h"
#include "ImageFilters.h"

namespace {

struct LimitedAllocator {
  Jbig2Allocator base;
  size_t used = 0;
  size_t limit = 0;
};

// Each block carries its size in front, so that frees and reallocations keep the count.
constexpr size_t kHeader = alignof(std::max_align_t);

void* Alloc(Jbig2Allocator* a, size_t size) {
  auto* self = reinterpret_cast<LimitedAllocator*>(a);
  if (size > self->limit - self->used) return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  self->used += size;
  return block + kHeader;
}

void Free(Jbig2Allocator* a, void* p) {
  if (p == nullptr) return;
  auto* self = reinterpret_cast<LimitedAllocator*>(a);
  unsigned char* block = static_cast<unsigned char*>(p) - kHeader;
  size_t size;
  std::memcpy(&size, block, sizeof size);
  self->used -= size;
  std::free(block);
}

void* Realloc(Jbig2Allocator* a, void* p, size_t size) {
  if (p == nullptr) return Alloc(a, size);
  void* fresh = Alloc(a, size);
  if (fresh == nullptr) return nullptr;
  size_t old;
  std::memcpy(&old, static_cast<unsigned char*>(p) - kHeader, sizeof old);
  std::memcpy(fresh, p, std::min(old, size));
  Free(a, p);
  return fresh;
}

struct Errors {
  std::string fatal;
};

void OnError(void* data, const char* msg, Jbig2Severity severity, uint32_t) {
  auto* errors = static_cast<Errors*>(data);
  if (severity == JBIG2_SEVERITY_FATAL && errors->fatal.empty() && msg != nullptr) errors->fatal = msg;
}

// Frees what the decoder made, whatever way the decoding ends.
struct Session {
  LimitedAllocator allocator;
  Errors errors;
  Jbig2GlobalCtx* global = nullptr;
  Jbig2Ctx* ctx = nullptr;
  Jbig2Image* page = nullptr;
  ~Session() {
    if (page) jbig2_release_page(ctx, page);
    if (ctx) jbig2_ctx_free(ctx);
    if (global) jbig2_global_ctx_free(global);
  }
};

}  // namespace

DecodedSamples DecodeJBIG2(std::string_view data, std::string_view globals) {
  Session s;
  s.allocator.base = {Alloc, Free, Realloc};
  // The largest page the layer takes (one bit a pixel), as many regions again and the decoder's tables.
  s.allocator.limit = size_t(kMaxImagePixels / 8) * 4 + (size_t(64) << 20);
  Jbig2Allocator* alloc = &s.allocator.base;
  if (!globals.empty()) {
    Jbig2Ctx* globalReader = jbig2_ctx_new(alloc, JBIG2_OPTIONS_EMBEDDED, nullptr, OnError, &s.errors);
    if (globalReader == nullptr) ASRaise(kASErrLimit, "JBIG2 decoder");
    jbig2_data_in(globalReader, reinterpret_cast<const unsigned char*>(globals.data()), globals.size());
    s.global = jbig2_make_global_ctx(globalReader);
  }
  s.ctx = jbig2_ctx_new(alloc, JBIG2_OPTIONS_EMBEDDED, s.global, OnError, &s.errors);
  if (s.ctx == nullptr) ASRaise(kASErrLimit, "JBIG2 decoder");
  jbig2_data_in(s.ctx, reinterpret_cast<const unsigned char*>(data.data()), data.size());
  jbig2_complete_page(s.ctx);
  s.page = jbig2_page_out(s.ctx);
  if (s.page == nullptr || s.page->data == nullptr)
    ASRaise(kPDErrBadFile, "JBIG2 data holds no page" + (s.errors.fatal.empty() ? "" : ": " + s.errors.fatal));
  CheckImageSize(s.page->width, s.page->height, 1, 1);
  DecodedSamples out;
  out.width = int(s.page->width);
  out.height = int(s.page->height);
  out.components = 1;
  out.bitsPerComponent = 1;
  size_t rowBytes = size_t(ImageRowBytes(s.page->width, 1, 1));
  out.data.resize(rowBytes * s.page->height);
  // The decoder's ones are black; through DeviceGray PDF reads zero as black.
  for (uint32_t y = 0; y < s.page->height; ++y) {
    const uint8_t* src = s.page->data + size_t(y) * s.page->stride;
    char* dst = &out.data[size_t(y) * rowBytes];
    for (size_t i = 0; i < rowBytes; ++i) dst[i] = char(~src[i]);
  }
  return out;
}
