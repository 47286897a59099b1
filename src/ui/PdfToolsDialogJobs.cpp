/*
 * Works out the output files of a job by testing its concrete type, one dynamic_cast after
 * another; a type that matches none gives an empty list.
 */
#include "PdfToolsDialogJobs.h"

#include "PdfToolsJobs.h"

std::vector<std::u16string> GetJobOutputFiles(const PdfToolsJob& job) {
  if (auto* d = dynamic_cast<const PdfToolsDeleteJob*>(&job)) return {d->m_outputFile};
  if (auto* e = dynamic_cast<const PdfToolsExtractJob*>(&job)) return {e->m_outputFile};
  if (auto* i = dynamic_cast<const PdfToolsInsertJob*>(&job)) return {i->m_outputFile};
  if (auto* s = dynamic_cast<const PdfToolsSplitJob*>(&job)) {
    std::vector<std::u16string> files;
    size_t start = 0;
    // For "a.pdf|b.pdf|c" the bars at 5 and 11 yield a.pdf and b.pdf. The step must move start
    // before searching again, since find begins there.
    for (size_t bar = s->m_splitFiles.find(u'|'); bar != std::u16string::npos;
         start = bar + 1, bar = s->m_splitFiles.find(u'|', start))
      files.push_back(s->m_splitFiles.substr(start, bar - start));
    return files;
  }
  if (auto* m = dynamic_cast<const PdfToolsMergeJob*>(&job)) return {m->m_outputFile};
  if (auto* p = dynamic_cast<const PdfToolsSecurityJob*>(&job)) return {p->m_outputFile};
  return {};
}
