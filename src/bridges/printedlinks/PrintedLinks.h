#pragma once
// The printer side's part in a Word document printed with its links recoloured: each link's text
// is drawn in its own colour again (and each bookmark target's first character), and a link
// annotation over the text opens its address or goes to the bookmark's place.
#include <chrono>
#include <string>
#include <vector>

#include "HyperlinkColorRecord.h"

struct RestoredLinks {
  std::string pdf;
  int annotations = 0;    // link annotations laid over text
  int coloursFound = 0;   // markers found on the pages
};

using LinksDeadline = std::chrono::steady_clock::time_point;

// The printed PDF with its links and colours back. Markers not found on the pages change nothing;
// std::runtime_error when the PDF cannot be read or written, or when the work is not done by the
// deadline.
RestoredLinks RestorePrintedLinks(const std::string& pdf, const std::vector<HyperlinkColorRecord>& records,
                                  LinksDeadline deadline = LinksDeadline::max());

// The hyperlink records of a print job whose PDF goes to pdfPath: the job's settings file (beside
// that path) names the printed document by its name in the temporary folder, where its hyperlink
// file lies. Read as this process's user, of files of that user only. True with no records for a job that has none; false with the
// reason in error for files that are there but unusable.
bool ReadJobHyperlinks(const std::string& pdfPath, std::vector<HyperlinkColorRecord>& records, std::string& error);

// Both for one job: pdf gets its links back when the job has a hyperlink file; it stays as it was
// after any failure, and when the whole pass takes longer than the time allowed. The note, for the
// spooler's log, is empty for a job without links.
struct JobLinksOutcome {
  bool failed = false;
  std::string note;
};
inline constexpr std::chrono::seconds kJobLinksTimeAllowed{30};
JobLinksOutcome RestoreLinksOfJob(std::string& pdf, const std::string& pdfPath,
                                  std::chrono::milliseconds allowed = kJobLinksTimeAllowed);
