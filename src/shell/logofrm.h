#pragma once
// TLogoForm: the About window. The program's name as a two-colour logo and
// its version, a picture, the credit line, the author line and the web
// address. Shown modally by the main window; closed only through its title
// bar.

#include <QDialog>

#include "ui_logoform.h"

class QEvent;
class QKeyEvent;

class TLogoForm : public QDialog, private Ui::TLogoForm {
  Q_OBJECT

 public:
  explicit TLogoForm(QWidget* Parent = nullptr);
  ~TLogoForm() override;

 protected:
  // Esc and Enter do nothing here: the window has no buttons to press.
  void keyPressEvent(QKeyEvent* Event) override;
  // A new language: the layout's texts again, and the labels fitted to them.
  void changeEvent(QEvent* Event) override;

 private:
  void FitToTexts();
};

// The program's one About window.
extern TLogoForm* LogoForm;
