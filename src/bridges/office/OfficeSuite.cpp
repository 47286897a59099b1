/*
 * Starts one headless LibreOffice process, connects to it over a named pipe and shares it among
 * its users. Acquire returns the running suite or starts one with a private profile; the last user
 * to let go destroys Impl, which ends the process and removes the profile. A watchdog thread
 * sleeps until OfficeCallLimit arms a deadline around a call, and ends the process when the
 * deadline passes or a stop is asked for. The flags timedOut and stopped, guarded by the Impl
 * mutex, record why; once set they stay set, so that suite is given up and the next Acquire starts
 * another.
 */
#include "OfficeSuite.h"

#include <algorithm>
#include <chrono>
#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <unistd.h>

#include "FileUrl.h"
#include "OfficeError.h"
#include "OfficeSuiteImpl.h"
#include "PrivateFolder.h"
#include "TextEncoding.h"

namespace css = com::sun::star;

namespace {

// The steady clock does not jump when the system time is changed, so deadlines keep their length.
long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Held through the whole of Acquire, start included, so two threads asking at once end up with one
// suite; the second waits for the first.
std::mutex sharedMutex;
// Weak, so that this global does not itself keep the suite running after its last user has gone.
std::weak_ptr<OfficeSuite> sharedSuite;

std::string MakePrivateFolder() {
  std::string folder = MakeOfficeProfile("vozivo-office-");
  if (folder.empty()) throw OfficeError("could not create a private folder for the office suite");
  return folder;
}

constexpr char kProfileSettings[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
    "<item oor:path=\"/org.openoffice.Office.Calc/Print/Other\"><prop oor:name=\"AllSheets\" oor:op=\"fuse\">"
    "<value>true</value></prop></item>\n"
    "</oor:items>\n";

// The process id keeps programs apart, and the random number keeps successive starts within one
// program apart.
std::string PipeName() {
  std::random_device device;
  return "vozivo_office_" + std::to_string(getpid()) + "_" + std::to_string(device());
}

// The local UNO runtime reads its type libraries from the suite's own bootstrap file.
css::uno::Reference<css::uno::XComponentContext> LocalContext() {
  static std::once_flag once;
  static css::uno::Reference<css::uno::XComponentContext> context;
  static std::string failure;
  // Exceptions are caught inside, because one that escaped would make call_once run the block
  // again. A failed start is thus remembered, and later calls throw with the same text.
  std::call_once(once, [] {
    // A suite that dies or is ended mid-call must fail the call, not end this program through a
    // write on its broken connection.
    struct sigaction current {};
    // Only the default action is replaced; a handler the program installed itself stays.
    if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
    try {
      // The last argument 0 keeps a value already in the environment. It has to be set before the
      // bootstrap call, which reads it.
      setenv("URE_BOOTSTRAP", "vnd.sun.star.pathname:" VOZIVO_OFFICE_PROGRAM_DIR "/fundamentalrc", 0);
      context = cppu::defaultBootstrap_InitialComponentContext();
    } catch (const css::uno::Exception& error) {
      failure = ToUtf8(error.Message);
    } catch (const std::exception& error) {
      failure = error.what();
    }
  });
  if (!context.is()) throw OfficeError("the office suite's runtime could not start: " + failure);
  return context;
}

}  // namespace

// Both types hold UTF-16 units, so the buffer is viewed in place, and the length is passed along
// so that embedded null characters survive.
std::string ToUtf8(const rtl::OUString& text) {
  return win::Utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(text.getStr()),
                                              static_cast<size_t>(text.getLength())));
}

rtl::OUString ToOUString(const std::u16string& text) {
  return rtl::OUString(reinterpret_cast<const sal_Unicode*>(text.data()), static_cast<sal_Int32>(text.size()));
}

rtl::OUString ToOUString(const std::string& utf8) { return ToOUString(win::Utf8ToUtf16(utf8)); }

// The name must be plain ASCII.
css::beans::PropertyValue Property(const char* name, const css::uno::Any& value) {
  css::beans::PropertyValue property;
  property.Name = rtl::OUString::createFromAscii(name);
  property.Value = value;
  return property;
}

css::uno::Sequence<css::beans::PropertyValue> PropertyList(std::initializer_list<css::beans::PropertyValue> properties) {
  css::uno::Sequence<css::beans::PropertyValue> list(static_cast<sal_Int32>(properties.size()));
  sal_Int32 i = 0;
  for (const css::beans::PropertyValue& property : properties) list.getArray()[i++] = property;
  return list;
}

// Either the complete profile is made or nothing is left: a failure at any step after the folder
// exists removes it again and returns an empty string.
std::string MakeOfficeProfile(const char* prefix) {
  std::string folder = win::MakePrivateTempFolder(prefix);
  if (folder.empty()) return folder;
  std::error_code error;
  std::filesystem::create_directories(folder + "/user", error);
  // Skipped after a failure, since a second call that succeeded would clear the error of the
  // first.
  if (!error) std::filesystem::create_directories(folder + "/tmp", error);
  std::ofstream settings(folder + "/user/registrymodifications.xcu");
  settings << kProfileSettings;
  // Closing writes out what is still buffered, so a full disk shows in the stream's state tested
  // next.
  settings.close();
  if (error || !settings) {
    std::filesystem::remove_all(folder, error);
    return "";
  }
  return folder;
}

std::vector<std::string> OfficeProfileEnvironment(const std::string& profile) { return {"TMPDIR=" + profile + "/tmp"}; }

std::vector<std::string> OfficeProgramCandidates() {
  return {VOZIVO_OFFICE_PROGRAM_DIR "/soffice", "/usr/lib/libreoffice/program/soffice", "/usr/bin/soffice",
          "/usr/bin/libreoffice", "/usr/local/bin/soffice", "/opt/libreoffice/program/soffice"};
}

std::string FindOfficeProgram() {
  for (const std::string& candidate : OfficeProgramCandidates())
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  return "";
}

// Also cleans up after a start that failed halfway, so each part may be absent. The order matters:
// watchdog, remote references, process, and last the folder the process was writing to.
OfficeSuite::Impl::~Impl() {
  std::function<bool()> stopRequested;
  {
    std::lock_guard<std::mutex> lock(mutex);
    stopping = true;
    // Copied under the lock and called after it is released, so the check does not run with the
    // mutex held here.
    stopRequested = options.stopRequested;
  }
  wake.notify_all();
  // The thread does not exist when the start failed early. Once it has been joined, nothing else
  // changes the flags, so they are read below without the lock.
  if (watchdog.joinable()) watchdog.join();
  // A suite that works as asked quits by itself and takes its files along; one that had to be
  // ended, or that the user stops (a long job may still run in it), is ended at once.
  bool quits = desktop.is() && !timedOut && !stopped && !(stopRequested && stopRequested());
  if (quits) {
    try {
      desktop->terminate();
    } catch (const css::uno::Exception&) {
      // A suite that already went away has nothing to terminate.
    }
  }
  desktop.clear();
  context.clear();
  if (process) {
    if (quits) process->WaitFor(10000);
    // Runs after a normal quit too, which catches a suite that did not leave in time and anything
    // left in its group.
    process->EndGroup();
  }
  std::error_code ignored;
  if (!profileFolder.empty()) std::filesystem::remove_all(profileFolder, ignored);
}

// The thread holds the mutex except while it waits, and each wake-up goes back to the top of the
// loop, so early or needless wake-ups do no harm. The stop check is called with the mutex held and
// must not call back into this suite, whose methods lock it too.
void OfficeSuite::Impl::StartWatchdog() {
  watchdog = std::thread([this] {
    constexpr long long kStopCheckMs = 100;
    std::unique_lock<std::mutex> lock(mutex);
    while (!stopping) {
      // 0 means no call is running; the thread then sleeps until Arm or the destructor wakes it.
      if (armedUntilMs == 0) {
        wake.wait(lock);
        continue;
      }
      if (options.stopRequested && options.stopRequested()) {
        // The flag is set before the process is ended, so the call that then breaks off can tell a
        // stop from a crash.
        stopped = true;
        armedUntilMs = 0;
        if (process) process->EndGroup();
        continue;
      }
      long long left = armedUntilMs - NowMs();
      if (left > 0) {
        // With a stop check the wait is cut into steps of at most 100 ms: with 180000 ms left it
        // sleeps 100, with 40 left it sleeps 40. Without one it sleeps the whole remainder.
        wake.wait_for(lock, std::chrono::milliseconds(options.stopRequested ? std::min(left, kStopCheckMs) : left));
        continue;
      }
      timedOut = true;
      armedUntilMs = 0;
      if (process) process->EndGroup();
    }
  });
}

// There is one deadline per suite, so arming again replaces the earlier one.
void OfficeSuite::Impl::Arm(int limitMs) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    armedUntilMs = NowMs() + limitMs;
  }
  wake.notify_all();
}

// No wake-up is needed: a watchdog still waiting on the old deadline finds 0 when it wakes and
// goes idle.
void OfficeSuite::Impl::Disarm() {
  std::lock_guard<std::mutex> lock(mutex);
  armedUntilMs = 0;
}

// Refuses the call before arming when the suite is already given up; the destructor does not run
// in that case, and there is nothing to disarm. StopRequested and Arm lock the mutex themselves,
// so both stay outside the locked block.
OfficeCallLimit::OfficeCallLimit(OfficeSuite& suite) : impl_(suite.impl()) {
  if (suite.StopRequested()) throw OfficeStopped();
  {
    std::lock_guard<std::mutex> lock(impl_.mutex);
    if (impl_.timedOut) throw OfficeError("the office suite did not answer in time and was ended");
  }
  impl_.Arm(impl_.options.callLimitMs);
}

OfficeCallLimit::~OfficeCallLimit() { impl_.Disarm(); }

// The flag is set on the watchdog's thread, hence the lock.
bool OfficeCallLimit::TimedOut() const {
  std::lock_guard<std::mutex> lock(impl_.mutex);
  return impl_.timedOut;
}

bool OfficeCallLimit::Stopped() const {
  std::lock_guard<std::mutex> lock(impl_.mutex);
  return impl_.stopped;
}

OfficeSuite::OfficeSuite(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

OfficeSuite::~OfficeSuite() = default;

bool OfficeSuite::StopRequested() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->stopped || (impl_->options.stopRequested && impl_->options.stopRequested());
}

// Goes by the flags and the process, so a suite that hangs counts as alive until its call limit
// has passed.
bool OfficeSuite::Alive() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return !impl_->timedOut && !impl_->stopped && impl_->process && impl_->process->Running();
}

// A reused suite keeps the time limits it was started with; of the new options only the stop check
// is taken over, and an empty one leaves the earlier check in place.
std::shared_ptr<OfficeSuite> OfficeSuite::Acquire(const OfficeOptions& options) {
  std::lock_guard<std::mutex> lock(sharedMutex);
  if (std::shared_ptr<OfficeSuite> running = sharedSuite.lock()) {
    // A dead suite may still be held by others. They keep it, while a new one is started here and
    // takes its place in sharedSuite.
    if (running->Alive()) {
      if (options.stopRequested) {
        std::lock_guard<std::mutex> watch(running->impl_->mutex);
        running->impl_->options.stopRequested = options.stopRequested;
      }
      return running;
    }
  }
  std::string program = FindOfficeProgram();
  if (program.empty()) throw OfficeError("The office suite (LibreOffice) is not installed.");
  // From here on Impl owns the folder and the process, so any exception below cleans both up.
  auto impl = std::make_unique<Impl>();
  impl->options = options;
  impl->profileFolder = MakePrivateFolder();
  std::string pipe = PipeName();
  // Used twice, to tell the suite where to listen and to connect to it, so both sides must get the
  // same text.
  std::string connection = "pipe,name=" + pipe + ";urp;StarOffice.ComponentContext";
  impl->process = std::make_unique<ChildProcess>(
      program, std::vector<std::string>{"--headless", "--invisible", "--nologo", "--norestore", "--nodefault",
                                        "--nolockcheck", "-env:UserInstallation=" + FileUrl(impl->profileFolder),
                                        "--accept=" + connection},
      OfficeProfileEnvironment(impl->profileFolder));
  css::uno::Reference<css::uno::XComponentContext> local = LocalContext();
  css::uno::Reference<css::bridge::XUnoUrlResolver> resolver;
  try {
    resolver = css::bridge::UnoUrlResolver::create(local);
  } catch (const css::uno::Exception& error) {
    throw OfficeError("The office suite's runtime could not start: " + ToUtf8(error.Message));
  }
  long long deadline = NowMs() + options.startLimitMs;
  // The suite restarts itself once when it makes a new profile, so its pipe opens a little later.
  while (!impl->context.is()) {
    // The watchdog is not running yet, so the start looks at the stop check and the time limit
    // itself.
    if (options.stopRequested && options.stopRequested()) {
      impl->stopped = true;
      throw OfficeStopped();
    }
    // A process that has exited fails at once instead of using up the start limit.
    if (NowMs() > deadline || !impl->process->Running())
      throw OfficeError("The office suite (LibreOffice) did not start.");
    try {
      impl->context.set(resolver->resolve(ToOUString("uno:" + connection)), css::uno::UNO_QUERY);
    } catch (const css::connection::NoConnectException&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    } catch (const css::uno::Exception& error) {
      throw OfficeError("The office suite (LibreOffice) could not be reached: " + ToUtf8(error.Message));
    }
  }
  // Started before the first OfficeCall, because a deadline has no effect without this thread.
  impl->StartWatchdog();
  // The constructor is private, which rules out make_shared.
  std::shared_ptr<OfficeSuite> suite(new OfficeSuite(std::move(impl)));
  suite->impl_->desktop = OfficeCall(*suite, "The office suite (LibreOffice) did not start",
                                     [&] { return css::frame::Desktop::create(suite->impl_->context); });
  // Shared only once the desktop exists, so a start that failed is not handed to a later caller.
  sharedSuite = suite;
  return suite;
}
