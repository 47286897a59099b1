#include "PdfLibraryScope.h"

#include <cstdlib>

#include "MessageBox.h"
#include "Messages.h"
#include "PDFLInit.h"
#include "PathBuffer.h"

PdfLibraryScope::PdfLibraryScope() {
  m_fontFolder = PathBuffer().SetModuleRelative(u"PdfLib/Font").ToUtf8();
  m_cmapFolder = PathBuffer().SetModuleRelative(u"PdfLib/CMap").ToUtf8();
  const char* folders[2] = {m_fontFolder.c_str(), m_cmapFolder.c_str()};
  PDFLDataRec data{};
  data.dirList = folders;
  data.listLen = 2;
  if (PDFLInit(&data) != 0) {
    ShowMessageBoxOnUiThread(LoadResourceString(12), kMbOk);
    // Nothing else is cleaned up: other threads may still be running. The log is flushed per line.
    std::_Exit(-1);
  }
}

PdfLibraryScope::~PdfLibraryScope() { PDFLTerm(); }
