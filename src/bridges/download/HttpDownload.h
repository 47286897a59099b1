#pragma once
// One file fetched with a GET request over http or https, read by its owner in blocks. The
// constructor returns once the server has answered 200; every failure is a std::runtime_error.
// Certificates are verified, redirects and stalls limited; a proxy that asks for credentials
// gets them from the owner's callback for as long as the callback supplies them.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct HttpDownloadOptions {
  // "host:port" of a proxy; empty: the environment's proxy settings.
  std::string proxy;
  // Asked after each 407 answer; false gives up.
  std::function<bool(std::string& user, std::string& password)> proxyCredentials;
  long connectTimeoutMs = 15000;
  // A transfer that moves no byte for this long ends with an error.
  long stallSeconds = 30;
  long maxRedirects = 10;
};

class HttpDownload {
 public:
  explicit HttpDownload(const char16_t* url, HttpDownloadOptions options = {});
  ~HttpDownload();
  HttpDownload(const HttpDownload&) = delete;
  HttpDownload& operator=(const HttpDownload&) = delete;

  // Up to size bytes of the body; 0 at its end.
  size_t Read(void* buffer, size_t size);
  // Of the announced length, to the nearest whole number and never above 100; 0 without a length.
  int GetPercent() const;
  // Goes on from offset bytes into the body (a new request for that range); the new position.
  int64_t Seek(int64_t offset);
  int64_t GetBytesDone() const { return bytesDone_; }
  // The announced length; 0 when the answer had none.
  uint64_t GetContentLength() const { return contentLength_; }

 private:
  struct Transfer;
  long Request(int64_t from);
  void Pump();
  [[noreturn]] void FailTransfer() const;

  std::unique_ptr<Transfer> transfer_;
  HttpDownloadOptions options_;
  uint64_t contentLength_ = 0;
  int64_t bytesDone_ = 0;
  int readLogCount_ = 0;
};
