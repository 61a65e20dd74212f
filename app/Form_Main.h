#pragma once

#include <QWidget>

// The hidden main object: it sets up the program's paths and data when created and saves and
// releases them when destroyed. It is never shown.
class TFrmMain : public QWidget {
  Q_OBJECT
public:
  explicit TFrmMain(QWidget* Parent = nullptr);
  ~TFrmMain() override;

private:
  void FormCreate();
  void FormDestroy();

  bool ComposePending = false;
};
