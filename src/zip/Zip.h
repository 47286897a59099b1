#pragma once
// A zip archive writer: local headers with their data, the central directory and its end record
// (no extra fields, no comments, no ZIP64). Entries are stored or deflated; with a password they
// are enciphered with the traditional PKWARE encryption. Archives go to an open file descriptor,
// a named file or memory. Every call's result is also kept as the calling thread's last result.
#include <cstdint>

struct ZipHandleRecord;
using ZipHandle = ZipHandleRecord*;
using ZipResult = uint32_t;

enum : ZipResult {
  kZipOk = 0,
  kZipNoDuplicate = 0x100,
  kZipNoFile = 0x200,
  kZipNoMemory = 0x300,
  kZipWriteFailed = 0x400,
  kZipNotFound = 0x500,
  kZipMoreData = 0x600,
  kZipCorrupt = 0x700,
  kZipReadFailed = 0x800,
  kZipBadArguments = 0x10000,
  kZipNotMemory = 0x20000,
  kZipMemoryFull = 0x30000,
  kZipEarlierError = 0x40000,
  kZipEnded = 0x50000,
  kZipSizeMismatch = 0x60000,
  kZipPartlyUnzipped = 0x70000,
  kZipWrongMode = 0x80000,
  kZipNotInitialised = 0x1000000,
  kZipCannotSeek = 0x2000000,
  kZipNoChange = 0x4000000,
  kZipDeflateFailed = 0x5000000,
};

// Kinds of target for zip_create and of source for zip_add.
enum : int { kZipOnHandle = 1, kZipOnFileName = 2, kZipInMemory = 3, kZipFolder = 4 };

// target: kind 1 a file descriptor cast to a pointer, kind 2 a UTF-16 file name, kind 3 a memory
// block of size bytes, or null for one the archive maps itself. password: null or empty for none.
ZipHandle zip_create(const void* target, uint32_t size, int kind, const char* password);
ZipHandle zip_create_on_handle(int fd, const char* password);
ZipHandle zip_create_file(const char16_t* name, const char* password);
ZipHandle zip_create_in_memory(void* block, uint32_t size, const char* password);

// name: the entry's name ("\" becomes "/"); source by kind: 1 a file descriptor cast to a pointer
// (length 0 = not given), 2 a UTF-8 file name, 3 memory of length bytes, 4 none (a folder).
ZipResult zip_add(ZipHandle handle, const char* name, const void* source, uint32_t length, int kind);
ZipResult zip_add_handle(ZipHandle handle, const char* name, int fd);
ZipResult zip_add_handle_sized(ZipHandle handle, const char* name, int fd, uint32_t length);
ZipResult zip_add_file(ZipHandle handle, const char* name, const char* fileName);
ZipResult zip_add_memory(ZipHandle handle, const char* name, const void* data, uint32_t length);
ZipResult zip_add_folder(ZipHandle handle, const char* name);

// Ends the archive when needed and gives the memory image and its length (memory archives only).
ZipResult zip_get_memory(ZipHandle handle, void** block, uint32_t* length);
// Ends the archive when needed and frees everything; the handle is gone afterwards.
ZipResult zip_close(ZipHandle handle);
bool zip_is_handle(ZipHandle handle);

// The text of a result (code 1: the last result). Copies at most size - 1 characters and a
// terminator into buffer when one is given; returns the full length of the text.
uint32_t zip_result_message(ZipResult code, char* buffer, uint32_t size);
