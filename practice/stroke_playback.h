// 表示 > 筆順を再生 (F5): the sheet's strokes played back on the window.
//
// A view over the paper shows a second sheet, a main window that is never
// shown, on which the kept strokes run again from where they began, each
// pointer event at its recorded time; pauses between strokes are cut to at
// most half a second (within a stroke, to five seconds). Strokes that an
// Undo took back run unseen and at once: the view shows the sheet as the
// learner kept it. The window's own sheet is never touched, so when the
// playback ends - every step run, or a key, a click or F5 - the view goes and
// the window shows that sheet exactly as it was. While it plays the window
// takes no input: a key or a click only ends the playback, a pointer
// movement does nothing.
#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/replay_script.h"
#include "core/stroke_record.h"

class TMainForm;

class TStrokePlayback : public QWidget {
 public:
  // Takes a copy of the form's strokes and makes the hidden sheet.
  explicit TStrokePlayback(TMainForm& form);
  ~TStrokePlayback() override;

  void Start();
  // Ends the playback at once; the view is hidden and the hidden sheet goes.
  void Stop();
  bool Running() const { return running_; }
  // The hidden sheet's paper as the view shows it now.
  const TBitmap& Shown() const;

  // Runs every step whose time has come (the timer calls it).
  void Tick();

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool OnTheWindow(QObject* watched) const;
  bool Hidden(std::size_t step) const;
  // The playback time at which the step is due.
  qint64 Due(const TStrokeRecord::TStep& step);
  void Run(const TStrokeRecord::TStep& step);

  TMainForm& form_;
  TStrokeRecord strokes_;
  std::unique_ptr<TMainForm> stage_;
  TStrokeRecord::TReader reader_;
  TStrokeRecord::TStep next_;
  bool has_next_ = false;
  std::size_t next_index_ = 0;
  qint64 next_due_ = 0;
  // The steps an Undo took back, as ranges of step numbers (last included).
  std::vector<std::pair<std::size_t, std::size_t>> taken_back_;
  std::size_t range_ = 0;
  // The picture the view holds still while taken-back steps run.
  std::optional<TBitmap> frozen_;
  TScriptParser parser_;
  std::optional<std::int64_t> last_time_;
  bool held_ = false;
  qint64 due_ = 0;
  QElapsedTimer clock_;
  QTimer timer_;
  bool running_ = false;
  // A click ended the playback: its release is still to come.
  bool swallow_release_ = false;
};
