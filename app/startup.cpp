#include "app/startup.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QSocketNotifier>
#include <QTranslator>
#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "app/about_box.h"
#include "app/application.h"
#include "app/dialogs.h"
#include "app/main_form.h"
#include "resources/program_resources.h"

TAboutBox* AboutBox = nullptr;

namespace {

// Qt builds its system locale from LC_ALL (else LC_TIME, LC_MESSAGES, ...,
// LANG) once, while the application object is built; the file dialog's
// dates and sizes use that locale, not the default one.
constexpr char kQtLocaleVariable[] = "LC_ALL";
constexpr char kJapaneseLocale[] = "ja_JP.UTF-8";

bool HasPlatformArgument(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0)
      return true;
  return false;
}

QtMessageHandler& QtOwnHandler() {
  static QtMessageHandler handler = nullptr;
  return handler;
}

void DropHarmlessWarnings(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
  if (type == QtWarningMsg && IsHarmlessHeadlessWarning(message)) return;
  if (QtOwnHandler()) QtOwnHandler()(type, context, message);
}

}  // namespace

std::optional<QByteArray> ChosenPlatform(const QByteArray& qpaPlatform, bool platformArgument,
                                         const QByteArray& waylandDisplay,
                                         const QByteArray& display) {
  if (!qpaPlatform.isEmpty() || platformArgument) return std::nullopt;
  if (!waylandDisplay.isEmpty() && !display.isEmpty()) return QByteArray("xcb");
  return std::nullopt;
}

TApplicationEnvironment::TApplicationEnvironment(int argc, char** argv) {
  const auto platform = ChosenPlatform(qgetenv("QT_QPA_PLATFORM"), HasPlatformArgument(argc, argv),
                                       qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
  if (platform) qputenv("QT_QPA_PLATFORM", *platform);
  if (qEnvironmentVariableIsSet(kQtLocaleVariable)) userLcAll_ = qgetenv(kQtLocaleVariable);
  qputenv(kQtLocaleVariable, kJapaneseLocale);
}

void TApplicationEnvironment::ApplicationBuilt() {
  if (restored_) return;
  restored_ = true;
  (void)QLocale::system();  // Qt has read the locale environment by now
  if (userLcAll_)
    qputenv(kQtLocaleVariable, *userLcAll_);
  else
    qunsetenv(kQtLocaleVariable);
  std::setlocale(LC_ALL, "");
}

bool IsHarmlessHeadlessWarning(const QString& message) {
  return message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
         message == QLatin1String("This plugin does not support propagateSizeHints()");
}

void QuietHeadlessQtWarnings() {
  QtMessageHandler previous = qInstallMessageHandler(DropHarmlessWarnings);
  if (previous != DropHarmlessWarnings) QtOwnHandler() = previous;
}

void SetUpApplication() {
  // The X11 platform plugin switches event compression on while the
  // application object is built, whatever was set before; a stroke needs
  // one segment per reported movement.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  // Japanese for Qt's own texts (file, colour and print dialogs, message
  // box buttons), whatever the user's locale. Without the translation files
  // they stay English. The program's own file, installed last and so asked
  // first, has the texts Qt's translation lacks.
  static bool translatorsInstalled = false;
  if (!translatorsInstalled) {
    translatorsInstalled = true;
    auto* translator = new QTranslator(qApp);
    if (translator->load(QStringLiteral("qtbase_ja"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      QCoreApplication::installTranslator(translator);
    else
      delete translator;
    auto* missing = new QTranslator(qApp);
    if (missing->load(QtTranslationAdditions()))
      QCoreApplication::installTranslator(missing);
    else
      delete missing;
  }
  // Numbers, dates and units in the Japanese way in every widget.
  QLocale::setDefault(QLocale(QLocale::Japanese, QLocale::Japan));
  // Every window (main window, about box, error box, dialogs) shows the
  // brush, not Qt's generic icon.
  QApplication::setWindowIcon(MainIcon());
  ResetCustomColors();
  ReserveMemoryForErrorBox();
}

TMainForm* CreateProgramWindows() {
  QApplication::setApplicationName(kApplicationTitle);
  MainForm = new TMainForm;
  RunHandler([] { MainForm->FormCreate(); });
  AboutBox = new TAboutBox(nullptr);
  return MainForm;
}

namespace {

// The signal handler's end of the self-pipe and the event loop's end.
int termination_write_fd = -1;
int termination_read_fd = -1;

// Only what is safe in a signal handler: one byte into the pipe; the event
// loop does the rest.
void OnTerminationSignal(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(termination_write_fd, &byte, 1);
  errno = saved;
}

}  // namespace

void EndOnTerminationSignal() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) return;  // SIGTERM keeps its default
  termination_read_fd = fds[0];
  termination_write_fd = fds[1];
  auto* notifier = new QSocketNotifier(termination_read_fd, QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    RunHandler([] {
      char bytes[16];
      while (::read(termination_read_fd, bytes, sizeof bytes) > 0) {
      }
      // An open dialog closes first, then the main window; the event loop
      // ends with the last window, and the program ends as after a close,
      // without asking about unsaved changes: no one may be there to answer.
      if (MainForm) MainForm->CloseAsks = false;
      QApplication::closeAllWindows();
    });
  });
  struct sigaction action {};
  action.sa_handler = OnTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  // The terminal or session gone (SIGHUP) and Ctrl+C (SIGINT) likewise,
  // unless the program was started to ignore them (nohup, a background job
  // of a shell script): then they stay ignored.
  for (const int signal : {SIGHUP, SIGINT}) {
    struct sigaction before {};
    if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    ::sigaction(signal, &action, nullptr);
  }
}

void WriteSettingsAtLostDisplay() {
  // Qt (and Xlib) end the program through exit() when the X connection
  // breaks, from within the event loop: the windows are still there, so the
  // settings are written from what they hold, as a close would write them.
  // After a normal end the windows are gone and this does nothing.
  std::atexit([] {
    if (!MainForm) return;
    try {
      MainForm->WriteSettingsWithoutDisplay();
    } catch (...) {
      // Nothing can be shown without a display; the program ends all the same.
    }
  });
}

void DestroyProgramWindows() {
  if (!MainForm) return;
  MainForm->hide();
  RunHandler([] { MainForm->FormDestroy(); });
  delete AboutBox;
  AboutBox = nullptr;
  delete MainForm;
  MainForm = nullptr;
}
