#include "PdfToolsDialogJobs.h"

#include "PdfToolsDelete.h"
#include "PdfToolsExtract.h"
#include "PdfToolsInsert.h"
#include "PdfToolsJobs.h"
#include "PdfToolsMerge.h"
#include "PdfToolsSecurityDialog.h"
#include "PdfToolsSplit.h"

namespace {

template <typename Job>
std::unique_ptr<PdfToolsJob> SecurityJob(const CPdfToolsSecurityDialog& d) {
  auto job = std::make_unique<Job>();
  job->m_inputFile = d.m_inputFile;
  job->m_noCommenting = d.m_noCommenting;
  job->m_noCopying = d.m_noCopying;
  job->m_noAssembly = d.m_noAssembly;
  job->m_noModify = d.m_noModify;
  job->m_noPrinting = d.m_noPrinting;
  job->m_requireOpenPassword = d.m_requireOpenPassword;
  job->m_requirePermissionsPassword = d.m_requirePermissionsPassword;
  job->m_noFormFill = d.m_noFormFill;
  job->m_openPassword = d.m_openPassword;
  job->m_permissionsPassword = d.m_permissionsPassword;
  job->m_encryptionLevel = d.m_encryptionLevel;
  job->m_outputFile = d.m_outputFile;
  return job;
}

}  // namespace

std::unique_ptr<PdfToolsJob> MakePdfToolsJob(const CPdfToolsBaseDialog& dialog) {
  if (auto* d = dynamic_cast<const CPdfToolsDelete*>(&dialog)) {
    auto job = std::make_unique<PdfToolsDeleteJob>();
    job->m_inputFile = d->m_inputFile;
    job->m_pageRanges = d->m_pageRanges;
    job->m_outputFile = d->m_outputFile;
    return job;
  }
  if (auto* d = dynamic_cast<const CPdfToolsExtract*>(&dialog)) {
    auto job = std::make_unique<PdfToolsExtractJob>();
    job->m_inputFile = d->m_inputFile;
    job->m_rangeMode = d->m_rangeMode;
    job->m_pageRanges = d->m_pageRanges;
    job->m_fromPage = d->m_fromPage;
    job->m_toPage = d->m_toPage;
    job->m_outputFile = d->m_outputFile;
    return job;
  }
  if (auto* d = dynamic_cast<const CPdfToolsInsert*>(&dialog)) {
    auto job = std::make_unique<PdfToolsInsertJob>();
    job->m_sourceFile = d->m_sourceFile;
    job->m_targetFile = d->m_targetFile;
    job->m_pageMode = d->m_pageMode;
    job->m_position = d->m_position;
    job->m_afterPage = d->m_afterPage;
    job->m_fromPage = d->m_fromPage;
    job->m_toPage = d->m_toPage;
    job->m_outputFile = d->m_outputFile;
    return job;
  }
  if (auto* d = dynamic_cast<const CPdfToolsSplit*>(&dialog)) {
    auto job = std::make_unique<PdfToolsSplitJob>();
    job->m_splitFiles = d->m_splitFiles;
    job->m_inputFile = d->m_inputFile;
    job->m_outputFolder = d->m_outputFolder;
    job->m_splitMode = d->m_splitMode;
    job->m_pageRanges = d->m_pageRanges;
    job->m_pagesPerFile = d->m_pagesPerFile;
    job->m_sameFolder = d->m_sameFolder;
    return job;
  }
  if (auto* d = dynamic_cast<const CPdfToolsMerge*>(&dialog)) {
    auto job = std::make_unique<PdfToolsMergeJob>();
    job->m_mergeFiles = d->m_mergeFiles;
    job->m_mergeRanges = d->m_mergeRanges;
    job->m_outputFile = d->m_outputFile;
    return job;
  }
  if (auto* d = dynamic_cast<const CPdfToolsPasswords*>(&dialog)) return SecurityJob<PdfToolsPasswordsJob>(*d);
  if (auto* d = dynamic_cast<const CPdfToolsPermissions*>(&dialog)) return SecurityJob<PdfToolsPermissionsJob>(*d);
  if (auto* d = dynamic_cast<const CPdfToolsEncrypt*>(&dialog)) return SecurityJob<PdfToolsEncryptJob>(*d);
  return nullptr;
}

std::vector<std::u16string> GetJobOutputFiles(const PdfToolsJob& job) {
  if (auto* d = dynamic_cast<const PdfToolsDeleteJob*>(&job)) return {d->m_outputFile};
  if (auto* e = dynamic_cast<const PdfToolsExtractJob*>(&job)) return {e->m_outputFile};
  if (auto* i = dynamic_cast<const PdfToolsInsertJob*>(&job)) return {i->m_outputFile};
  if (auto* s = dynamic_cast<const PdfToolsSplitJob*>(&job)) {
    std::vector<std::u16string> files;
    size_t start = 0;
    for (size_t bar = s->m_splitFiles.find(u'|'); bar != std::u16string::npos;
         start = bar + 1, bar = s->m_splitFiles.find(u'|', start))
      files.push_back(s->m_splitFiles.substr(start, bar - start));
    return files;
  }
  if (auto* m = dynamic_cast<const PdfToolsMergeJob*>(&job)) return {m->m_outputFile};
  if (auto* p = dynamic_cast<const PdfToolsSecurityJob*>(&job)) return {p->m_outputFile};
  return {};
}
