#pragma once
// What a page-tools run reads from the dialog that collected it: one record per tool, with the
// dialog's own field names. The tool dialogs carry these records, so that the run (on a worker
// thread, after the dialog's window is gone) finds its tool by the record's run-time type and
// reads plain data, never a control.
#include <string>
#include <vector>

struct PdfToolsJob {
  virtual ~PdfToolsJob() = default;
};

struct PdfToolsDeleteJob : PdfToolsJob {
  std::u16string m_inputFile;
  std::u16string m_pageRanges;  // the pages to remove
  std::u16string m_outputFile;
};

struct PdfToolsExtractJob : PdfToolsJob {
  std::u16string m_inputFile;
  int m_rangeMode = -1;  // 0 from m_fromPage to m_toPage, 1 the range text
  std::u16string m_pageRanges;
  unsigned m_fromPage = 0;
  unsigned m_toPage = 0;
  std::u16string m_outputFile;
};

struct PdfToolsInsertJob : PdfToolsJob {
  std::u16string m_sourceFile;  // the document whose pages are inserted
  std::u16string m_targetFile;  // the document that receives them
  int m_pageMode = -1;          // 0 all pages, 1 from m_fromPage to m_toPage
  int m_position = -1;          // 0 at the beginning, 1 at the end, 2 after m_afterPage
  unsigned m_afterPage = 0;
  unsigned m_fromPage = 0;
  unsigned m_toPage = 0;
  std::u16string m_outputFile;
};

struct PdfToolsSplitJob : PdfToolsJob {
  std::u16string m_splitFiles;  // written by the run: each output path followed by '|'
  std::u16string m_inputFile;
  std::u16string m_outputFolder;  // used when m_sameFolder is 0
  int m_splitMode = -1;           // 0 page ranges, 1 files of N pages, 2 odd, 3 even
  std::u16string m_pageRanges;
  int m_pagesPerFile = 0;
  int m_sameFolder = 0;
  std::u16string m_fileInTheWay;  // written by the run: an output name that was already taken
};

// The folder a split writes to: the input's own folder when m_sameFolder is set.
std::u16string SplitOutputFolder(const PdfToolsSplitJob& job);

struct PdfToolsMergeJob : PdfToolsJob {
  std::vector<std::u16string> m_mergeFiles;   // the ticked rows, in list order
  std::vector<std::u16string> m_mergeRanges;  // their range texts, same order
  std::u16string m_outputFile;
};

struct PdfToolsSecurityJob : PdfToolsJob {
  std::u16string m_inputFile;
  int m_noCommenting = 0;
  int m_noCopying = 0;
  int m_noAssembly = 0;
  int m_noModify = 0;
  int m_noPrinting = 0;
  int m_requireOpenPassword = 0;
  int m_requirePermissionsPassword = 0;
  int m_noFormFill = 0;
  std::u16string m_openPassword;
  std::u16string m_permissionsPassword;
  int m_encryptionLevel = -1;  // 0 none, 1 RC4 40, 2 RC4 128, 3 AES 128
  std::u16string m_outputFile;
};

// Open and permissions passwords with forbidden actions.
struct PdfToolsPasswordsJob : PdfToolsSecurityJob {};
// A permissions password with forbidden actions only.
struct PdfToolsPermissionsJob : PdfToolsSecurityJob {};
// An open password only; everything allowed.
struct PdfToolsEncryptJob : PdfToolsSecurityJob {};
