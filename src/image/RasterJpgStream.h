#pragma once
// libjpeg's source and destination managers over a ByteStream, in blocks of 4096 bytes.
// A plain C-layout record: libjpeg's error exit may jump across its callbacks.
#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include "ByteStream.h"

struct RasterJpgStream {
  static constexpr size_t kBufferSize = 4096;

  jpeg_destination_mgr destination;
  jpeg_source_mgr source;
  ByteStream* file;
  JOCTET* buffer;
  bool startOfFile;

  // False when the buffer cannot be allocated.
  bool Open(ByteStream* stream);
  void Close();
  void AttachSource(j_decompress_ptr cinfo);
  void AttachDestination(j_compress_ptr cinfo);

  static void InitSource(j_decompress_ptr cinfo);
  static boolean FillInputBuffer(j_decompress_ptr cinfo);
  static void SkipInputData(j_decompress_ptr cinfo, long count);
  static void TermSource(j_decompress_ptr cinfo);
  static void InitDestination(j_compress_ptr cinfo);
  static boolean EmptyOutputBuffer(j_compress_ptr cinfo);
  static void TermDestination(j_compress_ptr cinfo);
};
