/*
 * Turns libcurl's callback-driven transfer into a download that the caller pulls block by block.
 * Request starts a transfer and pumps it until the final headers are in; Read then pumps further
 * whenever its buffer is empty. The callbacks run inside libcurl calls made by these methods, on
 * the caller's thread, and share one Transfer object with them, so nothing moves between calls.
 * Seek drops the running transfer and starts another on the same handles, which keeps the options
 * and proxy credentials set earlier.
 */
#include "HttpDownload.h"

#include <curl/curl.h>

#include <algorithm>
#include <strings.h>

#include <cstring>
#include <string_view>
#include <stdexcept>

#include "EngineLog.h"
#include "TextEncoding.h"

namespace {

// A threshold, not a hard cap: a block that arrives just below it is still taken whole.
constexpr size_t kBufferLimit = 1 << 20;
constexpr int kLoggedReads = 10;

const char* const kAcceptHeader =
    "Accept: audio/x-aiff, audio/basic, audio/midi, audio/mpeg, audio/wav, image/jpeg, image/gif, image/jpg, "
    "image/png, image/mng, image/bmp, text/plain, text/html, text/htm";

struct CurlGlobal {
  CurlGlobal() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

}  // namespace

// The easy handle keeps raw pointers to this object and its error buffer, so it must stay at one
// address while the handle lives. It is held by pointer for that reason.
struct HttpDownload::Transfer {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::string range;
  std::string body;      // received and not yet read
  size_t bodyStart = 0;  // how much of body has been read
  int64_t skip = 0;      // bytes still to drop (a server that answered a range with the whole body)
  bool headersDone = false, finished = false, paused = false, added = false, sawLocation = false;
  CURLcode result = CURLE_OK;
  char error[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    // The easy handle must leave the multi handle before either is cleaned up, and the header list
    // must outlast the transfer that uses it.
    if (added) curl_multi_remove_handle(multi, easy);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
  }

  size_t Pending() const { return body.size() - bodyStart; }

  static size_t OnBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    size_t length = size * count;
    if (t->skip > 0) {
      size_t dropped = size_t(std::min<int64_t>(t->skip, int64_t(length)));
      t->skip -= int64_t(dropped);
      data += dropped;
      length -= dropped;
      // The callback has to report the full original length even when bytes were dropped, because
      // libcurl treats any other count as a write error.
      if (length == 0) return size * count;
      t->body.append(data, length);
      return size * count;
    }
    if (t->Pending() >= kBufferLimit) {
      t->paused = true;
      // On a pause libcurl keeps this block and delivers it again after the transfer is resumed,
      // so nothing may be stored here.
      return CURL_WRITEFUNC_PAUSE;
    }
    // Space is reclaimed once everything has been read; until then bodyStart just moves forward.
    if (t->bodyStart > 0 && t->bodyStart == t->body.size()) {
      t->body.clear();
      t->bodyStart = 0;
    }
    t->body.append(data, length);
    return length;
  }

  // A blank line ends a block of headers; the block of the final answer ends the wait for it. A
  // redirect that will be followed is not final, nor is a proxy's 407: libcurl may answer it
  // itself within the transfer, so the transfer's end tells.
  static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    size_t length = size * count;
    std::string_view line(data, length);
    if (line.size() >= 9 && strncasecmp(data, "Location:", 9) == 0) t->sawLocation = true;
    if (line == "\r\n" || line == "\n") {
      long code = 0;
      curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &code);
      bool redirect = code >= 300 && code < 400 && t->sawLocation;
      if (code >= 200 && !redirect && code != 407) t->headersDone = true;
      t->sawLocation = false;
    }
    return length;
  }
};

HttpDownload::HttpDownload(const char16_t* url, HttpDownloadOptions options) : options_(std::move(options)) {
  // A function-local static, so libcurl's global setup runs once, before the first download uses
  // it.
  static CurlGlobal global;
  const std::string address = win::Utf16ToUtf8(url ? url : u"");
  EngineLogLine("download url= \"%s\"", address.c_str());
  readLogCount_ = 0;

  CURLU* parsed = curl_url();
  char *scheme = nullptr, *host = nullptr;
  // Unknown schemes are let through the parser so that they get the clearer message about http and
  // https below. A null url becomes an empty address and fails here.
  bool parsedOk = curl_url_set(parsed, CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK &&
                  curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
  std::string schemeName = scheme ? scheme : "";
  bool hasHost = parsedOk && curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host && *host;
  // The parser's strings are released before any of the checks below can throw.
  curl_free(scheme);
  curl_free(host);
  curl_url_cleanup(parsed);
  if (!parsedOk) throw std::runtime_error("Could not parse URL");
  if (schemeName != "http" && schemeName != "https")
    throw std::runtime_error("Only http and https addresses can be downloaded");
  if (!hasHost) throw std::runtime_error("Could not parse URL");

  transfer_ = std::make_unique<Transfer>();
  Transfer& t = *transfer_;
  t.multi = curl_multi_init();
  t.easy = curl_easy_init();
  if (!t.multi || !t.easy) throw std::runtime_error("HTTP connection failed");
  t.headers = curl_slist_append(t.headers, kAcceptHeader);
  CURL* e = t.easy;
  curl_easy_setopt(e, CURLOPT_URL, address.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "DezUroDaza/1.0");
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // The scheme check above covers only the first address; this keeps a redirect from leading to
  // another scheme.
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, options_.maxRedirects);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, options_.connectTimeoutMs);
  // Fewer than one byte per second for stallSeconds ends the transfer with a timeout error.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, options_.stallSeconds);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Otherwise the proxy's own 200 for a tunnel would look to OnHeader like the final answer. A
  // tunnel's 407 is hidden too, so Request asks for it separately.
  curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  if (!options_.proxy.empty()) {
    curl_easy_setopt(e, CURLOPT_PROXY, options_.proxy.c_str());
    curl_easy_setopt(e, CURLOPT_NOPROXY, "");
  }

  long status = Request(0);
  while (status == 407) {
    EngineLogLine("authenticating proxy");
    std::string user, password;
    // Giving up leaves the status at 407, which the check for 200 then turns into an exception.
    if (!options_.proxyCredentials || !options_.proxyCredentials(user, password)) break;
    // libcurl copies both strings, so these locals may end with the loop pass.
    curl_easy_setopt(e, CURLOPT_PROXYUSERNAME, user.c_str());
    curl_easy_setopt(e, CURLOPT_PROXYPASSWORD, password.c_str());
    curl_easy_setopt(e, CURLOPT_PROXYAUTH, CURLAUTH_ANY);
    status = Request(0);
  }
  if (status != 200) throw std::runtime_error("URL was denied by server");
  curl_off_t length = -1;
  curl_easy_getinfo(e, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  // libcurl reports -1 for an unknown length, which is stored as 0.
  contentLength_ = length > 0 ? uint64_t(length) : 0;
  EngineLogLine("download url size= %llu bytes", (unsigned long long)contentLength_);
  bytesDone_ = 0;
}

HttpDownload::~HttpDownload() = default;

// Sends the request (from a byte offset) and waits for the final answer's headers; its status.
long HttpDownload::Request(int64_t from) {
  Transfer& t = *transfer_;
  // A handle cannot be added twice, and taking it out also aborts a transfer that is still
  // running.
  if (t.added) curl_multi_remove_handle(t.multi, t.easy);
  t.added = false;
  t.body.clear();
  t.bodyStart = 0;
  t.skip = 0;
  t.headersDone = t.finished = t.paused = t.sawLocation = false;
  t.result = CURLE_OK;
  // A range of our own, so that a server that sends the whole body anyway is still understood.
  t.range = from > 0 ? std::to_string(from) + "-" : "";
  // The null pointer clears the range of an earlier Seek, which would otherwise stay on the reused
  // handle.
  curl_easy_setopt(t.easy, CURLOPT_RANGE, from > 0 ? t.range.c_str() : nullptr);
  if (curl_multi_add_handle(t.multi, t.easy) != CURLM_OK) throw std::runtime_error("HTTP GET request failed");
  t.added = true;
  while (!t.headersDone && !t.finished) Pump();
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  // The transfer ended without final headers: a refused proxy login, a failure, or a redirect that
  // was not completed.
  if (!t.headersDone) {
    long connectCode = 0;
    curl_easy_getinfo(t.easy, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    if (connectCode == 407 || status == 407) return 407;
    if (t.result != CURLE_OK) FailTransfer();
  }
  return status;
}

// One step of the transfer: lets libcurl work, notes whether it ended, and waits up to 200 ms for
// the network only if the caller would have nothing to take yet.
void HttpDownload::Pump() {
  Transfer& t = *transfer_;
  int running = 0;
  if (curl_multi_perform(t.multi, &running) != CURLM_OK) {
    // Marking the transfer as finished ends the loops in Request and Read, which then report the
    // failure.
    t.finished = true;
    t.result = CURLE_FAILED_INIT;
    return;
  }
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(t.multi, &left)) {
    if (message->msg == CURLMSG_DONE) {
      t.finished = true;
      t.result = message->data.result;
    }
  }
  if (!t.finished && !t.headersDone) curl_multi_poll(t.multi, nullptr, 0, 200, nullptr);
  else if (!t.finished && t.Pending() == 0) curl_multi_poll(t.multi, nullptr, 0, 200, nullptr);
}

void HttpDownload::FailTransfer() const {
  const Transfer& t = *transfer_;
  switch (t.result) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
      throw std::runtime_error("HTTP connection failed");
    case CURLE_OPERATION_TIMEDOUT:
      throw std::runtime_error("The download stalled");
    case CURLE_TOO_MANY_REDIRECTS:
      throw std::runtime_error("The server redirected the download too often");
    default:
      throw std::runtime_error(std::string("HTTP GET request failed: ") +
                               (t.error[0] ? t.error : curl_easy_strerror(t.result)));
  }
}

size_t HttpDownload::Read(void* buffer, size_t size) {
  Transfer& t = *transfer_;
  while (t.Pending() == 0 && !t.finished) {
    if (t.paused) {
      // Cleared before resuming, because libcurl may call OnBody from within curl_easy_pause and
      // that may pause the transfer again.
      t.paused = false;
      curl_easy_pause(t.easy, CURLPAUSE_CONT);
    }
    Pump();
  }
  // Bytes that arrived before a failure are handed out first; the exception comes once they are
  // used up. A size of 0 also returns 0, so that result alone does not prove the end.
  if (t.Pending() == 0 && t.result != CURLE_OK) FailTransfer();
  size_t count = std::min(size, t.Pending());
  std::memcpy(buffer, t.body.data() + t.bodyStart, count);
  t.bodyStart += count;
  if (t.paused && t.Pending() == 0) {
    t.paused = false;
    curl_easy_pause(t.easy, CURLPAUSE_CONT);
  }
  bytesDone_ += int64_t(count);
  if (readLogCount_ < kLoggedReads) {
    ++readLogCount_;
    EngineLogLine("%d [%d] bytes were downloaded", int(count), int(size));
  }
  return count;
}

int HttpDownload::GetPercent() const {
  if (contentLength_ == 0 || bytesDone_ <= 0) return 0;
  // Adding half the length rounds to nearest: 2 of 3 bytes give (200 + 1) / 3 = 67. The 128-bit
  // type keeps the multiplication from overflowing.
  unsigned __int128 scaled = (unsigned __int128)uint64_t(bytesDone_) * 100 + contentLength_ / 2;
  uint64_t percent = uint64_t(scaled / contentLength_);
  return int(std::min<uint64_t>(percent, 100));
}

int64_t HttpDownload::Seek(int64_t offset) {
  if (offset < 0) return -1;
  // Discards what was buffered. The announced length is not read again, since a range answer
  // announces only the rest and GetPercent needs the whole.
  long status = Request(offset);
  Transfer& t = *transfer_;
  if (status == 200 && offset > 0) {
    // The server sent the whole body: what lies before offset is dropped as it comes.
    std::string early = t.body.substr(t.bodyStart);
    t.body.clear();
    t.bodyStart = 0;
    // Body bytes can arrive together with the headers, before skip is set. For offset 1000 with
    // 300 bytes here, all 300 go and skip becomes 700; with 1500 here, 500 stay and skip is 0.
    int64_t drop = std::min<int64_t>(offset, int64_t(early.size()));
    t.body = early.substr(size_t(drop));
    t.skip = offset - drop;
  } else if (status != 206 && !(status == 200 && offset == 0)) {
    // This includes a 416 answer to an offset beyond the file. The position is left as it was, but
    // the former transfer is already gone.
    throw std::runtime_error("URL was denied by server");
  }
  bytesDone_ = offset;
  return offset;
}
