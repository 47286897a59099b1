/*
 * Lists and cancels this user's unfinished jobs on a CUPS queue; cancelling works through the list
 * and counts the cancellations the server accepted.
 */
#include "PrintQueueJobs.h"

#include <cups/cups.h>

std::vector<int> UnfinishedJobsOfThisUser(const std::string& queue) {
  cups_job_t* jobs = nullptr;
  // A failed query returns -1, so the loop is skipped and the result looks like an idle queue.
  const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 1, CUPS_WHICHJOBS_ACTIVE);
  std::vector<int> ids;
  for (int i = 0; i < count; ++i) ids.push_back(jobs[i].id);
  cupsFreeJobs(count, jobs);
  return ids;
}

int CancelUnfinishedJobsOfThisUser(const std::string& queue) {
  int cancelled = 0;
  for (int id : UnfinishedJobsOfThisUser(queue))
    cancelled += cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), id, 0) == IPP_STATUS_OK ? 1 : 0;
  return cancelled;
}
