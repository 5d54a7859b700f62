// A fixture that runs the real main window on the offscreen platform, with
// its settings file in a temporary directory, error boxes recorded instead of
// shown, and dialogs answered from a script.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>

#include "app/application.h"
#include "app/dialogs.h"
#include "app/main_form.h"
#include "app/program_dir.h"
#include "app/startup.h"

// A key pressed and released on `target`, typing `text`.
inline void Key(QWidget* target, int key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
  QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
}

class FormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    OverrideProgramDirForTesting(dir_.path());
    SetErrorSink([this](const QString& text) { errors_ << text; });
    TDialogScript::SetActive(true);
    TDialogScript::Clear();
    form_ = CreateProgramWindows();
  }
  void TearDown() override {
    DestroyProgramWindows();
    TDialogScript::Clear();
    TDialogScript::SetActive(false);
    SetErrorSink({});
  }

  // Pointer events on the paper, each through the handler dispatch point as
  // the paper control delivers them.
  void Down(int x, int y) {
    RunHandler([&] { form_->HanshiMouseDown(mbLeft, x, y); });
  }
  void Move(int x, int y) {
    RunHandler([&] { form_->HanshiMouseMove(x, y); });
  }
  void Up(int x, int y) {
    RunHandler([&] { form_->HanshiMouseUp(mbLeft, x, y); });
  }
  // A command as its menu item or button runs it; a dialog it shows takes
  // the answer (nullopt: Cancel).
  void Run(void (TMainForm::*handler)()) {
    RunHandler([&] { (form_->*handler)(); });
  }
  void RunAnswering(void (TMainForm::*handler)(), std::optional<QString> answer) {
    TDialogScript::Push(answer);
    Run(handler);
    TDialogScript::Clear();
  }

  TBitmap& Paper() { return form_->Hanshi->Picture(); }
  TCanvas& Canvas() { return form_->Hanshi->Canvas(); }
  QString SettingsPath() const { return dir_.filePath("TALVEN.ini"); }

  QTemporaryDir dir_;
  QStringList errors_;
  TMainForm* form_ = nullptr;
};

// Form tests that let Qt's own dialogs show (no scripted answers) and look
// into them while they run.
class ModalDialogTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    TDialogScript::SetActive(false);
  }

  // Runs `inspect` on the modal dialog of class T once it is shown; the
  // inspection must close it.
  template <class T>
  static void WhenShown(std::function<void(T&)> inspect) {
    QTimer::singleShot(0, [inspect] {
      T* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
      if (!dialog) {
        ADD_FAILURE() << "no " << T::staticMetaObject.className() << " shown";
        if (QWidget* other = QApplication::activeModalWidget()) other->close();
        return;
      }
      inspect(*dialog);
    });
  }
};
