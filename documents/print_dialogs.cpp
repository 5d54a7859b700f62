#include "documents/print_dialogs.h"

#include <dlfcn.h>

#include <QDialogButtonBox>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRegularExpression>
#include <stdexcept>

#include "app/application.h"
#include "app/dialogs.h"

namespace {

// Where Qt's CUPS support keeps the job options chosen under "Properties"
// (name, value, name, value, ...).
constexpr auto kCupsJobOptions = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// "300dpi", "600x300dpi" -> the horizontal resolution; 0 when unreadable.
int ParseDpi(const QString& text) {
  static const QRegularExpression dpi(QStringLiteral("^\\s*(\\d+)(x\\d+)?dpi"));
  const auto match = dpi.match(text);
  return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The resolution in the printer's description (PPD), fetched from the
// spooler: Qt's printer support does not tell it. libcups is loaded at run
// time, as Qt's own CUPS plugin does; the copy it writes is removed at once.
int PpdDefaultResolution(const QString& printerName) {
  using GetPpd = const char* (*)(const char*);
  static const GetPpd getPpd = [] {
    void* cups = ::dlopen("libcups.so.2", RTLD_LAZY | RTLD_LOCAL);
    return cups ? reinterpret_cast<GetPpd>(::dlsym(cups, "cupsGetPPD")) : nullptr;
  }();
  if (!getPpd || printerName.isEmpty()) return 0;
  const char* path = getPpd(printerName.toLocal8Bit().constData());
  if (!path) return 0;
  QFile ppd(QString::fromLocal8Bit(path));
  int resolution = 0;
  if (ppd.open(QIODevice::ReadOnly)) {
    while (!ppd.atEnd() && resolution == 0) {
      const QString line = QString::fromLatin1(ppd.readLine());
      if (line.startsWith(QLatin1String("*DefaultResolution:")))
        resolution = ParseDpi(line.mid(19));
    }
  }
  ppd.remove();
  return resolution;
}

// The printer's own resolution: the one chosen among its job options, else
// its description's default. 0 when neither says.
int NativeResolution(QPrinter& device) {
  const QStringList options = device.printEngine()->property(kCupsJobOptions).toStringList();
  for (qsizetype i = 0; i + 1 < options.size(); i += 2)
    if (options[i] == QLatin1String("Resolution")) return ParseDpi(options[i + 1]);
  return PpdDefaultResolution(device.printerName());
}

// Qt's print dialog changes the printer object as soon as another printer is
// picked in it; Cancel must leave the previous choice.
class TPrinterChoice {
 public:
  explicit TPrinterChoice(const QPrinter& device)
      : name_(device.printerName()), layout_(device.pageLayout()) {}
  void Restore(QPrinter& device) const {
    if (device.printerName() != name_) device.setPrinterName(name_);
    device.setPageLayout(layout_);
  }

 private:
  QString name_;
  QPageLayout layout_;
};

// The print dialog with all pages only. With CUPS, Qt offers the spooler's
// own page ranges and odd/even page sets even when the program has none; for
// a one-page document they could only leave the page out.
class TAllPagesDialog : public QPrintDialog {
 public:
  using QPrintDialog::QPrintDialog;
  void setVisible(bool visible) override {
    RunHandler([&] {
      QPrintDialog::setVisible(visible);
      if (!visible) return;
      if (auto* range = findChild<QWidget*>(QStringLiteral("gbPrintRange")))
        for (QWidget* choice : range->findChildren<QWidget*>())
          if (choice->objectName() != QLatin1String("printAll")) choice->setEnabled(false);
    });
  }
};

// The dialog's answer from the test script: nullopt cancels, "ok"/"print"
// confirms, any other text picks the printer of that name.
bool ScriptedAnswer(QPrinter& device) {
  const std::optional<QString> answer = TDialogScript::Pop();
  if (!answer) return false;
  const QString choice = answer->trimmed();
  if (choice.compare(QLatin1String("ok"), Qt::CaseInsensitive) != 0 &&
      choice.compare(QLatin1String("print"), Qt::CaseInsensitive) != 0)
    device.setPrinterName(choice);
  return true;
}

bool RunDialog(QPrintDialog& dialog, QPrinter& device) {
  dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
  dialog.setPrintRange(QAbstractPrintDialog::AllPages);
  const TPrinterChoice before(device);
  if (dialog.exec() == QDialog::Accepted) return true;
  before.Restore(device);
  return false;
}

}  // namespace

TPrinter::TPrinter() {
  CreateDevice();
}
TPrinter::~TPrinter() = default;

void TPrinter::CreateDevice() {
  // Starts on the system's default printer (Qt falls back to PDF output when
  // there is none; RequireInstalledPrinter turns that into an error).
  device_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
}

void TPrinter::RequireInstalledPrinter() {
  if (!pdf_for_testing_.isEmpty()) return;
  const QStringList installed = QPrinterInfo::availablePrinterNames();
  if (device_->outputFormat() == QPrinter::NativeFormat &&
      installed.contains(device_->printerName()))
    return;
  const QString fallback = QPrinterInfo::defaultPrinterName();
  if (installed.isEmpty() || fallback.isEmpty() || !installed.contains(fallback))
    throw std::runtime_error("ﾃﾞﾌｫﾙﾄ ﾌﾟﾘﾝﾀが存在しません");
  if (device_->outputFormat() != QPrinter::NativeFormat) CreateDevice();
  device_->setPrinterName(fallback);
}

QPainter& TPrinter::BeginDoc() {
  if (Printing()) throw std::runtime_error("印刷中");
  // The job goes to the spooler with an empty document name.
  device_->setDocName(QString());
  // One device pixel per printer pixel: Qt's "high resolution" is a fixed
  // 1200 dpi, not the printer's.
  if (pdf_for_testing_.isEmpty())
    if (const int dpi = NativeResolution(*device_); dpi > 0) device_->setResolution(dpi);
  auto painter = std::make_unique<QPainter>();
  if (!device_->isValid() || !painter->begin(device_.get()))
    throw std::runtime_error("選択したﾌﾟﾘﾝﾀは有効ではありません");
  // Pictures go into the document pixel for pixel, not JPEG-compressed.
  painter->setRenderHint(QPainter::LosslessImageRendering);
  painter_ = std::move(painter);
  return *painter_;
}

void TPrinter::EndDoc() {
  if (!painter_) return;
  painter_->end();  // the CUPS backend hands the job to the spooler here
  painter_.reset();
}

void TPrinter::Abort() {
  if (!painter_) return;
  device_->abort();
  painter_->end();
  painter_.reset();
}

void TPrinter::UsePdfFileForTesting(const QString& path) {
  pdf_for_testing_ = path;
  if (path.isEmpty()) {
    CreateDevice();
    return;
  }
  device_->setOutputFormat(QPrinter::PdfFormat);
  device_->setOutputFileName(path);
}

TPrinter& Printer() {
  // Lives to the end of the program, as the printer settings do.
  static TPrinter* printer = new TPrinter;
  return *printer;
}

TPrintDialog::TPrintDialog(QWidget* owner) : QObject(owner), owner_(owner) {}

bool TPrintDialog::Execute() {
  TPrinter& printer = Printer();
  printer.RequireInstalledPrinter();
  QPrinter& device = printer.Device();
  if (TDialogScript::Active()) return ScriptedAnswer(device);
  TAllPagesDialog dialog(&device, owner_);
  dialog.setOption(QAbstractPrintDialog::PrintCollateCopies, true);
  dialog.setOption(QAbstractPrintDialog::PrintShowPageSize, true);
  return RunDialog(dialog, device);
}

TPrinterSetupDialog::TPrinterSetupDialog(QWidget* owner) : QObject(owner), owner_(owner) {}

bool TPrinterSetupDialog::Execute() {
  TPrinter& printer = Printer();
  printer.RequireInstalledPrinter();
  QPrinter& device = printer.Device();
  if (TDialogScript::Active()) return ScriptedAnswer(device);
  // Qt has no printer set-up dialog of its own: its print dialog without the
  // copies pane, where "Properties" holds the page set-up.
  QPrintDialog dialog(&device, owner_);
  dialog.setWindowTitle(QStringLiteral("ﾌﾟﾘﾝﾀの設定"));
  dialog.setOption(QAbstractPrintDialog::PrintShowPageSize, true);
  if (auto* buttons = dialog.findChild<QDialogButtonBox*>()) {
    for (QAbstractButton* button : buttons->buttons())
      if (buttons->buttonRole(button) == QDialogButtonBox::ResetRole) button->hide();
    if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("OK"));
  }
  return RunDialog(dialog, device);
}
