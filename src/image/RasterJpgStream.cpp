/*
 * Connects libjpeg to a ByteStream through one block buffer that serves either reading or writing.
 * Open sets up both managers and has to succeed before one is attached to a codec object; from
 * then on libjpeg calls the static functions, which find their record again from the manager's
 * address. Close frees the buffer but leaves the stream to its owner.
 */
#include "RasterJpgStream.h"

#include <cstdlib>

#include <jerror.h>

namespace {

RasterJpgStream* FromSource(j_decompress_ptr cinfo) {
  // libjpeg passes only its own struct, whose src points at the source member inside the record.
  // Subtracting the member's offset gives the record, which holds only if AttachSource set that
  // pointer.
  return reinterpret_cast<RasterJpgStream*>(reinterpret_cast<char*>(cinfo->src) -
                                            offsetof(RasterJpgStream, source));
}

RasterJpgStream* FromDestination(j_compress_ptr cinfo) {
  return reinterpret_cast<RasterJpgStream*>(reinterpret_cast<char*>(cinfo->dest) -
                                            offsetof(RasterJpgStream, destination));
}

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

}  // namespace

bool RasterJpgStream::Open(ByteStream* stream) {
  file = stream;
  startOfFile = true;
  buffer = static_cast<JOCTET*>(std::malloc(kBufferSize));
  destination.next_output_byte = nullptr;
  destination.free_in_buffer = 0;
  destination.init_destination = &InitDestination;
  destination.empty_output_buffer = &EmptyOutputBuffer;
  destination.term_destination = &TermDestination;
  source.next_input_byte = nullptr;
  // With no bytes available, libjpeg asks for a fill at its first read.
  source.bytes_in_buffer = 0;
  source.init_source = &InitSource;
  source.fill_input_buffer = &FillInputBuffer;
  source.skip_input_data = &SkipInputData;
  source.resync_to_restart = &jpeg_resync_to_restart;
  source.term_source = &TermSource;
  return buffer != nullptr;
}

void RasterJpgStream::Close() {
  std::free(buffer);
  buffer = nullptr;
}

void RasterJpgStream::AttachSource(j_decompress_ptr cinfo) { cinfo->src = &source; }

void RasterJpgStream::AttachDestination(j_compress_ptr cinfo) { cinfo->dest = &destination; }

void RasterJpgStream::InitSource(j_decompress_ptr cinfo) { FromSource(cinfo)->startOfFile = true; }

boolean RasterJpgStream::FillInputBuffer(j_decompress_ptr cinfo) {
  RasterJpgStream* s = FromSource(cinfo);
  size_t n = s->file->Read(s->buffer, 1, kBufferSize);
  if (n == 0) {
    // An empty stream is an error, and ERREXIT does not return. Once a block has been read,
    // running out is only a warning.
    if (s->startOfFile) ERREXIT(cinfo, JERR_INPUT_EMPTY);
    WARNMS(cinfo, JWRN_JPEG_EOF);
    // An end marker lets libjpeg finish the picture with what it has.
    s->source.next_input_byte = kEndOfImage;
    s->source.bytes_in_buffer = 2;
    return TRUE;
  }
  s->source.next_input_byte = s->buffer;
  s->source.bytes_in_buffer = n;
  s->startOfFile = false;
  return TRUE;
}

void RasterJpgStream::SkipInputData(j_decompress_ptr cinfo, long count) {
  RasterJpgStream* s = FromSource(cinfo);
  if (count <= 0) return;
  // Skipping 10000 bytes with 4096 buffered takes two refills and leaves 1808 to step over. Past
  // the end each refill still supplies two bytes, so the loop finishes.
  while (size_t(count) > s->source.bytes_in_buffer) {
    count -= long(s->source.bytes_in_buffer);
    FillInputBuffer(cinfo);
  }
  s->source.next_input_byte += count;
  s->source.bytes_in_buffer -= size_t(count);
}

void RasterJpgStream::TermSource(j_decompress_ptr) {}

void RasterJpgStream::InitDestination(j_compress_ptr cinfo) {
  RasterJpgStream* s = FromDestination(cinfo);
  s->destination.next_output_byte = s->buffer;
  s->destination.free_in_buffer = kBufferSize;
}

boolean RasterJpgStream::EmptyOutputBuffer(j_compress_ptr cinfo) {
  RasterJpgStream* s = FromDestination(cinfo);
  // The whole buffer is written whatever free_in_buffer says, as libjpeg requires of this
  // callback.
  if (s->file->Write(s->buffer, 1, kBufferSize) != kBufferSize) ERREXIT(cinfo, JERR_FILE_WRITE);
  s->destination.next_output_byte = s->buffer;
  s->destination.free_in_buffer = kBufferSize;
  return TRUE;
}

void RasterJpgStream::TermDestination(j_compress_ptr cinfo) {
  RasterJpgStream* s = FromDestination(cinfo);
  size_t used = kBufferSize - s->destination.free_in_buffer;
  if (used > 0 && s->file->Write(s->buffer, 1, used) != used) ERREXIT(cinfo, JERR_FILE_WRITE);
  // A buffered stream may report a failed write only when it is flushed.
  if (!s->file->Flush() || s->file->Error()) ERREXIT(cinfo, JERR_FILE_WRITE);
}
