#pragma once
// The suite's connection, for this folder's sources only (it brings the UNO headers with it).
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <condition_variable>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "OfficeSuite.h"

struct OfficeSuite::Impl {
  OfficeOptions options;
  std::string profileFolder;
  std::unique_ptr<ChildProcess> process;
  com::sun::star::uno::Reference<com::sun::star::uno::XComponentContext> context;
  com::sun::star::uno::Reference<com::sun::star::frame::XDesktop2> desktop;

  // The watchdog: ends the suite when an armed limit passes.
  std::mutex mutex;
  std::condition_variable wake;
  std::thread watchdog;
  bool stopping = false;
  bool timedOut = false;
  bool stopped = false;  // ended because the user stopped
  long long armedUntilMs = 0;  // 0 when nothing is armed

  ~Impl();
  void StartWatchdog();
  void Arm(int limitMs);
  void Disarm();
};

// A limit on the office calls made while it lives; when it passes the suite is ended, the calls
// fail, and the failure reads as a time-out.
class OfficeCallLimit {
 public:
  explicit OfficeCallLimit(OfficeSuite& suite);
  ~OfficeCallLimit();
  bool TimedOut() const;
  bool Stopped() const;

 private:
  OfficeSuite::Impl& impl_;
};

// Runs an office call and turns the suite's exceptions into OfficeError with the given context.
template <class Call>
auto OfficeCall(OfficeSuite& suite, const char* what, Call call) -> decltype(call());

std::string ToUtf8(const rtl::OUString& text);
com::sun::star::beans::PropertyValue Property(const char* name, const com::sun::star::uno::Any& value);
com::sun::star::uno::Sequence<com::sun::star::beans::PropertyValue> PropertyList(
    std::initializer_list<com::sun::star::beans::PropertyValue> properties);
rtl::OUString ToOUString(const std::u16string& text);
rtl::OUString ToOUString(const std::string& utf8);

#include "OfficeSuiteCall.inc"
