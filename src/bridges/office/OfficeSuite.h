#pragma once
// One running office suite (LibreOffice, headless) that documents are opened in. It runs with a
// private profile folder of its own, shows no user interface, and is ended when its last user lets
// go of it; a call that takes longer than its limit ends it too, so that a hung suite never hangs
// the program.
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct OfficeOptions {
  int startLimitMs = 90000;
  int callLimitMs = 180000;
  // Looked at several times a second while the suite works: when it says stop, the suite is ended
  // (a long export or print cannot be interrupted otherwise) and the call fails with OfficeStopped.
  // The one stop flag of the program stops every job, so the running suite keeps the latest check.
  std::function<bool()> stopRequested;
};

// A private profile folder for one start of the suite (its -env:UserInstallation), holding the
// settings the program relies on: Calc prints every sheet of a workbook, not only the selected one.
// "" when it cannot be made.
std::string MakeOfficeProfile(const char* prefix);
// The environment the suite runs in with that profile: its temporary files go to a folder in the
// profile, so that a suite that had to be ended leaves none behind once the profile is removed.
std::vector<std::string> OfficeProfileEnvironment(const std::string& profile);

// The suite's program: the first of the usual places that holds one; "" when none is installed.
std::string FindOfficeProgram();
// The places looked at, in order.
std::vector<std::string> OfficeProgramCandidates();

class OfficeSuite {
 public:
  struct Impl;
  // The running suite when there is one, else a freshly started one. Throws OfficeError when the
  // suite is missing or does not start within the limit.
  static std::shared_ptr<OfficeSuite> Acquire(const OfficeOptions& options = OfficeOptions());
  ~OfficeSuite();
  OfficeSuite(const OfficeSuite&) = delete;
  OfficeSuite& operator=(const OfficeSuite&) = delete;

  Impl& impl() { return *impl_; }
  bool Alive() const;
  // True when the suite was ended for a stop, or its stop check says stop now.
  bool StopRequested() const;

 private:
  explicit OfficeSuite(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Keeps one suite running across several jobs (a batch of documents), so that it starts only once.
class OfficeBatch {
 public:
  explicit OfficeBatch(const OfficeOptions& options = OfficeOptions()) : suite_(OfficeSuite::Acquire(options)) {}

 private:
  std::shared_ptr<OfficeSuite> suite_;
};
