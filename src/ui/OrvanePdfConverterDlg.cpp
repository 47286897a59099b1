/*
 * Turns button commands into tool dialogs, preview moves and library calls, and carries an
 * accepted dialog through one background run. RunPdfToolsDialog shows the dialog and starts the
 * worker; the worker's calls return through m_channel, and OnTaskFinishedMessage either shows the
 * result or ends a window that was waiting to quit. m_taskRunning and m_quitting decide whether a
 * new run may start and whether closing must wait. The accepted dialog holds the run's data, so it
 * is destroyed only after the worker has been joined.
 */
#include "OrvanePdfConverterDlg.h"

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/icon.h>
#include <wx/scrolbar.h>
#include <wx/utils.h>

#include "AboutDlg.h"
#include "Application.h"
#include "CancelFlag.h"
#include "ConvertTask.h"
#include "Help.h"
#include "Log.h"
#include "MessageBox.h"
#include "Messages.h"
#include "OrvaneProgressBar.h"
#include "PasswordCallbackClass.h"
#include "PathBuffer.h"
#include "PdfLibPreviewCtrlWrapper.h"
#include "PdfToolsDelete.h"
#include "PdfToolsDialogJobs.h"
#include "PdfToolsExtract.h"
#include "PdfToolsInsert.h"
#include "PdfToolsJobs.h"
#include "PdfToolsMerge.h"
#include "PdfToolsSecurityDialog.h"
#include "PdfToolsSplit.h"
#include "PdfToolsTask.h"
#include "PdfToolsUiHooks.h"
#include "PrintPdfTask.h"
#include "RegistryHelper.h"
#include "SkinImages.h"
#include "SuccessDlg.h"
#include "ThreadMessages.h"

namespace {

constexpr unsigned kAboutMenuText = 4;      // "&About %1..."
constexpr unsigned kReallyQuit = 29;        // "Do you really want to quit?"
constexpr unsigned kConvertingFile = 38;    // "Converting file "%1"..."
constexpr unsigned kReady = 42;             // "Ready."
constexpr int kIconPicture = 27;

// A null path is treated as an empty one.
std::u16string FileNameOf(const char16_t* path) { return std::u16string(PathBuffer(path ? path : u"").FileName()); }

}  // namespace

// Used both to bind the buttons and to disable them during a run. A command added here also needs
// a case in OnToolCommand, whose default does nothing.
const int COrvanePdfConverterDlg::kToolCommands[8] = {kMergeDocuments, kInsertPages, kSplitDocuments, kPasswords,
                                                      kPermissions,    kEncrypt,     kExtractPages,   kDeletePages};

wxBEGIN_EVENT_TABLE(COrvanePdfConverterDlg, CDialogWithBackground)
  EVT_IDLE(COrvanePdfConverterDlg::OnIdle)
  EVT_CLOSE(COrvanePdfConverterDlg::OnCloseWindow)
wxEND_EVENT_TABLE()

COrvanePdfConverterDlg::COrvanePdfConverterDlg(wxWindow* parent)
    : CDialogWithBackground(parent, wxID_ANY, kProductName),
      m_inputFolder(PathBuffer().SetDocumentsFolder().ToWString()) {
  m_mode = 2;
  // Loaded before the channel and the controls are made, so a library that fails to load throws
  // before any of them exists.
  m_library.Load();
  m_channel = win::MessageChannel::Create(this);

  // The controls the skin places; the skin makes its buttons and labels itself.
  m_preview = new PdfLibPreviewCtrlWrapper(this, skin::kPreview);
  m_horizontalBar = new wxScrollBar(this, skin::kHorizontalScrollBar, wxDefaultPosition, wxDefaultSize, wxSB_HORIZONTAL);
  m_verticalBar = new wxScrollBar(this, skin::kVerticalScrollBar, wxDefaultPosition, wxDefaultSize, wxSB_VERTICAL);
  m_progressBar = new COrvaneProgressBar(this, skin::kStatusPicture);

  // The command is captured by value, so each button keeps its own number after the loop has moved
  // on.
  for (int command : kToolCommands)
    Bind(wxEVT_BUTTON, [this, command](wxCommandEvent&) { OnToolCommand(command); }, command);
  for (int command : {kWatermarkPages, kBookmarkPages, kStamp, kSign, kAttachment})
    Bind(wxEVT_BUTTON, [this, command](wxCommandEvent&) { OnLibraryTool(command); }, command);
  for (int command : {kFirstPage, kPreviousPage, kNextPage, kLastPage, kZoomIn, kZoomOut})
    Bind(wxEVT_BUTTON, [this, command](wxCommandEvent&) { OnPreviewCommand(command); }, command);
  Bind(wxEVT_BUTTON, [](wxCommandEvent&) { WinHelp(0, 0); }, kHelp);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Iconize(true); }, kMinimize);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, kClose);
  Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, wxID_CANCEL);  // Escape
  Bind(wxEVT_BUTTON, [](wxCommandEvent&) {}, wxID_OK);                       // Enter does nothing
}

COrvanePdfConverterDlg::~COrvanePdfConverterDlg() {
  // This thread cannot handle messages while it is blocked in the join, so the channel is closed
  // first. The run's dialog goes last because the worker may read its record until it has ended.
  m_channel->Close();
  JoinWorker();
  DestroyRunDialog();
}

void COrvanePdfConverterDlg::JoinWorker() {
  // Joining a thread that was never started, or was already joined, would throw.
  if (m_worker.joinable()) m_worker.join();
}

bool COrvanePdfConverterDlg::OnInitDialog() {
  CDialogWithBackground::OnInitDialog();
  m_preview->SetScrollBars(m_horizontalBar, m_verticalBar);
  UpdatePreviewLabels();
  // Forced, so the first layout is made although the constructor has already set the mode.
  SetMode(m_mode, true);
  AddAboutToSystemMenu();
  // When the picture cannot be loaded, the window keeps the icon it has.
  if (const wxBitmap icon = LoadSkinBitmap(kIconPicture); icon.IsOk()) {
    wxIcon windowIcon;
    windowIcon.CopyFromBitmap(icon);
    SetIcon(windowIcon);
  }
  SetTitle(kProductName);
  Raise();
  SetStatusText(ToWx(LoadResourceString(kReady)));
  return true;
}

void COrvanePdfConverterDlg::AddAboutToSystemMenu() {
  const std::u16string text = LoadMessage(kAboutMenuText, utf8to16(kProductName));
  // Without a text neither the separator nor the item is added, so the menu does not end in a bare
  // line.
  if (text.empty()) return;
  GetSystemMenu().AppendSeparator();
  GetSystemMenu().Append(kAboutBox, ToWx(text));
}

void COrvanePdfConverterDlg::OnSysCommand(int command) {
  // Windows uses the low four bits of these command values itself, so they are masked off: 325 is
  // 0x145 and becomes 0x140, which is 320.
  if ((command & ~0xF) == kAboutBox) {
    CAboutDlg about(this);
    about.ShowModal();
    return;
  }
  // Routed to OnCancel so that closing from the window menu also asks first when a run is going.
  if (command == kSysCommandClose) {
    OnCancel();
    return;
  }
  CDialogWithBackground::OnSysCommand(command);
}

bool COrvanePdfConverterDlg::LoadSaveSettings(bool save) { return LoadSaveInputFolder(&m_inputFolder, save); }

void COrvanePdfConverterDlg::SetMode(int mode, bool force) {
  // Skips the base class's work when the mode is unchanged, unless the caller forces it or the
  // window has no layout yet.
  if (mode != GetMode() || force || !IsLaidOut()) CDialogWithBackground::SetMode(mode);
}

void COrvanePdfConverterDlg::SetStatusText(const wxString& text) {
  // The label can be absent from a layout. FindWindow can also return this window when the ids
  // match, and setting its label would then change the title.
  if (wxWindow* status = FindWindow(skin::kStatusLine); status && status != this) status->SetLabel(text);
}

void COrvanePdfConverterDlg::UpdatePreviewLabels() {
  if (wxWindow* zoom = FindWindow(skin::kZoomLabel); zoom && zoom != this)
    zoom->SetLabel(wxString::Format("%d%%", m_preview->GetZoomPercent()));
  if (wxWindow* page = FindWindow(skin::kPageLabel); page && page != this)
    page->SetLabel(wxString::Format("%d/%d", m_preview->GetCurrentPageNumber(), m_preview->GetPageCount()));
  // Fitted after the new text is set, since a change from "9/9" to "10/120" needs more room.
  FitLabelToText(skin::kPageLabel);
}

void COrvanePdfConverterDlg::OnPreviewCommand(int command) {
  switch (command) {
    case kFirstPage: m_preview->GoToFirstPage(); break;
    case kPreviousPage: m_preview->GoToPreviousPage(); break;
    case kNextPage: m_preview->GoToNextPage(); break;
    case kLastPage: m_preview->GoToLastPage(); break;
    case kZoomIn: m_preview->ZoomIn(); break;
    case kZoomOut: m_preview->ZoomOut(); break;
    default: return;
  }
  // Refreshed even when the preview could not move, for example at the last page; unknown commands
  // have returned before this.
  UpdatePreviewLabels();
}

void COrvanePdfConverterDlg::OnIdle(wxIdleEvent& event) {
  event.Skip();
  if (!m_shownLogged) {
    m_shownLogged = true;
    LogLine("dialog successfully shown");
  }
  // The placeholder is loaded in these two modes only.
  if (GetMode() != 0 && GetMode() != 2) return;
  // The placeholder document stays in the preview; it is loaded once.
  const std::u16string path = FromWx(PdfLibPreviewCtrlWrapper::GetPlaceholderPath());
  // Ignores case. An empty placeholder path matches the initial empty m_previewedPath, so nothing
  // is loaded then.
  if (wxString(ToWx(path)).CmpNoCase(ToWx(m_previewedPath)) == 0) return;
  // Recorded before loading, so a document that fails to load is not tried again at each idle
  // event.
  m_previewedPath = path;
  m_preview->LoadDocument(ToWx(path));
  UpdatePreviewLabels();
}

// ---- tool commands ----

void COrvanePdfConverterDlg::OnToolCommand(int command) {
  if (m_taskRunning || m_quitting) return;  // one run at a time
  CPdfToolsBaseDialog* dialog = nullptr;
  switch (command) {
    case kMergeDocuments: dialog = new CPdfToolsMerge(); break;
    case kInsertPages: {
      auto* insert = new CPdfToolsInsert();
      // These starting values must be in place before RunPdfToolsDialog shows the dialog; the same
      // holds for the other cases.
      insert->m_keepOriginal = 1;
      insert->m_afterPage = 1;
      insert->m_pageMode = 0;
      insert->m_position = 0;
      dialog = insert;
      break;
    }
    case kSplitDocuments: {
      auto* split = new CPdfToolsSplit();
      split->m_splitMode = 0;
      split->m_pagesPerFile = 1;
      split->m_sameFolder = 1;
      split->m_outputFolder = PathBuffer().SetDocumentsFolder().ToWString();
      dialog = split;
      break;
    }
    case kPasswords: dialog = new CPdfToolsPasswords(); break;
    case kPermissions: dialog = new CPdfToolsPermissions(); break;
    case kEncrypt: dialog = new CPdfToolsEncrypt(); break;
    case kExtractPages: {
      auto* extract = new CPdfToolsExtract();
      extract->m_rangeMode = 0;
      dialog = extract;
      break;
    }
    case kDeletePages: {
      auto* remove = new CPdfToolsDelete();
      remove->m_keepOriginal = 1;
      dialog = remove;
      break;
    }
    default: return;
  }
  // The cast picks out whichever of the dialogs derive from the security dialog, so their cases
  // need not repeat this.
  if (auto* security = dynamic_cast<CPdfToolsSecurityDialog*>(dialog)) security->m_job.m_encryptionLevel = 0;
  RunPdfToolsDialog(dialog);
}

void COrvanePdfConverterDlg::RunPdfToolsDialog(CPdfToolsBaseDialog* dialog) {
  // The dialog gets the address of the folder string, not a copy, so the string must outlive the
  // dialog.
  dialog->SetInputFolder(&m_inputFolder);
  m_currentToolDialog = dialog;
  const int result = dialog->DoModal(this);
  m_currentToolDialog = nullptr;
  // The job is null after a cancel, and also for an accepted dialog that is not a PdfToolsJob;
  // both end without a run.
  PdfToolsJob* job = result == wxID_OK ? dynamic_cast<PdfToolsJob*>(dialog) : nullptr;
  if (!job) {
    dialog->Destroy();
    return;
  }
  // The run reads the dialog's record on its worker: the dialog is kept until the next run.
  JoinWorker();  // the last run's worker has reported its end; let its thread finish
  DestroyRunDialog();
  m_runDialog = dialog;
  const PdfToolsTask task(this, job);
  // Done before the thread starts. This call clears the cancel flag, and doing that later could
  // wipe out a cancel meant for the new run.
  SetTaskRunning(true);
  m_progressBar->Reset();
  // Assigning to a thread that is still joinable would terminate the program; the JoinWorker call
  // above rules that out. The thread starts last, when the buttons are disabled and the bar is
  // reset.
  m_worker = std::thread(PdfToolsTaskThreadProc, new PdfToolsTask(task));  // the worker owns the copy
}

void COrvanePdfConverterDlg::DestroyRunDialog() {
  delete m_runDialog;
  // Cleared so that the next call, from a new run or the destructor, does not delete the same
  // dialog twice.
  m_runDialog = nullptr;
}

void COrvanePdfConverterDlg::SetTaskRunning(bool running) {
  m_taskRunning = running;  // the skin's flag
  // A cancel raised for the last run must not stop the next one.
  ClearCancelFlag();
  for (int command : kToolCommands)
    if (wxWindow* button = FindWindow(command); button && button != this) button->Enable(!running);
  // The page-tools layout has no status line or progress bar: the pointer shows that work goes on
  // while the window still takes Close and the preview's commands.
  SetCursor(running ? wxCursor(wxCURSOR_ARROWWAIT) : wxNullCursor);
}

void COrvanePdfConverterDlg::OnLibraryTool(int command) {
  // These tools run directly on the calling thread, without a tool dialog or the worker used by
  // the page tools.
  switch (command) {
    case kWatermarkPages: m_library.RunWatermarkTool(); break;
    case kBookmarkPages: m_library.RunBookmarkTool(); break;
    case kStamp: m_library.RunStampTool(); break;
    case kSign: m_library.RunSignTool(); break;
    case kAttachment: m_library.RunAttachmentTool(); break;
    default: break;
  }
}

// ---- quitting ----

void COrvanePdfConverterDlg::OnCancel() {
  if (m_quitting) return;  // already waiting for the run's end
  if (!m_taskRunning) return EndWindow();
  if (ShowMessageBoxOnUiThread(LoadResourceString(kReallyQuit), kMbYesNo | kMbIconQuestion) != kIdYes) return;
  // The run may have ended while the question was open: then nothing is left to wait for.
  if (!m_taskRunning) return EndWindow();
  // The window stays open here; OnTaskFinishedMessage ends it once the worker has reported its
  // end.
  m_quitting = true;
  RaiseCancelFlag();
}

void COrvanePdfConverterDlg::EndWindow() {
  // EndModal is valid only for a window shown modally, so otherwise the window is just hidden.
  if (IsModal()) EndModal(wxID_CANCEL);
  else Hide();
}

void COrvanePdfConverterDlg::OnCloseWindow(wxCloseEvent& event) {
  // A close that cannot be refused goes to the default handling; the destructor still joins the
  // worker.
  if (!event.CanVeto()) {
    event.Skip();
    return;
  }
  // The close is refused first, and OnCancel then decides whether the window ends now, later or
  // not at all.
  event.Veto();
  OnCancel();
}

// ---- the Receiver side, on the worker thread ----

int COrvanePdfConverterDlg::OnNotify(int code, Sender* sender) {
  // The worker waits for the answer, so the sender captured by pointer stays alive while the
  // message is handled.
  return static_cast<int>(m_channel->SendMessage([this, code, sender] { return intptr_t(DispatchTaskNotify(code, sender)); }));
}

void COrvanePdfConverterDlg::OnProgress(int done, int total, bool flag) {
  m_channel->PostMessage([this, done, total, flag] { m_progressBar->SetProgress(done, total, flag); });
}

void COrvanePdfConverterDlg::OnBusy() {
  m_channel->PostMessage([this] { m_progressBar->StartIndeterminate(); });
}

void COrvanePdfConverterDlg::OnStatusText(const char16_t* text) {
  // Posted, so the worker does not wait and its buffer may be gone when the message runs; the
  // message carries its own copy. Null becomes an empty text.
  m_channel->PostMessage([this, copy = std::u16string(text ? text : u"")] { SetStatusText(ToWx(copy)); });
}

void COrvanePdfConverterDlg::OnTaskFinished(Sender* task) {
  // Sent rather than posted: the handler still reads the task, so the worker must not go on and
  // free it.
  m_channel->SendMessage([this, task] { return OnTaskFinishedMessage(task); });
}

// ---- the messages, on the user-interface thread ----

int COrvanePdfConverterDlg::DispatchTaskNotify(int code, Sender* sender) {
  // The sender's dynamic type selects the action, tested in this order; a sender of another type
  // is ignored. The answer is 0 in each case.
  if (auto* request = dynamic_cast<PasswordCallbackClass*>(sender)) {
    request->AskPassword();
  } else if (auto* convert = dynamic_cast<ConvertTask*>(sender)) {
    ShowConversionStart(code, convert);
  } else if (auto* execute = dynamic_cast<ExecuteFromMainThread*>(sender)) {
    execute->Execute(code, nullptr);
  }
  return 0;
}

void COrvanePdfConverterDlg::ShowConversionStart(int /*code*/, ConvertTask* task) {
  auto* print = dynamic_cast<PrintPdfTask*>(task);
  // A print task that has input files is announced by its output path, any other task by its input
  // path.
  const char16_t* path = print && !print->GetInputFiles().empty() ? task->GetOutputPath() : task->GetInputPath();
  SetStatusText(ToWx(LoadMessage(kConvertingFile, FileNameOf(path))));
  m_progressBar->Reset();
  // Must follow Reset, which would stop the animation again.
  if (task->IsProgressIndeterminate()) m_progressBar->StartIndeterminate();
}

// Do not join the worker from here: it is blocked in SendMessage until this function returns, so
// both threads would wait for ever. The join is left to the next run or the destructor.
intptr_t COrvanePdfConverterDlg::OnTaskFinishedMessage(Sender* sender) {
  m_progressBar->Reset();
  // A run that ends after the user chose to quit shows no result; the window just closes.
  if (m_quitting) {
    m_taskRunning = false;
    EndModal(wxID_CANCEL);
    return 0;
  }
  // Buttons and pointer are restored before the result box opens, because that box holds this
  // function up until it is dismissed.
  SetTaskRunning(false);
  auto* task = dynamic_cast<PdfToolsTask*>(sender);
  const PdfToolsJob* job = task ? task->GetDialog() : nullptr;
  if (!task || !task->Succeeded() || !job) {
    ShowFailure(job);
    return 0;
  }
  ShowSuccess(*job);
  return 0;
}

void COrvanePdfConverterDlg::ShowSuccess(const PdfToolsJob& job) {
  CSuccessDlg success(this);
  for (const std::u16string& file : GetJobOutputFiles(job)) success.AddFile(ToWx(file));
  // Read after the loop, since the text depends on how many files were added.
  success.m_countText = SuccessCountText(success.GetFileCount());
  success.ShowModal();
}

void COrvanePdfConverterDlg::ShowFailure(const PdfToolsJob* job) {
  // A split may have written some files before it failed: the user is told which.
  std::u16string text = u"Failed.";
  // A null job also casts to null, so a failure without a job shows just "Failed."
  auto* split = dynamic_cast<const PdfToolsSplitJob*>(job);
  // A split never replaces a file: the user must learn which one is in the way.
  if (split && !split->m_fileInTheWay.empty()) text += u"\n\n" + split->m_fileInTheWay + u" already exists.";
  if (split && !split->m_splitFiles.empty()) {
    text += u"\n\nThese files were written before the failure:";
    for (const std::u16string& file : GetJobOutputFiles(*split)) text += u"\n" + file;
  }
  ShowMessageBoxOnUiThread(text, kMbOk);
}

// ---- free functions ----

namespace {
void OpenPageBesideExecutable(const char16_t* name) {
  wxLaunchDefaultBrowser("file://" + ToWx(PathBuffer().SetModuleRelative(name).ToWString()));
}
}  // namespace

void ShowToPdfHelpPage() { OpenPageBesideExecutable(u"ToPdf.htm"); }
void ShowRightClickHelpPage() { OpenPageBesideExecutable(u"RightClick.htm"); }

void RunOrvanePdfConverterDlg() {
  COrvanePdfConverterDlg dialog(nullptr);
  // Follows construction because the constructor puts the documents folder in as the default,
  // which the stored folder then replaces.
  dialog.LoadSaveSettings(false);
  // The progress bar finds the taskbar button through the application's top window.
  wxTheApp->SetTopWindow(&dialog);
  dialog.ShowModal();
  dialog.LoadSaveSettings(true);
  // The dialog is a local object, so the application must drop its pointer before it is destroyed.
  wxTheApp->SetTopWindow(nullptr);
}
