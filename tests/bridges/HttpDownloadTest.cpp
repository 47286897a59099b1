/*
 * Runs HttpDownload against small HTTP servers inside the test process, so that each test decides
 * exactly what goes over the wire. A server's handler gets the request text and a socket and
 * writes a raw response, mostly through Answer, while the test body constructs a download, reads
 * or seeks, and compares bytes, percentages and error texts. Engine log lines are collected
 * through a sink that the fixture installs before each test and removes after it, so line counts
 * cover one test only.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <regex>

#include "EngineLog.h"
#include "HttpDownload.h"
#include "LoopbackHttpServer.h"
#include "TextEncoding.h"

using namespace printertest;

namespace {

// Held for each access to g_log: by the sink, by the clearing in SetUp and by the counting in
// LogLinesWith.
std::mutex g_logMutex;
std::vector<std::string> g_log;

void CaptureLog(const char* line) {
  std::lock_guard<std::mutex> lock(g_logMutex);
  g_log.emplace_back(line);
}

std::u16string U(const std::string& text) { return win::Utf8ToUtf16(text); }

std::string Body(size_t size) {
  std::string body;
  for (size_t i = 0; i < size; ++i) body += char('a' + i % 26);
  return body;
}

// Finds a header's value without regard to case. The leading line break in the pattern keeps the
// request line and the middle of other headers from matching. The name goes into the pattern
// unescaped, so it must hold no regex characters. A missing header gives an empty string, the same
// as an empty value.
std::string HeaderOf(const std::string& request, const std::string& name) {
  std::smatch found;
  if (std::regex_search(request, found, std::regex("\r\n" + name + ": ([^\r]*)\r\n", std::regex::icase))) return found[1];
  return "";
}

// Answers with the body, honouring "Range: bytes=N-" when ranges is set.
void Answer(int fd, const std::string& request, const std::string& body, bool withLength = true, bool ranges = true) {
  std::smatch range;
  if (ranges && std::regex_search(request, range, std::regex("\r\nRange: bytes=(\\d+)-", std::regex::icase))) {
    size_t from = std::stoul(range[1]);
    // The offset is clamped because substr throws when it starts past the end; with the clamp such
    // a request gets an empty part.
    std::string part = body.substr(std::min(from, body.size()));
    LoopbackHttpServer::Send(fd, "HTTP/1.1 206 Partial Content\r\nConnection: close\r\nContent-Range: bytes " +
                                     std::to_string(from) + "-" + std::to_string(body.size() - 1) + "/" +
                                     std::to_string(body.size()) + "\r\nContent-Length: " +
                                     std::to_string(part.size()) + "\r\n\r\n" + part);
    return;
  }
  std::string head = "HTTP/1.1 200 OK\r\nConnection: close\r\n";
  // With no length given, the closing of the connection is what tells the client that the body has
  // ended.
  if (withLength) head += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  LoopbackHttpServer::Send(fd, head + "\r\n" + body);
}

// Reads until Read returns 0, which marks the end of the body. When percents is given it receives
// one entry for each read that brought data, taken after that read, so the final zero read adds
// none.
std::string ReadAll(HttpDownload& download, size_t block, std::vector<int>* percents = nullptr) {
  std::string all;
  std::vector<char> buffer(block);
  while (size_t got = download.Read(buffer.data(), buffer.size())) {
    all.append(buffer.data(), got);
    if (percents) percents->push_back(download.GetPercent());
  }
  return all;
}

class HttpDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEngineLogSink(&CaptureLog);
    std::lock_guard<std::mutex> lock(g_logMutex);
    g_log.clear();
  }
  void TearDown() override { SetEngineLogSink(nullptr); }
  static int LogLinesWith(const std::string& text) {
    std::lock_guard<std::mutex> lock(g_logMutex);
    int n = 0;
    for (const std::string& line : g_log) n += line.find(text) != std::string::npos;
    return n;
  }
};

// The block size of 83 is chosen so that the body does not divide evenly: twelve full reads give
// 996 bytes and a thirteenth gives the last 4. That makes more reads than the log takes, and a
// short one at the end.
TEST_F(HttpDownloadTest, BodyWithLengthIsReadWholeWithPercentAndTenLoggedReads) {
  const std::string body = Body(1000);
  std::string request;
  LoopbackHttpServer server([&](const std::string& r, int fd, auto&) {
    request = r;
    Answer(fd, r, body);
  });
  HttpDownload download(U(server.Url("/file.bin")).c_str());
  EXPECT_EQ(download.GetContentLength(), 1000u);
  EXPECT_EQ(download.GetPercent(), 0);
  std::vector<int> percents;
  EXPECT_EQ(ReadAll(download, 83, &percents), body);
  EXPECT_EQ(download.GetBytesDone(), 1000);
  EXPECT_EQ(percents.back(), 100);
  // The sixth read brings the total to 6 x 83 = 498 bytes, which is 49.8 percent and is rounded
  // up.
  EXPECT_EQ(percents[5], 50);  // 498 of 1000
  // 13 reads with data and the one at the end: only the first ten are logged.
  EXPECT_EQ(LogLinesWith("bytes were downloaded"), 10);
  EXPECT_EQ(LogLinesWith("download url size= 1000 bytes"), 1);
  EXPECT_EQ(HeaderOf(request, "User-Agent"), "DezUroDaza/1.0");
  EXPECT_NE(HeaderOf(request, "Accept").find("image/png"), std::string::npos);
}

// Without a Content-Length there is no total to divide by, so the length reads as 0 and the
// percent must stay at 0 through the whole body, while the data still arrives complete.
TEST_F(HttpDownloadTest, BodyWithoutLengthKeepsPercentAtZero) {
  const std::string body = Body(5000);
  LoopbackHttpServer server([&](const std::string& r, int fd, auto&) { Answer(fd, r, body, false); });
  HttpDownload download(U(server.Url("/stream")).c_str());
  EXPECT_EQ(download.GetContentLength(), 0u);
  std::vector<int> percents;
  EXPECT_EQ(ReadAll(download, 700, &percents), body);
  for (int p : percents) EXPECT_EQ(p, 0);
}

TEST_F(HttpDownloadTest, PercentRoundsToTheNearestWholeNumber) {
  LoopbackHttpServer server([&](const std::string& r, int fd, auto&) { Answer(fd, r, "xyz"); });
  HttpDownload download(U(server.Url("/three")).c_str());
  std::vector<int> percents;
  ReadAll(download, 1, &percents);
  // One byte of three is 33.3 percent and goes down to 33; two are 66.7 and go up to 67.
  // Truncation would give 66 for the second.
  EXPECT_EQ(percents, (std::vector<int>{33, 67, 100}));
}

TEST_F(HttpDownloadTest, SeekGoesOnFromTheOffsetWhetherOrNotTheServerTakesRanges) {
  const std::string body = Body(1000);
  // The first pass gets a 206 that begins at byte 500. In the second the server ignores the range
  // and sends all 1000 bytes with a 200, so the download itself has to discard the first 500. The
  // caller must see the same result both times.
  for (bool ranges : {true, false}) {
    LoopbackHttpServer server([&](const std::string& r, int fd, auto&) { Answer(fd, r, body, true, ranges); });
    HttpDownload download(U(server.Url("/seek")).c_str());
    char first[100];
    ASSERT_EQ(download.Read(first, sizeof first), 100u);
    EXPECT_EQ(download.Seek(500), 500);
    // The percent follows the position and not the bytes received: 500 of 1000 is 50 before
    // anything is read at the new offset.
    EXPECT_EQ(download.GetPercent(), 50);
    EXPECT_EQ(ReadAll(download, 64), body.substr(500)) << "ranges " << ranges;
    EXPECT_EQ(download.GetPercent(), 100);
  }
  // Past the end of a body sent whole: nothing more to read, and the percent stays at 100.
  LoopbackHttpServer whole([&](const std::string& r, int fd, auto&) { Answer(fd, r, body, true, false); });
  HttpDownload download(U(whole.Url("/seek")).c_str());
  // The offset is returned as asked, though the body has only 1000 bytes; the percent must stop at
  // 100 and not go on to 150.
  EXPECT_EQ(download.Seek(1500), 1500);
  char byte;
  EXPECT_EQ(download.Read(&byte, 1), 0u);
  EXPECT_EQ(download.GetPercent(), 100);
}

// All these errors are thrown by the constructor, so a bad address never yields an object to read
// from. The redirect to a file address matters as much as the direct one: the limit to http and
// https has to hold after a redirect too.
TEST_F(HttpDownloadTest, RefusedAddressesAndAnswersGiveTheirErrors) {
  LoopbackHttpServer server([&](const std::string& r, int fd, auto&) {
    if (r.find("GET /missing") == 0)
      LoopbackHttpServer::Send(fd, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    else if (r.find("GET /to-file") == 0)
      LoopbackHttpServer::Send(fd, "HTTP/1.1 302 Found\r\nLocation: file:///etc/passwd\r\nContent-Length: 0\r\n\r\n");
    else if (r.find("GET /loop") == 0)
      LoopbackHttpServer::Send(fd, "HTTP/1.1 302 Found\r\nLocation: /loop\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  });
  struct Case {
    std::string url;
    std::string error;
  } cases[] = {
      {server.Url("/missing"), "URL was denied by server"},
      {"file:///etc/passwd", "Only http and https addresses can be downloaded"},
      {"ftp://127.0.0.1/x", "Only http and https addresses can be downloaded"},
      {"not a web address", "Could not parse URL"},
      {server.Url("/to-file"), "HTTP GET request failed"},
      {server.Url("/loop"), "The server redirected the download too often"},
      {"http://127.0.0.1:1/closed", "HTTP connection failed"},
  };
  for (const Case& c : cases) {
    try {
      HttpDownload download(U(c.url).c_str());
      ADD_FAILURE() << c.url << " was fetched";
    } catch (const std::runtime_error& e) {
      // Position 0 means that the message must begin with the expected text; more detail may
      // follow it.
      EXPECT_EQ(std::string(e.what()).find(c.error), 0u) << c.url << ": " << e.what();
    }
  }
}

TEST_F(HttpDownloadTest, StalledServerIsEndedByTheLimit) {
  LoopbackHttpServer server([&](const std::string&, int fd, const std::atomic<bool>& stopping) {
    // The headers promise 100 bytes and none are sent, so the constructor succeeds and it is the
    // Read below that has to give up.
    LoopbackHttpServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n");
    LoopbackHttpServer::Stall(stopping);
  });
  HttpDownloadOptions options;
  options.stallSeconds = 1;
  HttpDownload download(U(server.Url("/slow")).c_str(), options);
  char buffer[100];
  auto started = std::chrono::steady_clock::now();
  try {
    download.Read(buffer, sizeof buffer);
    FAIL() << "a stalled download went on";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "The download stalled");
  }
  // The stall limit is one second; the wide margin keeps a busy machine from failing the test, yet
  // still catches a read that waits on without the limit.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
}

// A proxy that wants "Basic dXNlcjpzZWNyZXQ=" (user:secret) and answers absolute-form requests itself.
void Proxy(const std::string& request, int fd) {
  // A client that talks to a proxy puts the full address in the request line; a plain path here
  // would mean that the download took the proxy for the origin server.
  if (request.find("GET http://") != 0) {
    LoopbackHttpServer::Send(fd, "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
  } else if (HeaderOf(request, "Proxy-Authorization") != "Basic dXNlcjpzZWNyZXQ=") {
    LoopbackHttpServer::Send(fd, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic "
                                 "realm=\"test\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
  } else {
    LoopbackHttpServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 9\r\nConnection: close\r\n\r\nvia proxy");
  }
}

// Each case lists the credentials given in turn. With a wrong password followed by the right one,
// the proxy refuses twice and the callback is asked twice before the body arrives.
TEST_F(HttpDownloadTest, ProxyAsksForCredentialsUntilTheCallbackGivesThemOrGivesUp) {
  LoopbackHttpServer proxy([&](const std::string& r, int fd, auto&) { Proxy(r, fd); });
  struct Case {
    std::vector<std::pair<std::string, std::string>> answers;  // what the user types, in turn
    bool fetched;
  } cases[] = {
      {{{"user", "secret"}}, true},
      {{{"user", "wrong"}, {"user", "secret"}}, true},
      {{{"user", "wrong"}}, false},
      {{}, false},
  };
  for (const Case& c : cases) {
    size_t asked = 0;
    HttpDownloadOptions options;
    options.proxy = proxy.HostPort();
    options.proxyCredentials = [&](std::string& user, std::string& password) {
      // Once the answers run out, the callback counts this call as well and returns false to give
      // up. A failed case therefore ends with asked one above the number of answers, and a fetched
      // case with exactly that number.
      if (asked == c.answers.size()) {
        ++asked;
        return false;
      }
      user = c.answers[asked].first;
      password = c.answers[asked].second;
      ++asked;
      return true;
    };
    try {
      // The .invalid domain is reserved and never resolves, so the text can only have come through
      // the proxy.
      HttpDownload download(u"http://example.invalid/file.txt", options);
      EXPECT_TRUE(c.fetched);
      EXPECT_EQ(ReadAll(download, 100), "via proxy");
      EXPECT_EQ(asked, c.answers.size());
    } catch (const std::runtime_error& e) {
      EXPECT_FALSE(c.fetched) << e.what();
      EXPECT_STREQ(e.what(), "URL was denied by server");
      EXPECT_EQ(asked, c.answers.size() + 1);
    }
  }
  // The log is not cleared between cases. Over the four of them the callback is asked 1, 2, 2 and
  // 1 times, six in all.
  EXPECT_GE(LogLinesWith("authenticating proxy"), 5);
}

}  // namespace

namespace {

// The total is above 2^32 (about 4.29 billion) and the seek offset above 2^31, so a 32-bit length
// or position anywhere on the way would spoil the numbers. The server only declares these sizes
// and sends three bytes, which is why the test checks percentages and never reads to the end.
TEST_F(HttpDownloadTest, LengthsBeyondFourGigabytesKeepTheirPercent) {
  const uint64_t total = 6000000000ull;
  LoopbackHttpServer server([&](const std::string& r, int fd, auto&) {
    if (r.find("Range: bytes=3000000000-") != std::string::npos)
      LoopbackHttpServer::Send(fd, "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 3000000000-5999999999/6000000000"
                                   "\r\nContent-Length: 3000000000\r\n\r\nabc");
    else
      LoopbackHttpServer::Send(fd, "HTTP/1.1 200 OK\r\nContent-Length: 6000000000\r\n\r\nabc");
  });
  HttpDownload download(U(server.Url("/huge")).c_str());
  EXPECT_EQ(download.GetContentLength(), total);
  char buffer[3];
  ASSERT_EQ(download.Read(buffer, sizeof buffer), 3u);
  EXPECT_EQ(download.GetPercent(), 0);
  EXPECT_EQ(download.Seek(3000000000ll), 3000000000ll);
  EXPECT_EQ(download.GetPercent(), 50);
  // A server that ignores the range: the bytes before the offset are dropped as they come.
  EXPECT_EQ(download.Seek(5999999999ll), 5999999999ll);
  EXPECT_EQ(download.GetPercent(), 100);
}

}  // namespace
