// The printer object kept for the whole run and the two dialogs over it: the
// print dialog (printer, its properties, copies) and the printer set-up
// dialog (printer and page set-up). Both start from the printer object and,
// when confirmed, leave their choice in it; Cancel leaves it as it was.
#pragma once

#include <QObject>
#include <QString>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

// The printer object: the current printer and its device settings. A page is
// drawn in the printer's own pixels from the top-left corner of the printable
// area. Errors are std::runtime_error with the text the error box shows.
class TPrinter {
 public:
  TPrinter();
  ~TPrinter();

  QPrinter& Device() { return *device_; }

  // Throws "ﾃﾞﾌｫﾙﾄ ﾌﾟﾘﾝﾀが存在しません" when no printer is installed, or when
  // the printer chosen earlier is gone and the system has no default one.
  // A printer that has gone is replaced by the system's default printer.
  void RequireInstalledPrinter();

  // True between BeginDoc and EndDoc/Abort.
  bool Printing() const { return painter_ != nullptr; }

  // Starts a document of one page and returns the page's canvas. Throws
  // "印刷中" while a document is open and "選択したﾌﾟﾘﾝﾀは有効ではありません"
  // when the printer cannot be opened for drawing.
  QPainter& BeginDoc();
  // Ends the page and the document; the printer's spooler takes the job.
  void EndDoc();
  // Leaves the printing state after a failure while drawing: asks the device
  // to abandon the job (the spooler of a CUPS printer cannot, and then gets
  // what was drawn) and closes the document either way.
  void Abort();

  // For tests: the printer writes its pages as PDF to `path` and counts as
  // installed; an empty path goes back to the system's printers.
  void UsePdfFileForTesting(const QString& path);

 private:
  void CreateDevice();

  std::unique_ptr<QPrinter> device_;
  std::unique_ptr<QPainter> painter_;
  QString pdf_for_testing_;
};

// The printer object of the run, created on first use.
TPrinter& Printer();

// For tests: the number that the next Print tries first for its temporary
// files "~TV<hex>.TMP" and "~TV<hex>.BMP" (normally a random one).
void SetNextPrintTempNumberForTesting(unsigned number);

// The print dialog. Copies and the printer's own properties can be chosen;
// there is no printing to a file, no page range and no selection: all pages.
// Both dialogs belong to the window that owns them (Qt parent).
class TPrintDialog : public QObject {
 public:
  explicit TPrintDialog(QWidget* owner);
  // True when confirmed. Throws the no-printer error before showing anything.
  // Scripted answer: "ok" / "print" confirms, any other text confirms with
  // the printer of that name, nullopt cancels.
  bool Execute();

 private:
  QWidget* owner_;
};

// The printer set-up dialog: which printer, and its page set-up (paper,
// orientation and the printer's options) under "Properties".
class TPrinterSetupDialog : public QObject {
 public:
  explicit TPrinterSetupDialog(QWidget* owner);
  // As TPrintDialog::Execute.
  bool Execute();

 private:
  QWidget* owner_;
};
