#pragma once
// One page-tools run on its own worker thread. The user-interface thread builds the task after the
// tool's dialog ended with OK and starts the thread, which owns the task from then on. The run
// reports to the user interface only through its Receiver: password requests through OnNotify,
// and its end through OnTaskFinished, which is made in every case.
#include "PdfToolsJobs.h"
#include "Sender.h"

class PDFDocument;

class PdfToolsTask : public Sender {
 public:
  // dialog: the record of the dialog that collected the parameters; it must outlive the run.
  PdfToolsTask(Receiver* receiver, PdfToolsJob* dialog) : Sender(receiver), dialog_(dialog) {}
  PdfToolsTask(const PdfToolsTask&) = default;
  ~PdfToolsTask() override = default;

  // The job, on the worker thread.
  void Run();

  PdfToolsJob* GetDialog() const { return dialog_; }
  bool Succeeded() const { return succeeded_; }

 protected:
  // The tool's work, chosen by the dialog record's run-time type; true when it succeeded.
  virtual bool DoToolWork(PDFDocument& document);

 private:
  PdfToolsJob* dialog_;
  bool succeeded_ = false;
};

// The worker thread's procedure: its own library scope around the run; deletes the task.
unsigned PdfToolsTaskThreadProc(void* task);
void PdfToolsTaskThreadMain(PdfToolsTask* task);
// Copies the task to the heap and starts its worker thread (detached); returns at once.
void BeginPdfToolsTask(const PdfToolsTask& task);
