#pragma once
// The main window: the skinned hub of the page tools. Each tool button opens its dialog and, when
// the dialog is accepted, runs the tool on a worker thread. The window is the Receiver of that
// worker: every call becomes a message handled here on the user-interface thread (password
// requests and the end of the run are sent, so the worker waits; progress and status are posted).
//
// One run at a time: the tool buttons are disabled while a run goes, and the window never ends
// while a worker still refers to it (a quit during a run waits for the run's end).
#include <memory>
#include <string>
#include <thread>

#include "DialogWithBackground.h"
#include "PdfToolsLibrary.h"
#include "Sender.h"

class COrvaneProgressBar;
class CPdfToolsBaseDialog;
class ConvertTask;
class PdfLibPreviewCtrlWrapper;
struct PdfToolsJob;
class wxScrollBar;
namespace win {
class MessageChannel;
}

class COrvanePdfConverterDlg : public CDialogWithBackground, public Receiver {
 public:
  static constexpr int IDD = 5;
  // Commands of the window.
  enum Command : int {
    kMergeDocuments = 282,
    kSplitDocuments = 283,
    kPasswords = 284,
    kInsertPages = 285,
    kExtractPages = 286,
    kDeletePages = 287,
    kWatermarkPages = 315,
    kBookmarkPages = 316,
    kStamp = 319,
    kSign = 331,
    kAttachment = 332,
    kPermissions = 339,
    kEncrypt = 340,
    kFirstPage = 130,
    kPreviousPage = 132,
    kNextPage = 135,
    kLastPage = 138,
    kZoomIn = 140,
    kZoomOut = 147,
    kHelp = 170,
    kMinimize = 321,
    kClose = 322,
    kAboutBox = 320,  // window menu; 320 to 335 all open the About box
  };
  // The eight commands that start a page-tools run.
  static const int kToolCommands[8];

  // Loads the page-tools library (a missing library throws std::runtime_error).
  explicit COrvanePdfConverterDlg(wxWindow* parent = nullptr);
  ~COrvanePdfConverterDlg() override;

  bool OnInitDialog() override;
  void OnSysCommand(int command) override;

  // Receiver: called on the worker thread.
  int OnNotify(int code, Sender* sender) override;
  void OnProgress(int done, int total, bool flag) override;
  void OnBusy() override;
  void OnStatusText(const char16_t* text) override;
  void OnTaskFinished(Sender* task) override;

  // Reads (save false) or writes the remembered input folder; false when the settings key
  // cannot be opened.
  bool LoadSaveSettings(bool save);
  void SetMode(int mode, bool force);
  void SetStatusText(const wxString& text);
  void UpdatePreviewLabels();
  int DispatchTaskNotify(int code, Sender* sender);
  void ShowConversionStart(int code, ConvertTask* task);
  // Marks a run as going (tool commands disabled) or ended; clears the cancel flag either way.
  void SetTaskRunning(bool running);
  bool IsTaskRunning() const { return m_taskRunning; }
  bool IsQuitting() const { return m_quitting; }

  // Shows a tool dialog (owned from here on) and, when accepted, starts its run.
  void RunPdfToolsDialog(CPdfToolsBaseDialog* dialog);
  // Escape, Close and the window menu's close: ends the window, or during a run asks first.
  void OnCancel();
  // A tool command as its button runs it.
  void OnToolCommand(int command);

  std::u16string& GetInputFolder() { return m_inputFolder; }
  PdfLibPreviewCtrlWrapper* GetPreview() const { return m_preview; }
  COrvaneProgressBar* GetProgressBar() const { return m_progressBar; }
  CPdfToolsBaseDialog* GetCurrentToolDialog() const { return m_currentToolDialog; }

 private:
  intptr_t OnTaskFinishedMessage(Sender* task);
  void ShowSuccess(const PdfToolsJob& job);
  void ShowFailure(const PdfToolsJob* job);
  void OnLibraryTool(int command);
  void OnPreviewCommand(int command);
  void OnIdle(wxIdleEvent& event);
  void OnCloseWindow(wxCloseEvent& event);
  // Ends the window (its modal run, or hides it when shown without one).
  void EndWindow();
  void AddAboutToSystemMenu();
  void JoinWorker();
  void DestroyRunDialog();

  PdfLibPreviewCtrlWrapper* m_preview = nullptr;
  wxScrollBar* m_horizontalBar = nullptr;
  wxScrollBar* m_verticalBar = nullptr;
  std::u16string m_previewedPath;
  std::u16string m_inputFolder;
  CPdfToolsBaseDialog* m_currentToolDialog = nullptr;
  CPdfToolsBaseDialog* m_runDialog = nullptr;  // the accepted dialog of the current or last run
  bool m_quitting = false;
  bool m_shownLogged = false;
  COrvaneProgressBar* m_progressBar = nullptr;
  PdfToolsLibrary m_library;

  std::shared_ptr<win::MessageChannel> m_channel;
  std::thread m_worker;

  wxDECLARE_EVENT_TABLE();
};

// The free helpers of the main window: the two help pages beside the executable.
void ShowToPdfHelpPage();
void ShowRightClickHelpPage();

// The whole life of the main window as start-up runs it: construct, load the settings, run
// modally, save the settings, destroy.
void RunOrvanePdfConverterDlg();
