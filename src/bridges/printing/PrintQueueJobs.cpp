#include "PrintQueueJobs.h"

#include <cups/cups.h>

#include "VirtualPrinterName.h"

std::vector<int> UnfinishedJobsOfThisUser() {
  cups_job_t* jobs = nullptr;
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, VIRTUAL_PRINTER_QUEUE, 1, CUPS_WHICHJOBS_ACTIVE);
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(jobs[i].id);
  cupsFreeJobs(count, jobs);
  return ids;
}

int CancelUnfinishedJobsOfThisUser() {
  int cancelled = 0;
  for (int id : UnfinishedJobsOfThisUser())
    cancelled += cupsCancelJob2(CUPS_HTTP_DEFAULT, VIRTUAL_PRINTER_QUEUE, id, 0) == IPP_STATUS_OK ? 1 : 0;
  return cancelled;
}
